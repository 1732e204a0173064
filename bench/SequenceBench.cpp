// SPDX-License-Identifier: GPL-3.0-or-later
// Wall times of the picture sequences with the real clock on a real X connection, and the
// number of samples one real drawing phase stores.
//
// Prints one key=value line per figure, in seconds unless the key says otherwise.

#include "BenchWindow.h"
#include "drawing/Trace.h"
#include "engine/RealClock.h"
#include "flow/Emphasis.h"
#include "ui/Unit1.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>

#include <cstdio>

namespace {

constexpr int ReplaySamples = 1000;
constexpr double ReplayFixedSeconds = 6.0; // the pause after the strokes and the card

// Clicks the button and times until the click returns, which is when its sequence is over.
double secondsToClick(QPushButton *button)
{
    QElapsedTimer timer;
    timer.start();
    button->click();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // Lets held input and the repaint after the handler through before the next figure.
    QCoreApplication::processEvents();
    return seconds;
}

void report(const char *key, double value)
{
    std::printf("%s=%.4f\n", key, value);
    std::fflush(stdout);
}

// A drawn trace of the given length: no pen-up samples, so every sample is a stroke.
void fillTrace(TForm1 &form, int samples)
{
    for (int i = 0; i < samples; ++i) {
        form.Spur.SpurX[i] = 20 + (i * 7) % 460;
        form.Spur.SpurY[i] = 20 + (i * 3) % 340;
    }
    form.Spur.Zaehler = samples;
}

} // namespace

int main(int argc, char **argv)
{
    RealClock clock;
    return withShownWindow(argc, argv, clock, [](TForm1 &form) {
        report("talk_s", secondsToClick(form.Hallo));
        report("subtitled_talk_s", secondsToClick(form.BitBtn2));

        Raise(form.Bewegmich);
        report("wobble_s", secondsToClick(form.Bewegmich));

        fillTrace(form, ReplaySamples);
        Raise(form.Lassehen);
        report("replay_1000_strokes_s", secondsToClick(form.Lassehen) - ReplayFixedSeconds);

        // "Mal mich!" returns at once; the phase then runs on the event loop until the
        // countdown ends it.
        Raise(form.Malmal);
        QElapsedTimer phase;
        phase.start();
        form.Malmal->click();
        while (form.Malphase)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        report("phase_s", double(phase.nsecsElapsed()) / 1e9);
        std::printf("phase_slots=%d\n", int(form.Spur.Zaehler));
        return 0;
    });
}
