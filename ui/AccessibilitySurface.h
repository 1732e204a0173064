// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/AccessibilityWidgetless.h"

#include <QAccessible>

class Label;
class TForm1;

// What is drawn on the window's surface, as screen readers know it: Santa's picture and the
// labels. The window's interface (AccessibilityWindow.cpp) makes these, in its reading order.
namespace Accessibility {

// Text that can be read but not changed: no caret, no selection, one run of attributes.
class ReadOnlyText : public QAccessibleTextInterface
{
public:
    virtual QString spoken() const = 0;

    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        return spoken().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(spoken().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }
};

// Something drawn on the window surface, where it is a part of TForm1.
class SurfaceAccessible : public WidgetlessAccessible
{
public:
    explicit SurfaceAccessible(TForm1 &form);

protected:
    TForm1 &m_form;
};

// The eight stacked pictures are one picture to a screen reader: Santa, whichever pose
// he is in. It is gone while the strokes are replayed on the bare window.
class PictureAccessible final : public SurfaceAccessible
{
public:
    using SurfaceAccessible::SurfaceAccessible;

    bool shown() const override;
    QRect area() const override;
    QAccessible::Role role() const override { return QAccessible::Graphic; }
    QString text(QAccessible::Text t) const override;
};

// A label of the window, looked up whenever it is asked about: the window may be asked
// about before it has built its labels.
class LabelAccessible final : public SurfaceAccessible, public ReadOnlyText
{
public:
    using Member = Label *TForm1::*;

    LabelAccessible(TForm1 &form, Member label, Member labelled = nullptr)
        : SurfaceAccessible(form), m_label(label), m_labelled(labelled)
    {
    }

    const Label *label() const;

    bool shown() const override;
    QRect area() const override;
    QString spoken() const override;

    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State state = SurfaceAccessible::state();
        state.readOnly = true;
        return state;
    }
    // Both bases name a text(): the interface's by its kind, the text's by its offsets.
    using ReadOnlyText::text;
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? spoken() : QString(); }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface *>(this) : nullptr;
    }

    // "Restzeit:" names the countdown beside it.
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override;

private:
    Member m_label;
    Member m_labelled;
};

} // namespace Accessibility
