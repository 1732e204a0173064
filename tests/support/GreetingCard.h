// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

// The greeting card's lines as the card must show them, blanks included, written down here
// apart from the program.
inline const QStringList GreetingCardLines{QString(9, QLatin1Char(' ')),
                                           QString(),
                                           "            Ich wünsche Euch ein ",
                                           "       schönes Weihnachtsfest und ",
                                           "              einen guten Rutsch",
                                           "                    ins neue Jahr",
                                           QString(),
                                           "                  Olvin Tannreuth"};
