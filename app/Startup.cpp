// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Startup.h"

#include "app/DesktopId.h"
#include "app/Failure.h"
#include "app/NoWindow.h"
#include "app/SingleInstance.h"
#include "app/Title.h"
#include "assets/Artwork.h"
#include "drawing/Trace.h"
#include "engine/Platform.h"
#include "engine/RealClock.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Layout.h"
#include "ui/Unit1.h"
#ifdef Q_OS_WASM
#include "ui/WebPage.h"
#endif

#include <QApplication>
#include <QTemporaryFile>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

int runBartkringel(int &argc, char **argv)
{
    // The window looks the same on every desktop: no theme's fonts, colours or style.
    QApplication::setDesktopSettingsAware(false);
    std::unique_ptr<QTemporaryFile> fontConfiguration = Fonts::usePrivateConfiguration();
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // And the same title bar on every Wayland desktop. From Qt 6.8 on, Qt picks its "adwaita"
    // bar on GNOME, which takes its buttons from the desktop portal and shows none where no
    // portal answers; "bradient" always offers close. A choice made there stands.
    if (qEnvironmentVariableIsEmpty("QT_WAYLAND_DECORATION"))
        qputenv("QT_WAYLAND_DECORATION", "bradient");
#endif
    // The font configuration's file is needed until the fonts are loaded, but must not stay
    // behind in the temporary folder when no window can open.
    auto connecting = std::make_unique<NoWindowGuard>([&fontConfiguration] { fontConfiguration.reset(); });
    QApplication application(argc, argv);
    connecting.reset();
    try {
        QApplication::setApplicationName(ApplicationTitle);
        QApplication::setDesktopFileName(DesktopId);
        SingleInstance instance;
        if (instance.handedOver())
            return 0;
        applyAppearance();
        fontConfiguration.reset(); // read by now

        RealClock clock;
        // The trace's two buffers (264 KB) start as zeroed static storage, which takes no
        // memory until written: a drawing phase writes a few pages of it. On the stack, all
        // of it would be written at once to clear it.
        constinit static Trace trace;
        TForm1 form(clock, trace, showFailure);
        // The icon is given once the window is shown, so that it is sent once: Qt (6.4) sends
        // an icon it already has when it makes the window, and again when the widget hands
        // its own to the new window. The first frame is painted later still.
#ifdef Q_OS_WASM
        // The page's canvas is the whole screen.
        WebPage::show(form, Layout::Client);
#else
        form.showCentred();
#endif
        instance.setWindow(&form);
        QApplication::setWindowIcon(Artwork::icon());
        QApplication::exec();
    } catch (const std::exception &failure) {
        showFailure(QString::fromStdString(failure.what()));
    }
    // Qt's Wayland plugin (6.4 and 6.8 alike) can hang for good as the application stops its
    // two event threads: one may leave without cancelling the read the main thread prepared
    // for it, and the other then waits on that read (seen with weston, on a busy machine).
    // The window is closed and nothing is left to save: on Wayland the program ends here.
    if (Platform::isWayland()) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    return 0;
}
