// SPDX-License-Identifier: GPL-3.0-or-later
// Where the desktop names no session bus, a start runs on its own, and neither it nor Qt's
// AT-SPI bridge after it makes libdbus launch a bus for the X display. Where that launch
// fails (no dbus-launch), the Debian 12 libdbus leaks 1,032 bytes, which failed every exit of
// the real program in a sanitizer build.

#include "app/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QTemporaryDir>
#include <QTest>

class NoSessionBusTest : public QObject
{
    Q_OBJECT

private slots:
    void startRunsOnItsOwn();
};

void NoSessionBusTest::startRunsOnItsOwn()
{
    // No bus named and no user bus in the runtime folder; libdbus tries to launch a bus only
    // where DISPLAY is set, whether anyone serves it or not.
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qputenv("DISPLAY", ":0");

    const SingleInstance instance;
    QVERIFY(!instance.handedOver());
    // As Qt's AT-SPI bridge looks for the session bus once the first widget has a text: no
    // bus, and no program started to launch one.
    const QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY(!bus.isConnected());
    QVERIFY2(!bus.lastError().name().startsWith(QStringLiteral("org.freedesktop.DBus.Error.Spawn.")),
             qPrintable(bus.lastError().message()));
}

QTEST_GUILESS_MAIN(NoSessionBusTest)
#include "tst_nosessionbus.moc"
