// SPDX-License-Identifier: GPL-3.0-or-later
#include "flow/Loudspeaker.h"

#include "ui/Focus.h"

#include <QPushButton>

void showLoudspeaker(QPushButton *shown, QPushButton *hidden)
{
    shown->show();
    hideLeavingNoFocus(hidden);
}
