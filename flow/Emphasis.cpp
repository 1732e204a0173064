// SPDX-License-Identifier: GPL-3.0-or-later
#include "flow/Emphasis.h"

#include "ui/Accessibility.h"
#include "ui/Focus.h"
#include "ui/Layout.h"
#include "ui/Unit1.h"

#include <QPushButton>

namespace {

struct StepButton {
    QPushButton *TForm1::*button;
    QRect resting;
};

// The main window's step buttons and their resting places.
// clang-format off
constexpr StepButton StepButtons[] = {
    {&TForm1::Hallo,     Layout::Hallo},
    {&TForm1::Malmal,    Layout::Malmal},
    {&TForm1::Lassehen,  Layout::Lassehen},
    {&TForm1::Bewegmich, Layout::Bewegmich},
};
// clang-format on

// Looked up by the button itself, so that no caller can move a button to another's place.
QRect restingPlace(const QPushButton *button)
{
    const auto *form = qobject_cast<const TForm1 *>(button->window());
    Q_ASSERT_X(form, "restingPlace", "a step button lives on the main window");
    for (const StepButton &step : StepButtons)
        if (form && form->*step.button == button)
            return step.resting;
    Q_ASSERT_X(false, "restingPlace", "not a step button");
    return button->geometry();
}

// Moves the button and shows it at once where it is now and where it was. At a pixel ratio
// that is not whole (a phone's 2.33) the device pixels along a logical edge lie partly on
// either side of it: Qt repaints a vacated place only where its device pixels lie wholly
// inside, and a column of the raised button's edge stayed on the window. The window repaints
// the place one logical pixel wider, and the button over it.
void place(QPushButton *button, const QRect &place)
{
    const QRect was = button->geometry();
    button->setGeometry(place);
    button->window()->repaint(was.adjusted(-1, -1, 1, 1));
    button->repaint();
}

} // namespace

void Raise(QPushButton *button)
{
    const QRect resting = restingPlace(button);
    button->setEnabled(true);
    place(button, QRect(resting.left(), Layout::RaisedTop, resting.width() + Layout::RaisedWidening,
                        Layout::RaisedHeight));
    Accessibility::announce(button, button->text());
}

void Lower(QPushButton *button)
{
    const QRect resting = restingPlace(button);
    place(button, QRect(resting.left(), Layout::RestingTop, resting.width(), Layout::RestingHeight));
    disableLeavingNoFocus(button);
}
