// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMouseEvent>

// A mouse event that can carry Qt's mark of the press that made a double-click. Qt's
// constructors cannot set the mark; its event classes leave that to subclasses (seen with
// Qt 6.4.2: the mark is a protected field with no setter). HeldInput rebuilds held events
// with it, and the tests send marked presses as the window system does. The window
// needs it: the marked press sets the button under the pointer as the receiver of the
// double-click and the release, without pressing it twice.
class MarkedMouseEvent final : public QMouseEvent
{
public:
    using QMouseEvent::QMouseEvent;
    void markCreatedDoubleClick() { m_doubleClick = true; }
};
