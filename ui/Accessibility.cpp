// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Accessibility.h"

// What this file does not hold: the window's and the card's interfaces, with the reading
// order, are AccessibilityWindow.cpp's; those of what is drawn on the window's surface are
// AccessibilitySurface.cpp's; the filter of focus events is AccessibilityFocus.cpp's.

#include "ui/AccessibilityFocus.h"
#include "ui/AccessibilityWindow.h"
#include "ui/Announcer.h"
#include "ui/Label.h"
#include "ui/Unit1.h"

#include <QAccessible>
#include <QEvent>

namespace {

// A screen reader hears the new text as its name and as the text replaced. What Santa says
// on the message line is also announced: a screen reader does not speak a label without the
// focus.
void tellSpoken(TForm1 &form, const Label &label, const QString &before)
{
    if (!Announcer::listening())
        return;
    QAccessibleInterface *labelInterface = Accessibility::labelInterface(form, &label);
    if (!labelInterface || labelInterface->state().invisible)
        return;
    QAccessibleEvent renamed(labelInterface, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    QAccessibleTextUpdateEvent replaced(labelInterface, 0, before, label.spokenText());
    QAccessible::updateAccessibility(&replaced);
    if (&label == form.Label1 && !label.spokenText().isEmpty())
        Accessibility::announceFrom(form, label.spokenText());
}

// Names the control while it is shown; hidden, it has no name.
class NameWhileShown final : public QObject
{
    Q_OBJECT
public:
    NameWhileShown(QWidget *control, const QString &name) : QObject(control), m_name(name)
    {
        control->installEventFilter(this);
        control->setAccessibleName(name);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShowToParent)
            static_cast<QWidget *>(watched)->setAccessibleName(m_name);
        else if (event->type() == QEvent::HideToParent)
            static_cast<QWidget *>(watched)->setAccessibleName(QString());
        return false;
    }

private:
    QString m_name;
};

} // namespace

void Accessibility::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(windowInterfaceFor);
        passOnTrueFocusOnly();
        return true;
    }();
    Q_UNUSED(installed);
}

void Accessibility::expose(TForm1 &form)
{
    for (Label *label : {form.Label5, form.Label6, form.Label1})
        label->setSpokenListener([&form, label](const QString &before) { tellSpoken(form, *label, before); });
}

void Accessibility::forget(TForm1 &form)
{
    if (!Announcer::listening())
        return;
    forgetSurface(form);
}

void Accessibility::announce(QWidget *control, const QString &text)
{
    if (!Announcer::listening() || text.isEmpty() || !control->window()->isVisible())
        return;
    if (auto *form = qobject_cast<TForm1 *>(control->window()))
        announceFrom(*form, text);
}

void Accessibility::nameWhileShown(QWidget *control, const QString &name)
{
    new NameWhileShown(control, name);
}

#include "Accessibility.moc"
