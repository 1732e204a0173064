// SPDX-License-Identifier: GPL-3.0-or-later
// The replay: the pictures vanish and the latest phase's trace is redrawn as connected
// lines on the bare surface, ReplayStepMs per drawn sample (drawing/Timings.h); then the
// greeting card shows for three seconds and "Beweg mich!" takes over.

#include "drawing/Timings.h"
#include "drawing/Trace.h"
#include "flow/Emphasis.h"
#include "ui/Accessibility.h"
#include "ui/Picture.h"
#include "ui/Unit1.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

constexpr int AfterReplayMs = 3000;
constexpr int CardMs = 3000;

} // namespace

void TForm1::LassehenClick()
{
    for (Picture *picture : {Image1, Image2, Image3, Image4, Image5, Image6, Image7, Image8})
        picture->hide();
    m_surface.repaintAll();
    ReplayTrace();
    pause(AfterReplayMs);
    Memo1->show();
    m_surface.repaintAll();
    // Its blanks and line breaks only lay the card out: a listener hears its words.
    Accessibility::announce(Memo1.get(), Memo1->toPlainText().simplified());
    pause(CardMs);
    Memo1->hide();
    Raise(Bewegmich);
    Lower(Lassehen);
}

// Only the slots the latest phase wrote: the ones behind may still hold an earlier,
// longer phase's strokes.
void TForm1::ReplayTrace()
{
    const int count = Spur.replayCount();
    for (int i = 0; i < count; ++i) {
        if (isPenUp(Spur.SpurX[i])) {
            m_surface.moveTo({Spur.SpurX[i + 1], Spur.SpurY[i + 1]});
        } else {
            m_surface.lineTo({Spur.SpurX[i], Spur.SpurY[i]});
            pause(ReplayStepMs);
        }
    }
}
