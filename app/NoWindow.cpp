// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/NoWindow.h"

#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>
#include <vector>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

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

// What is written to the stderr file descriptor meanwhile, in a file of its own. Not on
// Windows: a program started from the Start menu has no stderr to read back.
class HeldStderr
{
public:
    void start()
    {
#ifndef Q_OS_WIN
        std::fflush(stderr);
        m_file = std::tmpfile();
        m_saved = m_file ? dup(STDERR_FILENO) : -1;
        if (m_saved < 0 || dup2(fileno(m_file), STDERR_FILENO) < 0)
            stop();
#endif
    }

    // Back to the real stderr, and what was written meanwhile.
    QByteArray stop()
    {
        QByteArray written;
#ifndef Q_OS_WIN
        if (m_saved >= 0) {
            std::fflush(stderr);
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
            m_saved = -1;
        }
        if (m_file) {
            std::rewind(m_file);
            char buffer[4096];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0;)
                written.append(buffer, qsizetype(n));
            std::fclose(m_file);
            m_file = nullptr;
        }
#endif
        return written;
    }

private:
    std::FILE *m_file = nullptr;
    int m_saved = -1;
};

HeldStderr heldStderr;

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
    const QString librariesSaid = QString::fromLocal8Bit(heldStderr.stop());
    const QString line = noWindowReason(messages, librariesSaid, qEnvironmentVariable("DISPLAY"),
                                        qEnvironmentVariable("WAYLAND_DISPLAY"));
    std::fprintf(stderr, "bartkringel: %s\n", qUtf8Printable(line));
    std::fflush(stderr);
    // Inside the application object's constructor: nothing is left that could be ended well.
    std::_Exit(1);
}

} // namespace

NoWindowGuard::NoWindowGuard()
{
    passOn = qInstallMessageHandler(hold);
    heldStderr.start();
}

NoWindowGuard::~NoWindowGuard()
{
    qInstallMessageHandler(passOn);
    const QByteArray written = heldStderr.stop();
    std::fwrite(written.constData(), 1, std::size_t(written.size()), stderr);
    for (const HeldMessage &message : held) {
        const QMessageLogContext context(message.file.constData(), message.line, message.function.constData(),
                                         message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    held.clear();
}

QString noWindowReason(const QStringList &qtMessages, const QString &librariesSaid, const QString &display,
                       const QString &waylandDisplay)
{
    static const QRegularExpression missingPlugin(
        QStringLiteral("Could not find the Qt platform plugin \"([^\"]*)\""));
    static const QRegularExpression installed(
        QStringLiteral("Available platform plugins are: ([^\\n]*[^.\\n])"));
    static const QRegularExpression noAnswer(
        QStringLiteral("(could not connect to display|Failed to create wl_display)"));
    // Qt's xcb plugin says the same whether an X server answered or not; where it answered and
    // refused, libxcb has written the server's words to stderr.
    static const QRegularExpression noX(QStringLiteral("(could not connect to display)"));
    // How X servers word a refusal for want of the right cookie (Xorg and Xvfb 21: "Invalid
    // MIT-MAGIC-COOKIE-1 key", "Authorization required, but no authorization protocol
    // specified"; older ones: "No protocol specified").
    static const QRegularExpression noCookie(QStringLiteral("(authori[sz]|cookie|no protocol specified)"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QString what = QStringLiteral("cannot open the window: ");
    if (const QString plugin = captured(qtMessages, missingPlugin); !plugin.isEmpty()) {
        const QString plugins = captured(qtMessages, installed);
        return what + QStringLiteral("there is no Qt platform plugin \"%1\"").arg(plugin) +
               (plugins.isEmpty() ? QString() : QStringLiteral(" (there are: %1)").arg(plugins));
    }
#ifdef Q_OS_WIN
    // Windows has no such variables: a program always starts on the user's desktop.
    Q_UNUSED(librariesSaid);
    Q_UNUSED(display);
    Q_UNUSED(waylandDisplay);
#else
    if (display.isEmpty() && waylandDisplay.isEmpty())
        return what + QStringLiteral(
                          "neither DISPLAY nor WAYLAND_DISPLAY is set, so no desktop is there to show it");
    if (const QString refusal = librariesSaid.simplified();
        !display.isEmpty() && !refusal.isEmpty() && !captured(qtMessages, noX).isEmpty())
        return what +
               QStringLiteral("the desktop at DISPLAY=%1 refused the connection (%2)").arg(display, refusal) +
               (noCookie.match(refusal).hasMatch() ? QStringLiteral(": check XAUTHORITY") : QString());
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
