// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/NoWindow.h"

#include "app/NoWindowPlatform.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct HeldMessage {
    QtMsgType type;
    QString text;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
};

QtMessageHandler passOn = nullptr;
std::vector<HeldMessage> held;
std::function<void()> undo;

void hold(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        held.push_back({type, text, context.file, context.line, context.function, context.category});
        return;
    }
    QStringList messages;
    for (const HeldMessage &message : held)
        messages.append(message.text);
    messages.append(text);
    const QString librariesSaid = QString::fromLocal8Bit(NoWindow::releaseStderr());
    const QString line = noWindowReason(messages, librariesSaid, qEnvironmentVariable("DISPLAY"),
                                        qEnvironmentVariable("WAYLAND_DISPLAY"));
    std::fprintf(stderr, "bartkringel: %s\n", qUtf8Printable(line));
    std::fflush(stderr);
    // Inside the application object's constructor nothing can be ended well: the program ends
    // at once, once what the start asked to undo is undone (its font configuration's file).
    if (undo)
        undo();
    std::_Exit(1);
}

} // namespace

namespace NoWindow {

QString captured(const QStringList &messages, const QRegularExpression &pattern)
{
    for (const QString &message : messages)
        if (const QRegularExpressionMatch match = pattern.match(message); match.hasMatch())
            return match.captured(1);
    return {};
}

} // namespace NoWindow

NoWindowGuard::NoWindowGuard(std::function<void()> beforeGivingUp)
{
    undo = std::move(beforeGivingUp);
    passOn = qInstallMessageHandler(hold);
    NoWindow::holdStderr();
}

NoWindowGuard::~NoWindowGuard()
{
    qInstallMessageHandler(passOn);
    const QByteArray written = NoWindow::releaseStderr();
    std::fwrite(written.constData(), 1, std::size_t(written.size()), stderr);
    for (const HeldMessage &message : held) {
        const QMessageLogContext context(message.file.constData(), message.line, message.function.constData(),
                                         message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    held.clear();
    undo = nullptr;
}

QString noWindowReason(const QStringList &qtMessages, const QString &librariesSaid, const QString &display,
                       const QString &waylandDisplay)
{
    static const QRegularExpression missingPlugin(
        QStringLiteral("Could not find the Qt platform plugin \"([^\"]*)\""));
    static const QRegularExpression installed(
        QStringLiteral("Available platform plugins are: ([^\\n]*[^.\\n])"));
    const QString what = QStringLiteral("cannot open the window: ");
    if (const QString plugin = NoWindow::captured(qtMessages, missingPlugin); !plugin.isEmpty()) {
        const QString plugins = NoWindow::captured(qtMessages, installed);
        return what + QStringLiteral("there is no Qt platform plugin \"%1\"").arg(plugin) +
               (plugins.isEmpty() ? QString() : QStringLiteral(" (there are: %1)").arg(plugins));
    }
    if (const QString missing = NoWindow::desktopMissing(qtMessages, librariesSaid, display, waylandDisplay);
        !missing.isEmpty())
        return what + missing;
    // Anything else: what Qt said first, on one line.
    return what + (qtMessages.isEmpty() ? QString() : qtMessages.first().simplified());
}
