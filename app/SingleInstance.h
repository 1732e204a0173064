// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusAbstractAdaptor>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

class QWidget;

// One Santa per desktop session. The first start takes the program's desktop id as its name
// on the session bus and answers there as desktop programs do, through
// org.freedesktop.Application (what a menu entry with DBusActivatable=true calls); a later
// start asks that one to bring its window to the front, and ends. Without a session bus,
// every start runs on its own.
class SingleInstance final : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(QObject *parent = nullptr);

    // True when another start runs in this session and has brought its window to the front:
    // this start has nothing left to do.
    bool handedOver() const { return m_handedOver; }

    // The window a later start brings to the front.
    void setWindow(QWidget *window) { m_window = window; }

    // platformData as org.freedesktop.Application passes it.
    void bringToFront(const QVariantMap &platformData);

private:
    QPointer<QWidget> m_window;
    bool m_handedOver = false;
};

// org.freedesktop.Application on the program's object. Santa opens no files and has no
// actions: every call brings the window to the front.
class ApplicationAdaptor final : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit ApplicationAdaptor(SingleInstance &instance);

public slots:
    void Activate(const QVariantMap &platformData);
    void Open(const QStringList &uris, const QVariantMap &platformData);
    void ActivateAction(const QString &name, const QVariantList &parameter, const QVariantMap &platformData);

private:
    SingleInstance &m_instance;
};
