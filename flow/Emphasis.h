// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QPushButton;

// The step buttons: the current step's button is enabled and raised, the others disabled
// and resting. Raising lifts the top by 5 pixels and widens the button by 5 to the right;
// the left and bottom edges stay put. Both repaint the button at once. A screen reader is
// told the caption of the button raised: the focus stays where it is. The button is one of
// the main window's four step buttons; its resting place is its own.
void Raise(QPushButton *button);
void Lower(QPushButton *button);
