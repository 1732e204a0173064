// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchWindow.h"

#include "app/Failure.h"
#include "drawing/Trace.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>

int withShownWindow(int &argc, char **argv, Clock &clock, const std::function<int(TForm1 &)> &measure)
{
#ifdef Q_OS_WIN
    // Windows has one platform: with the program's own settings there, Qt's FreeType font
    // engine (no fontconfig file is made on Windows).
    Fonts::usePrivateConfiguration();
#else
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
#endif
    QApplication::setDesktopSettingsAware(false);
    QApplication application(argc, argv);
    applyAppearance();

    Trace trace;
    TForm1 form(clock, trace, showFailure);
    form.showCentred();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "the window was never exposed\n");
        return 1;
    }
    return measure(form);
}
