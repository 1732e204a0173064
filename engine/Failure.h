// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <stdexcept>

// A failure of the system underneath (no timer to be had, no memory). The program's own
// logic raises nothing; the dispatch reports a failure inside a handler and goes on.
class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString &message) : std::runtime_error(message.toStdString()) {}
};
