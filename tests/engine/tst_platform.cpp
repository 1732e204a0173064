// SPDX-License-Identifier: GPL-3.0-or-later
// The window system each of Qt's platform plugins shows windows on, as the program tells
// X11 and Wayland apart, and the one the tests run on.

#include "engine/Platform.h"

#include <QTest>

Q_DECLARE_METATYPE(Platform::WindowSystem)

class PlatformTest : public QObject
{
    Q_OBJECT

private slots:
    void windowSystemOfEachPlugin_data();
    void windowSystemOfEachPlugin();
    void theTestsRunOnNeither();
};

void PlatformTest::windowSystemOfEachPlugin_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<Platform::WindowSystem>("windowSystem");

    using Platform::WindowSystem;
    QTest::newRow("xcb") << "xcb" << WindowSystem::X11;
    QTest::newRow("wayland") << "wayland" << WindowSystem::Wayland;
    // Qt picks among its Wayland plugins by the graphics the machine has.
    QTest::newRow("wayland-egl") << "wayland-egl" << WindowSystem::Wayland;
    QTest::newRow("wayland-brcm") << "wayland-brcm" << WindowSystem::Wayland;
    QTest::newRow("windows") << "windows" << WindowSystem::Other;
    QTest::newRow("wasm") << "wasm" << WindowSystem::Other;
    QTest::newRow("offscreen") << "offscreen" << WindowSystem::Other;
    // X11 is the plugin named "xcb" alone: the name is compared whole.
    QTest::newRow("xcb-glx") << "xcb-glx" << WindowSystem::Other;
    QTest::newRow("none") << "" << WindowSystem::Other;
}

void PlatformTest::windowSystemOfEachPlugin()
{
    QFETCH(QString, plugin);
    QFETCH(Platform::WindowSystem, windowSystem);
    QCOMPARE(Platform::windowSystemOf(plugin), windowSystem);
}

void PlatformTest::theTestsRunOnNeither()
{
    QCOMPARE(Platform::windowSystem(), Platform::WindowSystem::Other);
    QVERIFY(!Platform::isX11());
    QVERIFY(!Platform::isWayland());
}

QTEST_MAIN(PlatformTest)
#include "tst_platform.moc"
