// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program's start-up goes: the steps of its start, timed one by one, with the
// resident set size after each. The steps follow app/Startup.cpp; the window's first map
// and paint are waited for at the end. The greeting card is built after the first paint (the
// window's warm-up); if the steps before have not run the warm-up yet, the card is built
// here on first use and its cost shows on its own line.
//
// Prints one line per step: <step> ms=<ms> rss_kb=<kB after the step>

#include "app/Failure.h"
#include "app/Title.h"
#include "assets/Artwork.h"
#include "drawing/Trace.h"
#include "engine/RealClock.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QStyleFactory>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

long residentKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

class Steps
{
public:
    Steps() { m_timer.start(); }

    void done(const char *step)
    {
        std::printf("%s ms=%.2f rss_kb=%ld\n", step, double(m_timer.nsecsElapsed()) / 1e6, residentKb());
        m_timer.restart();
    }

private:
    QElapsedTimer m_timer;
};

} // namespace

int main(int argc, char **argv)
{
    Steps steps;
    QApplication::setDesktopSettingsAware(false);
    std::unique_ptr<QTemporaryFile> fontConfiguration = Fonts::usePrivateConfiguration();
    QApplication application(argc, argv);
    steps.done("application");
    QApplication::setApplicationName(ApplicationTitle);
    // applyAppearance(), split into its parts.
    Fonts::load();
    steps.done("fonts");
    applyAppearance();
    fontConfiguration.reset();
    steps.done("style-palette-font");

    RealClock clock;
    Trace trace;
    TForm1 form(clock, trace, showFailure);
    steps.done("form");
    form.showCentred();
    steps.done("show");
    QApplication::setWindowIcon(Artwork::icon());
    steps.done("icon");
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    steps.done("exposed");
    QCoreApplication::processEvents();
    steps.done("first-paint");
    const bool warmedUp = form.Memo1.isBuilt();
    form.Memo1->ensurePolished();
    steps.done(warmedUp ? "card-already-built-by-warm-up" : "card-built-on-first-use");
    return 0;
}
