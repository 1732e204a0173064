// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The program's title: the name task bars and docks show (WM_CLASS) and the failure box's
// caption. The window's own caption is "Bartkringel".
inline const QString ApplicationTitle = QStringLiteral("von Olvin");
