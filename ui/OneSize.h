// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSize>

class QWidget;

// Keeps a window of one size at that size when the title bar Qt draws itself on Wayland
// asks the compositor to maximise it. A client cannot refuse a maximised configure once it
// has asked for one, and weston closes the connection of a client that does not take its
// size: the window takes it for one frame, asks to be unmaximised, and returns to its size.
// Seen with Qt 6.4.2, whose "bradient" title bar offers maximising whatever the window's
// flags and size say.
class OneSize : public QObject
{
    Q_OBJECT
public:
    // window has been shown; it keeps size from here on.
    OneSize(QWidget &window, QSize size);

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
