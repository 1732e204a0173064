// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What Santa says, as the tests expect it, written down here apart from the program.
namespace Texts {
// The talk's greeting: the subtitles run through it, a screen reader is told it whole.
inline const QString Greeting =
    QStringLiteral("Hallo liebe Freunde, ich will mal sehen wie gut Ihr zeichnen könnt. Klickt auf den "
                   "'Mal mich!' Knopf und die Uhr startet. Malen mit linker gedrücker Maustaste. Danach "
                   "könnt Ihr die Zeichnung ohne Vorlage ansehen. Viel Spaß");
// The message line while Santa rocks his head.
inline const QString Teasing = QStringLiteral("Übe nochmal, Du hast die Linen nicht getroffen!");
} // namespace Texts
