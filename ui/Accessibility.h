// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QString;
class QWidget;
class TForm1;

// What screen readers are told about the window. Qt knows the buttons and the card; the
// pictures and labels are drawn on the window surface and only exist for screen readers
// through the interfaces made here. The window is a frame named by its caption; its children
// come in reading order: Santa's picture, the card, the first row of buttons and the
// countdown, the loudspeaker and the message line. A hidden control is not showing and says
// nothing. The labels tell each whole text they show once: the countdown every second, the
// message line the teasing and, once per subtitled talk, the greeting. What a listener should
// hear without moving there (Santa's words, the card, the time left, the step offered) is
// also announced; and a control that loses the focus is not said to have it.
namespace Accessibility {

// Before the window tells screen readers anything: from then on Qt asks here for the
// window's and the card's interfaces.
void install();

// Once the controls exist: the labels report what they say.
void expose(TForm1 &form);

// The window is going: the interfaces of its pictures and labels go first.
void forget(TForm1 &form);

// Says text to assistive technology, wherever the focus is, from a control of a shown window:
// what a listener would otherwise miss. Nothing changes on screen.
void announce(QWidget *control, const QString &text);

// A control named only while it is shown.
void nameWhileShown(QWidget *control, const QString &name);

} // namespace Accessibility
