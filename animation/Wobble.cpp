// SPDX-License-Identifier: GPL-3.0-or-later
// The head wobble: Santa rocks his head five times while the message line teases the child,
// then "Mal mich!" is offered again.

#include "flow/Emphasis.h"
#include "ui/Label.h"
#include "ui/Picture.h"
#include "ui/Unit1.h"

namespace {

const QString Teasing = QStringLiteral("Übe nochmal, Du hast die Linen nicht getroffen!");

constexpr int Swings = 5;
constexpr int SwingRestMs = 100;

} // namespace

void TForm1::BewegmichClick()
{
    Label1->setCaption(Teasing);
    Label1->repaint();
    for (int i = 0; i < Swings; ++i) {
        Image1->hide();
        FrameSteps(
            {{Image5, 300}, {Image6, 300}, {Image5, 200}, {Image7, 200}, {Image8, 300}, {Image7, 200}});
        RestFrame(SwingRestMs);
    }
    Lower(Bewegmich);
    Raise(Malmal);
    Label1->setCaption(QString());
    Label1->repaint();
}
