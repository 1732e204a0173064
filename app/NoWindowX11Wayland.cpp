// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/NoWindowPlatform.h"

#include <cstdio>

#include <unistd.h>

// On X11 and Wayland a desktop is found through DISPLAY and WAYLAND_DISPLAY, and libxcb
// writes to stderr the words an X server refuses a connection with.
namespace NoWindow {
namespace {

// What is written to the stderr file descriptor meanwhile, in a file of its own.
class HeldStderr
{
public:
    void start()
    {
        std::fflush(stderr);
        m_file = std::tmpfile();
        m_saved = m_file ? dup(STDERR_FILENO) : -1;
        if (m_saved < 0 || dup2(fileno(m_file), STDERR_FILENO) < 0)
            stop();
    }

    // Back to the real stderr, and what was written meanwhile.
    QByteArray stop()
    {
        QByteArray written;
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
        return written;
    }

private:
    std::FILE *m_file = nullptr;
    int m_saved = -1;
};

HeldStderr heldStderr;

} // namespace

void holdStderr()
{
    heldStderr.start();
}

QByteArray releaseStderr()
{
    return heldStderr.stop();
}

QString desktopMissing(const QStringList &qtMessages, const QString &librariesSaid, const QString &display,
                       const QString &waylandDisplay)
{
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
    // Neither is set where the program runs outside a desktop session: in a root shell
    // (su -), over ssh without X forwarding, or from a service.
    if (display.isEmpty() && waylandDisplay.isEmpty())
        return QStringLiteral(
            "neither DISPLAY nor WAYLAND_DISPLAY is set, so no desktop is there to show it: "
            "run bartkringel as yourself, in your desktop session");
    if (const QString refusal = librariesSaid.simplified();
        !display.isEmpty() && !refusal.isEmpty() && !captured(qtMessages, noX).isEmpty())
        return QStringLiteral("the desktop at DISPLAY=%1 refused the connection (%2)").arg(display, refusal) +
               (noCookie.match(refusal).hasMatch() ? QStringLiteral(": check XAUTHORITY") : QString());
    if (!captured(qtMessages, noAnswer).isEmpty()) {
        QStringList places;
        if (!waylandDisplay.isEmpty())
            places.append(QStringLiteral("WAYLAND_DISPLAY=") + waylandDisplay);
        if (!display.isEmpty())
            places.append(QStringLiteral("DISPLAY=") + display);
        return QStringLiteral("no desktop answers at %1").arg(places.join(QStringLiteral(" or ")));
    }
    return {};
}

} // namespace NoWindow
