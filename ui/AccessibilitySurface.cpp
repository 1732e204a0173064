// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AccessibilitySurface.h"

#include "ui/AccessibilityWindow.h"
#include "ui/Label.h"
#include "ui/Picture.h"
#include "ui/Unit1.h"

#include <algorithm>
#include <iterator>

namespace {

const QString PictureName = QStringLiteral("Weihnachtsmann");

} // namespace

namespace Accessibility {

SurfaceAccessible::SurfaceAccessible(TForm1 &form) : WidgetlessAccessible(form), m_form(form) {}

bool PictureAccessible::shown() const
{
    const Picture *pictures[] = {m_form.Image1, m_form.Image2, m_form.Image3, m_form.Image4,
                                 m_form.Image5, m_form.Image6, m_form.Image7, m_form.Image8};
    return std::any_of(std::begin(pictures), std::end(pictures),
                       [](const Picture *picture) { return picture && picture->isVisible(); });
}

QRect PictureAccessible::area() const
{
    return m_form.Image1 ? m_form.Image1->rect() : QRect();
}

QString PictureAccessible::text(QAccessible::Text t) const
{
    return t == QAccessible::Name && shown() ? PictureName : QString();
}

const Label *LabelAccessible::label() const
{
    return m_form.*m_label;
}

bool LabelAccessible::shown() const
{
    return label() && label()->isVisible();
}

QRect LabelAccessible::area() const
{
    return label() ? label()->rect() : QRect();
}

QString LabelAccessible::spoken() const
{
    return shown() ? label()->spokenText() : QString();
}

QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
LabelAccessible::relations(QAccessible::Relation match) const
{
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> related;
    if (!m_labelled || !(match & QAccessible::Labelled))
        return related;
    if (QAccessibleInterface *labelled = labelInterface(m_form, m_form.*m_labelled))
        related.append({labelled, QAccessible::Labelled});
    return related;
}

} // namespace Accessibility
