// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

class QWidget;

// On X11 another program can destroy the window outright (XDestroyWindow, as
// `xdotool windowclose` does); Qt goes on without it, and the program would run on with no
// window at all. The window is then closed as a close request closes it, so the program
// ends in the usual way, after the running sequence.
class WindowGone : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    // window has been shown on X11.
    explicit WindowGone(QWidget &window);
    ~WindowGone() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QWidget &m_window;
    const quint32 m_id; // the window's X id
};
