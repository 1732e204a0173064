// SPDX-License-Identifier: GPL-3.0-or-later
// Santa's talk: the mouth cycles through the three talk frames, plain or with the greeting
// running as subtitles under the picture. No sound is played. Both talks hand over to
// "Mal mich!".

#include "animation/Subtitle.h"
#include "flow/Emphasis.h"
#include "flow/Loudspeaker.h"
#include "ui/Label.h"
#include "ui/Picture.h"
#include "ui/Unit1.h"

#include <QPushButton>

namespace {

// Seven cycles of 1,200 ms of mouth frames and a rest of 200 ms: 9.8 seconds.
constexpr int TalkCycles = 7;
constexpr int TalkRestMs = 200;

} // namespace

void TForm1::HalloClick()
{
    showLoudspeaker(BitBtn2, BitBtn1);
    BitBtn2->repaint();
    for (int i = 0; i < TalkCycles; ++i) {
        Image1->hide();
        FrameSteps(
            {{Image2, 200}, {Image3, 250}, {Image2, 200}, {Image4, 200}, {Image3, 200}, {Image2, 150}});
        RestFrame(TalkRestMs);
    }
    showLoudspeaker(BitBtn2, BitBtn1);
    Lower(Hallo);
    Raise(Malmal);
}

// Through the global window, as the program always called it: that is this window.
void TForm1::BitBtn1Click()
{
    Form1->HalloClick();
}

// Each subtitle frame shows a mouth picture and the next subtitle. The third mouth picture
// is hidden before its pause, yet stays on screen through it: hiding draws nothing. Screen
// readers are told the whole greeting once, not each subtitle.
void TForm1::BitBtn2Click()
{
    showLoudspeaker(BitBtn2, BitBtn1);
    Image1->hide();
    Image3->show();
    Image3->repaint();
    const Frame mouths[] = {{Image3, 100}, {Image2, 125}, {Image4, 75}};
    for (int i = 0; i < SubtitleFrames; ++i) {
        const Frame &mouth = mouths[i % 3];
        mouth.picture->show();
        mouth.picture->repaint();
        Label1->setCaptionPart(subtitle(Begruessung, i), Begruessung);
        Label1->repaint();
        if (mouth.picture == Image4) {
            mouth.picture->hide();
            pause(mouth.milliseconds);
        } else {
            pause(mouth.milliseconds);
            mouth.picture->hide();
        }
    }
    Image1->show();
    Image1->repaint();
    showLoudspeaker(BitBtn1, BitBtn2);
    Lower(Hallo);
    Raise(Malmal);
    Label1->setCaption(QString());
}
