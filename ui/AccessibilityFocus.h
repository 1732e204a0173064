// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace Accessibility {

// From now on, what Qt tells assistive technology passes a filter that keeps back a focus
// event for a control that does not have the focus. Qt (QWidget::clearFocus, Qt 6.4 to 6.8 at
// least) says a widget has the focus as it takes the focus away: a screen reader then moves
// to a button that has just been disabled or hidden. Installed once, by install().
void passOnTrueFocusOnly();

} // namespace Accessibility
