// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"

#include "app/DesktopId.h"
#include "app/StartupNotificationX11.h"
#include "engine/Platform.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QVariantMap>

#include <cstdlib>

namespace {

const QString Interface = QStringLiteral("org.freedesktop.Application");

// The platform data's keys this program reads: what org.freedesktop.Application names, and
// when a start of this program asked, on the machine's monotonic clock.
const QString StartupIdKey = QStringLiteral("desktop-startup-id");
const QString ActivationTokenKey = QStringLiteral("activation-token");
const QString AskedAtKey = QStringLiteral("de.bartkringel.asked-at-ms");

// The object path of a bus name, as org.freedesktop.Application wants it:
// de.bartkringel.Bartkringel is served at /de/bartkringel/Bartkringel.
QString objectPath()
{
    return QLatin1Char('/') + QString(DesktopId).replace(QLatin1Char('.'), QLatin1Char('/'));
}

// A variable of the environment this start was given. Qt's xcb plugin (6.4 and 6.8) takes
// DESKTOP_STARTUP_ID out of the environment as the application connects, before this start
// knows whether it hands over; the environment the process was started with still has it.
QByteArray launchEnvironment(const QByteArray &name)
{
    QFile environment(QStringLiteral("/proc/self/environ"));
    if (!environment.open(QIODevice::ReadOnly))
        return qgetenv(name.constData());
    const QByteArray prefix = name + '=';
    for (const QByteArray &entry : environment.readAll().split('\0')) {
        if (entry.startsWith(prefix))
            return entry.mid(prefix.size());
    }
    return {};
}

// What the launcher handed this start to pass on: the startup notification's id on X11 and
// the activation token on Wayland, with which the running window may take the focus; and
// when it asked, so that the running one can tell a call this start gave up on.
QVariantMap platformData()
{
    QVariantMap data;
    if (const QByteArray id = launchEnvironment("DESKTOP_STARTUP_ID"); !id.isEmpty())
        data.insert(StartupIdKey, QString::fromUtf8(id));
    if (const QByteArray token = launchEnvironment("XDG_ACTIVATION_TOKEN"); !token.isEmpty())
        data.insert(ActivationTokenKey, QString::fromUtf8(token));
    QElapsedTimer now;
    now.start();
    data.insert(AskedAtKey, now.msecsSinceReference());
    return data;
}

// Qt serves libdbus's timeouts with coarse timers, which may fire a twentieth of their interval
// early: a call given this long gives up no sooner than AnswerTimeoutMs after it was asked, which
// is when the running one takes it as given up (givenUp()). With AnswerTimeoutMs itself, a start
// gave up after 4.75 s and opened its window, and the running one, resumed, still came forward.
constexpr int CallTimeoutMs = SingleInstance::AnswerTimeoutMs * 20 / 19 + 1;

bool askRunningToActivate(QDBusConnection &bus)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(DesktopId, objectPath(), Interface, QStringLiteral("Activate"));
    call << platformData();
    return bus.call(call, QDBus::Block, CallTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

// A startup id or token from the platform data, or nothing where it is missing or too long.
QByteArray launcherId(const QVariantMap &platformData, const QString &key)
{
    const auto found = platformData.constFind(key);
    if (found == platformData.constEnd())
        return {};
    const QString value = found->toString();
    if (value.size() > SingleInstance::MaxIdBytes)
        return {};
    const QByteArray bytes = value.toUtf8();
    return bytes.size() > SingleInstance::MaxIdBytes ? QByteArray() : bytes;
}

// True when a start of this program asked longer ago than it waits for the answer: it has
// opened a window of its own by now (this one was stopped, say), and the person is at that
// one. Calls that do not say when they were asked (a launcher's) are answered.
bool givenUp(const QVariantMap &platformData)
{
    const auto found = platformData.constFind(AskedAtKey);
    if (found == platformData.constEnd())
        return false;
    bool isNumber = false;
    const qint64 askedAt = found->toLongLong(&isNumber);
    QElapsedTimer now;
    now.start();
    return isNumber && now.msecsSinceReference() - askedAt > SingleInstance::AnswerTimeoutMs;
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
        // The launcher's busy cursor ends either way: the window it waits for is there.
        if (!Platform::isWayland())
            endStartupSequence(launcherId(platformData, StartupIdKey));
        if (givenUp(platformData) || !m_instance.bringsForward())
            return;
        const QByteArray token =
            Platform::isWayland() ? launcherId(platformData, ActivationTokenKey) : QByteArray();
        if (token.isEmpty()) {
            m_instance.bringToFront();
            return;
        }
        // Qt's Wayland plugin (6.4 and 6.8) hands the compositor XDG_ACTIVATION_TOKEN from the
        // environment as the window asks to be activated, within bringToFront(), and takes it
        // out again. The variable points into this string for that while: glibc keeps a copy
        // of every value setenv() (and qputenv()) was ever given.
        QByteArray variable = "XDG_ACTIVATION_TOKEN=" + token;
        ::putenv(variable.data());
        m_instance.bringToFront();
        qunsetenv("XDG_ACTIVATION_TOKEN"); // where the plugin did not take it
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
    if (!claimed.isValid() || claimed.value() != QDBusConnectionInterface::ServiceNotRegistered)
        return;
    m_handedOver = askRunningToActivate(bus);
    // Where the running one does not answer, this start opens a window of its own, and waits
    // in line for the name: once the other has ended, later starts come to this one.
    if (!m_handedOver)
        bus.interface()->registerService(DesktopId, QDBusConnectionInterface::QueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
}

#include "SingleInstanceDBus.moc"
