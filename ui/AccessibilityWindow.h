// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class Label;
class QAccessibleInterface;
class QObject;
class QString;
class TForm1;

// The window's and the greeting card's interfaces. The window's children come in its reading
// order; the pictures and labels among them are made and forgotten by the window's interface.
namespace Accessibility {

// Qt's factory for them: null for any other object.
QAccessibleInterface *windowInterfaceFor(const QString &className, QObject *object);

// The window's interface for one of its labels; null for none, or once the window forgot them.
QAccessibleInterface *labelInterface(TForm1 &form, const Label *label);

// Said to assistive technology from the window, wherever the focus is.
void announceFrom(TForm1 &form, const QString &text);

// The labels, the picture and the announcer go before the window does.
void forgetSurface(TForm1 &form);

} // namespace Accessibility
