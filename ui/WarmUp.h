// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Runs a job once, as soon as the event loop is free after the window's first paint: what
// the first screen does not need is built then, so that the window shows sooner and the
// rest is ready before anyone asks for it.
class WarmUp final : public QObject
{
    Q_OBJECT
public:
    using Job = std::function<void()>;

    WarmUp(QWidget &window, Job job);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Job m_job;
};
