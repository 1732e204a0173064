// SPDX-License-Identifier: GPL-3.0-or-later
#include "Visit.h"

#include "XDisplay.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

void startProgram(QProcess &program, QProcessEnvironment environment)
{
    // Without a runtime folder the program's Qt makes one in the temporary folder and leaves
    // it there: the programs a test starts share one of the test's, as a session's do.
    static const QTemporaryDir runtime;
    if (!environment.contains(QStringLiteral("XDG_RUNTIME_DIR")))
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString path = qEnvironmentVariable("BARTKRINGEL");
    if (const QString runner = qEnvironmentVariable("BARTKRINGEL_RUNNER"); runner.isEmpty())
        program.start(path, {});
    else
        program.start(runner, {path});
}

void xdotool(const QStringList &arguments)
{
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

QRect differences(const QImage &a, const QImage &b)
{
    QRect changed;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    return changed;
}

bool anyPixel(const QImage &image, const QRect &area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) == colour)
                return true;
    return false;
}

QString profile(const QImage &shot, const QImage &background, const QPoint &centre, const QPoint &step,
                int reach)
{
    QString pixels;
    for (int i = -reach; i <= reach; ++i) {
        const QPoint at = centre + i * step;
        const QRgb colour = shot.pixel(at);
        pixels += colour == Black ? u'X' : colour == background.pixel(at) ? u'.' : u'?';
    }
    return pixels;
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs, int pollMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > timeoutMs)
            return false;
        QThread::msleep(pollMs);
    }
    return true;
}

QImage ClientArea::screen() const
{
    return m_x.grab(m_geometry);
}

void ClientArea::moveTo(const QPoint &client) const
{
    const QPoint point = onScreen(client);
    // No --sync: xdotool would wait forever for a move to where the pointer already is.
    // X input stays in order anyway.
    xdotool({"mousemove", QString::number(point.x()), QString::number(point.y())});
}

void ClientArea::click(const QPoint &client) const
{
    moveTo(client);
    xdotool({"click", "1"});
}

// A press is no movement: the stroke's first point is the first move after it, 10 pixels on.
void ClientArea::stroke(const QPoint &from, int toX) const
{
    moveTo(from);
    xdotool({"mousedown", "1"});
    for (int x = from.x() + 10; x <= toX; x += 10) {
        moveTo({x, from.y()});
        QThread::msleep(30);
    }
    xdotool({"mouseup", "1"});
}

// A raised button reaches up to y 379; a resting one leaves grey there.
bool ClientArea::isRaised(const StepButton &button) const
{
    return screen().pixel(button.left + 10, 381) != Grey;
}
