// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSize>

class QWidget;

// Keeps a window of one size at that size when it is maximised all the same, the one place
// that knows how on each kind of desktop:
// - where the window system places windows (X11), a window manager may maximise it whatever
//   its size hints say: the window asks to be unmaximised as soon as Qt has taken the state;
// - on Wayland, the title bar Qt draws itself asks the compositor to maximise it. A client
//   cannot refuse a maximised configure once it has asked for one, and weston closes the
//   connection of a client that does not take its size: the window takes it for one frame,
//   asks to be unmaximised, and returns to its size. Seen with Qt 6.4.2, whose "bradient"
//   title bar offers maximising whatever the window's flags and size say.
class OneSize : public QObject
{
    Q_OBJECT
public:
    enum class Placement { WindowSystem, Compositor };

    // window has been shown; it keeps size from here on, placed as placement says.
    OneSize(QWidget &window, QSize size, Placement placement);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stateRequested(Qt::WindowState state);
    void unmaximise();

    // Kept: fixed size. Following: the maximise request is out, the size free. Returning:
    // the maximised frame is shown and the unmaximise request out.
    enum class Phase { Kept, Following, Returning };

    QWidget &m_window;
    const QSize m_size;
    Phase m_phase = Phase::Kept;
};
