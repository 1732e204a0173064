// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QWidget;

// One Santa per desktop session: a later start asks the running one to bring its window to
// the front, and ends. Where the running one does not answer within a few seconds, the later
// start runs on its own. How the two find each other is the platform's:
// - Linux (SingleInstanceDBus.cpp): the first start takes the program's desktop id as its
//   name on the session bus and answers there as desktop programs do, through
//   org.freedesktop.Application (what a menu entry with DBusActivatable=true calls). Without a
//   session bus, every start runs on its own.
// - Windows (SingleInstanceWindows.cpp): a mutex named after the desktop id in the user's
//   session, and a hidden message window of the same name that the later start calls.
class SingleInstance final : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(QObject *parent = nullptr);

    // How long a later start waits at least for the running one's answer before it runs on its
    // own; a call asked longer ago than this is one its start has given up on.
    static constexpr int AnswerTimeoutMs = 5000;

    // A startup id or an activation token that a call passes on is a few dozen bytes; a longer
    // one than this is not a launcher's, and is ignored rather than kept.
    static constexpr qsizetype MaxIdBytes = 4096;

    // True when another start runs in this session and has brought its window to the front:
    // this start has nothing left to do.
    bool handedOver() const { return m_handedOver; }

    // The window a later start brings to the front.
    void setWindow(QWidget *window);

    // Calls closer together than this bring the window forward once: a launcher that asks
    // again and again must not keep the window manager busy, nor take the focus from a click.
    static constexpr int CalmMs = 500;

    // True when bringToFront() would do something now: there is a window, it is not the active
    // one already (the active window is on top here), and it was not brought forward in the
    // last CalmMs.
    bool bringsForward() const;

    // Shows, raises and activates the window, as a later start asks, where bringsForward().
    void bringToFront();

private:
    QPointer<QWidget> m_window;
    QElapsedTimer m_broughtForward;
    bool m_handedOver = false;
};
