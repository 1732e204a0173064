// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing phase: "Mal mich!" gives the child PhaseSeconds (drawing/Timings.h) to trace
// the picture with the left button held. Every pointer event paints a dot; every
// SamplerIntervalMs the sampler stores where the pointer was, or a pen-up sample, into the
// trace buffers.

#include "drawing/Timings.h"
#include "drawing/Trace.h"
#include "engine/Clock.h"
#include "engine/Timer.h"
#include "flow/Emphasis.h"
#include "ui/Accessibility.h"
#include "ui/Label.h"
#include "ui/Picture.h"
#include "ui/Unit1.h"

namespace {

// A listener hears the time left as the phase starts, every ten seconds and each of the last
// five: often enough to pace the drawing, seldom enough to leave the child in peace while
// drawing. Zero is not said: "Las mal Sehen!" is offered in the same moment.
constexpr int SpokenEverySeconds = 10;
constexpr int SpokenLastSeconds = 5;

// The number is the time left, not the countdown's caption: as a phase starts, that still
// shows where the last phase ended until the first second has passed.
void tellTimeLeft(TForm1 &form, int left)
{
    if (left % SpokenEverySeconds == 0 && left > 0)
        Accessibility::announce(&form, form.Label5->caption() + u' ' + QString::number(left));
    else if (left > 0 && left <= SpokenLastSeconds)
        Accessibility::announce(&form, QString::number(left));
}

} // namespace

QString TForm1::countdownAtStart()
{
    return QString::number(PhaseSeconds);
}

void TForm1::createTimers()
{
    // The countdown keeps the rhythm of the program's start: a phase's first second lasts up
    // to a second, however the click fell.
    Timer1 = m_clock.createTimer(CountdownIntervalMs, Clock::Beat::Free, this);
    Timer2 = m_clock.createTimer(SamplerIntervalMs, Clock::Beat::FromEnabling, this);
    // The sampler rests outside a drawing phase: what it would count there is never read.
    Timer2->setEnabled(false);
}

void TForm1::MalmalClick()
{
    m_surface.repaintAll();
    Image1->show();
    Restzeit = PhaseSeconds;
    Timer1->setEnabled(true);
    Malphase = true;
    Timer2->setEnabled(true);
    Spur.Zaehler = 0;
    Label5->show();
    Label6->show();
    tellTimeLeft(*this, Restzeit);
}

// Outside a phase there is nothing to count, and the countdown's beat rests so that nothing
// wakes the program. It beats from the start, as the window always had it, and again from
// each handler on (TForm1's constructor tells why), on the same rhythm, until a tick finds
// no phase.
void TForm1::Timer1Timer()
{
    if (!Malphase) {
        Timer1->setEnabled(false);
        return;
    }
    --Restzeit;
    Label6->setCaption(QString::number(Restzeit));
    tellTimeLeft(*this, Restzeit);
    if (Restzeit != 0)
        return;
    Malphase = false;
    Timer1->setEnabled(false);
    Timer2->setEnabled(false);
    Lower(Malmal);
    Raise(Lassehen);
}

void TForm1::Image1MouseMove(Qt::MouseButtons shift, int X, int Y)
{
    m_surface.moveTo({X, Y});
    if (Malphase) {
        // The pen goes to the same point twice, as it always has: the second move draws
        // nothing and changes nothing, and the handler keeps its steps as they were.
        m_surface.moveTo({X, Y});
        Spur.penUp();
    }
    if (shift.testFlag(Qt::LeftButton)) {
        Spur.penAt(X, Y);
        m_surface.lineTo({Spur.LetztX, Spur.LetztY});
    }
}

// Letting go of the left button lifts the pen, as a move without it does: the sampler would
// otherwise go on storing the last point until the pointer moves again.
void TForm1::Image1MouseUp(Qt::MouseButton Button)
{
    if (Malphase && Button == Qt::LeftButton)
        Spur.penUp();
}

// The phase enables the sampler and disables it as it ends, so the check never fails today;
// the program has always made it, and it keeps a sampler left running from writing samples.
void TForm1::Timer2Timer()
{
    if (Malphase)
        Spur.sample();
}
