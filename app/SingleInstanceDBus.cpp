// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"

#include "app/DesktopId.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QVariantMap>

namespace {

const QString Interface = QStringLiteral("org.freedesktop.Application");

// The object path of a bus name, as org.freedesktop.Application wants it:
// de.bartkringel.Bartkringel is served at /de/bartkringel/Bartkringel.
QString objectPath()
{
    return QLatin1Char('/') + QString(DesktopId).replace(QLatin1Char('.'), QLatin1Char('/'));
}

// What the launcher handed this start to pass on: the startup notification's id on X11 and
// the activation token on Wayland, with which the running window may take the focus.
QVariantMap platformData()
{
    QVariantMap data;
    if (const QString id = qEnvironmentVariable("DESKTOP_STARTUP_ID"); !id.isEmpty())
        data.insert(QStringLiteral("desktop-startup-id"), id);
    if (const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN"); !token.isEmpty())
        data.insert(QStringLiteral("activation-token"), token);
    return data;
}

bool askRunningToActivate(QDBusConnection &bus)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(DesktopId, objectPath(), Interface, QStringLiteral("Activate"));
    call << platformData();
    return bus.call(call, QDBus::Block, SingleInstance::AnswerTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

// org.freedesktop.Application on the program's object. Santa opens no files and has no
// actions: every call brings the window to the front.
class ApplicationAdaptor final : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit ApplicationAdaptor(SingleInstance &instance)
        : QDBusAbstractAdaptor(&instance), m_instance(instance)
    {
    }

public slots:
    void Activate(const QVariantMap &platformData) { bringToFront(platformData); }
    void Open(const QStringList &, const QVariantMap &platformData) { bringToFront(platformData); }
    void ActivateAction(const QString &, const QVariantList &, const QVariantMap &platformData)
    {
        bringToFront(platformData);
    }

private:
    // platformData as org.freedesktop.Application passes it.
    void bringToFront(const QVariantMap &platformData)
    {
        // Qt's Wayland plugin hands the compositor the token from the environment when the
        // window asks to be activated.
        if (const QString token = platformData.value(QStringLiteral("activation-token")).toString();
            !token.isEmpty())
            qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
        m_instance.bringToFront();
    }

    SingleInstance &m_instance;
};

} // namespace

// The object is served before the name is taken, so that the call that made the bus start
// this program (DBusActivatable) finds it; the window is there by the time it is answered.
SingleInstance::SingleInstance(QObject *parent) : QObject(parent)
{
    // Only a bus the desktop names, in libdbus's first two places: the variable, or the user
    // bus in the runtime folder. Where there is none, libdbus would launch a bus for the X
    // display through dbus-launch, one that outlives the program; where dbus-launch is
    // missing, libdbus 1.14 leaks 1,032 bytes in the attempt. An address of a type libdbus
    // does not know makes Qt's AT-SPI bridge, which looks for the session bus later, fail at
    // once too.
    if (const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
        (runtime.isEmpty() || !QFile::exists(runtime + QStringLiteral("/bus")))) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return;
    new ApplicationAdaptor(*this);
    if (!bus.registerObject(objectPath(), this))
        return;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> claimed =
        bus.interface()->registerService(DesktopId, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (claimed.isValid() && claimed.value() == QDBusConnectionInterface::ServiceNotRegistered) {
        bus.unregisterObject(objectPath());
        // Where the running one does not answer, this start opens a window of its own.
        m_handedOver = askRunningToActivate(bus);
    }
}

#include "SingleInstanceDBus.moc"
