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

} // namespace

void Raise(QPushButton *button)
{
    const QRect resting = restingPlace(button);
    button->setEnabled(true);
    button->setGeometry(resting.left(), Layout::RaisedTop, resting.width() + Layout::RaisedWidening,
                        Layout::RaisedHeight);
    button->repaint();
    Accessibility::announce(button, button->text());
}

void Lower(QPushButton *button)
{
    const QRect resting = restingPlace(button);
    button->setGeometry(resting.left(), Layout::RestingTop, resting.width(), Layout::RestingHeight);
    button->repaint();
    disableLeavingNoFocus(button);
}
