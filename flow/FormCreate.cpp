// SPDX-License-Identifier: GPL-3.0-or-later
// The window's creation handler: the module state, the pen for hand painting and the first
// step, "Hallo" raised with the crossed-out loudspeaker under it.

#include "flow/Emphasis.h"
#include "ui/Unit1.h"

#include <QPushButton>

namespace {

// What Santa says; the subtitled talk runs it through the message line.
const QString Greeting =
    QStringLiteral("Hallo liebe Freunde, ich will mal sehen wie gut Ihr zeichnen könnt. Klickt auf den "
                   "'Mal mich!' Knopf und die Uhr startet. Malen mit linker gedrücker Maustaste. Danach "
                   "könnt Ihr die Zeichnung ohne Vorlage ansehen. Viel Spaß");

constexpr int PenWidth = 3;

} // namespace

void TForm1::FormCreate()
{
    Malphase = false;
    m_surface.setPenWidth(PenWidth);
    Begruessung = Greeting;
    BitBtn1->hide();
    Raise(Hallo);
}
