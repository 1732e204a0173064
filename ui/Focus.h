// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Disabling or hiding the focused control leaves no control focused. Qt would hand the focus
// on to the next control, and a later Space would then click a button nobody chose.
void disableLeavingNoFocus(QWidget *control);
void hideLeavingNoFocus(QWidget *control);
