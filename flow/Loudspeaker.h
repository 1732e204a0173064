// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QPushButton;

// Exactly one of the two loudspeaker buttons is visible at any time.
void showLoudspeaker(QPushButton *shown, QPushButton *hidden);
