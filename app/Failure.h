#pragma once

#include <QString>

#include <stdexcept>

// A failure of the system underneath (no timer to be had, no memory). The program's own
// logic raises nothing.
class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// The failure box's text: the message followed by a period, even after one already there.
QString failureText(const QString &message);

// Shows the one failure box of the program: critical icon, caption "von Olvin", OK.
void showFailure(const QString &message);
