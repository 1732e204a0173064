// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Focus.h"

#include <QWidget>

namespace {

void dropFocus(QWidget *control)
{
    if (control->hasFocus())
        control->clearFocus();
}

} // namespace

void disableLeavingNoFocus(QWidget *control)
{
    dropFocus(control);
    control->setEnabled(false);
}

void hideLeavingNoFocus(QWidget *control)
{
    dropFocus(control);
    control->hide();
}
