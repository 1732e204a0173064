// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/NoWindow.h"

#include <QRegularExpression>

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

QString captured(const QStringList &messages, const QRegularExpression &pattern)
{
    for (const QString &message : messages)
        if (const QRegularExpressionMatch match = pattern.match(message); match.hasMatch())
            return match.captured(1);
    return {};
}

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
    const QString line =
        noWindowReason(messages, qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"));
    std::fprintf(stderr, "bartkringel: %s\n", qUtf8Printable(line));
    std::fflush(stderr);
    // Inside the application object's constructor: nothing is left that could be ended well.
    std::_Exit(1);
}

} // namespace

NoWindowGuard::NoWindowGuard()
{
    passOn = qInstallMessageHandler(hold);
}

NoWindowGuard::~NoWindowGuard()
{
    qInstallMessageHandler(passOn);
    for (const HeldMessage &message : held) {
        const QMessageLogContext context(message.file.constData(), message.line, message.function.constData(),
                                         message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    held.clear();
}

QString noWindowReason(const QStringList &qtMessages, const QString &display, const QString &waylandDisplay)
{
    static const QRegularExpression missingPlugin(
        QStringLiteral("Could not find the Qt platform plugin \"([^\"]*)\""));
    static const QRegularExpression installed(
        QStringLiteral("Available platform plugins are: ([^\\n]*[^.\\n])"));
    static const QRegularExpression noAnswer(
        QStringLiteral("(could not connect to display|Failed to create wl_display)"));
    const QString what = QStringLiteral("cannot open the window: ");
    if (const QString plugin = captured(qtMessages, missingPlugin); !plugin.isEmpty()) {
        const QString plugins = captured(qtMessages, installed);
        return what + QStringLiteral("there is no Qt platform plugin \"%1\"").arg(plugin) +
               (plugins.isEmpty() ? QString() : QStringLiteral(" (there are: %1)").arg(plugins));
    }
#ifdef Q_OS_WIN
    // Windows has no such variables: a program always starts on the user's desktop.
    Q_UNUSED(display);
    Q_UNUSED(waylandDisplay);
#else
    if (display.isEmpty() && waylandDisplay.isEmpty())
        return what + QStringLiteral(
                          "neither DISPLAY nor WAYLAND_DISPLAY is set, so no desktop is there to show it");
    if (!captured(qtMessages, noAnswer).isEmpty()) {
        QStringList places;
        if (!waylandDisplay.isEmpty())
            places.append(QStringLiteral("WAYLAND_DISPLAY=") + waylandDisplay);
        if (!display.isEmpty())
            places.append(QStringLiteral("DISPLAY=") + display);
        return what + QStringLiteral("no desktop answers at %1").arg(places.join(QStringLiteral(" or ")));
    }
#endif
    // Anything else: what Qt said first, on one line.
    return what + (qtMessages.isEmpty() ? QString() : qtMessages.first().simplified());
}
