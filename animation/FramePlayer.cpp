// SPDX-License-Identifier: GPL-3.0-or-later
// The frame player: every picture sequence is made of frame steps, rest frames and pauses.
// A hidden picture stays on screen until the next frame's repaint covers it, so two frame
// steps in a row never show the background between them.

#include "engine/Clock.h"
#include "ui/Picture.h"
#include "ui/Unit1.h"

void TForm1::FrameSteps(std::initializer_list<Frame> frames)
{
    for (const Frame &frame : frames)
        FrameStep(frame.picture, frame.milliseconds);
}

void TForm1::FrameStep(Picture *picture, int milliseconds)
{
    picture->show();
    picture->repaint();
    pause(milliseconds);
    picture->hide();
}

void TForm1::RestFrame(int milliseconds)
{
    Image1->show();
    Image1->repaint();
    pause(milliseconds);
}

void TForm1::pause(int milliseconds)
{
    m_clock.pause(milliseconds);
}
