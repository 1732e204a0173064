// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"

// On the web every page is its own Santa: a second tab has nothing to hand over to, and
// nothing could bring another tab to the front.
SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}
