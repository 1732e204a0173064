// SPDX-License-Identifier: GPL-3.0-or-later
// One Santa per desktop session: two real starts on one session bus (the test runs under
// dbus-run-session) and a window manager. The second start brings the first one's window
// to the front and ends with 0, also while Santa talks, and ends its launcher's startup
// sequence; with no session bus, each start opens its own window. A start that found the
// first one stopped opens its own window and, once the first has ended, takes the later
// starts; the first's late answer leaves the focus where it is. Calls on the bus, however many
// and however large, leave the first one's memory bounded and its window calm. The Windows
// program, under Wine, is brought to the front alike.

#include "Visit.h"
#include "XDisplay.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QVariantMap>

#include <X11/Xlib.h>

#include <csignal>
#include <map>

namespace {

const QString Title = QStringLiteral("Bartkringel");

QString xdotoolSays(const QStringList &arguments)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    xdotool.waitForFinished();
    return QString::fromLatin1(xdotool.readAllStandardOutput()).trimmed();
}

// The mapped windows titled "Bartkringel".
QStringList santaWindows()
{
    return xdotoolSays({"search", "--onlyvisible", "--name", "^Bartkringel$"})
        .split(u'\n', Qt::SkipEmptyParts);
}

QString activeWindow()
{
    return xdotoolSays({"getactivewindow"});
}

bool start(QProcess &program, bool sessionBus, const QString &startupId = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (!sessionBus) // not even one started for the display
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    if (!startupId.isEmpty())
        environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), startupId);
    startProgram(program, environment);
    return program.waitForStarted();
}

// Until its window is gone too, so that the next case cannot find it.
void end(QProcess &program)
{
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished();
    }
    waitUntil([] { return santaWindows().isEmpty(); }, 5000);
}

enum class Before { Nothing, Minimised, Talking };

// An Activate call on the running one's object, as a launcher or another start sends it.
QDBusMessage activateCall(const QVariantMap &platformData)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("de.bartkringel.Bartkringel"), QStringLiteral("/de/bartkringel/Bartkringel"),
        QStringLiteral("org.freedesktop.Application"), QStringLiteral("Activate"));
    call << platformData;
    return call;
}

bool activate(const QVariantMap &platformData)
{
    return QDBusConnection::sessionBus().call(activateCall(platformData), QDBus::Block, 60000).type() ==
           QDBusMessage::ReplyMessage;
}

// The resident memory of a process, in MB.
double residentMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return -1;
}

// The startup notification messages sent to the root window, as a launcher reads them.
class StartupMessages
{
public:
    StartupMessages() : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display)
            return;
        m_begin = XInternAtom(m_display, "_NET_STARTUP_INFO_BEGIN", False);
        m_more = XInternAtom(m_display, "_NET_STARTUP_INFO", False);
        XSelectInput(m_display, DefaultRootWindow(m_display), PropertyChangeMask);
        XSync(m_display, False);
    }
    ~StartupMessages()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    StartupMessages(const StartupMessages &) = delete;
    StartupMessages &operator=(const StartupMessages &) = delete;

    // The messages complete so far.
    QList<QByteArray> read()
    {
        while (m_display && XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != ClientMessage || event.xclient.format != 8)
                continue;
            const XClientMessageEvent &piece = event.xclient;
            if (piece.message_type != m_begin && piece.message_type != m_more)
                continue;
            QByteArray &message = m_pending[piece.window];
            if (piece.message_type == m_begin)
                message.clear();
            const QByteArray bytes(piece.data.b, 20);
            const qsizetype end = bytes.indexOf('\0');
            message += end < 0 ? bytes : bytes.left(end);
            if (end >= 0) {
                m_complete.append(message);
                m_pending.erase(piece.window);
            }
        }
        return m_complete;
    }

private:
    Display *m_display;
    Atom m_begin = None;
    Atom m_more = None;
    std::map<Window, QByteArray> m_pending;
    QList<QByteArray> m_complete;
};

} // namespace

class OneInstanceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void secondStartBringsTheFirstToTheFront_data();
    void secondStartBringsTheFirstToTheFront();
    void withoutASessionBusEachStartHasItsWindow();
    void handingOverEndsTheStartupSequence_data();
    void handingOverEndsTheStartupSequence();
    void aStartThatFoundTheFirstStoppedTakesOver();
    void largeCallsLeaveTheMemoryBounded();
    void aFloodOfCallsLeavesTheWindowCalm();

private:
    XDisplay m_x;
    QProcess m_windowManager;
};

void OneInstanceTest::initTestCase()
{
    QVERIFY2(m_x.isOpen(), "no X display");
    // The Windows program (under Wine) finds the running one by Windows' own means.
    QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
                 !qEnvironmentVariableIsEmpty("BARTKRINGEL_RUNNER"),
             "no session bus: run under dbus-run-session");
    m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_windowManager.waitForStarted())
        QSKIP("openbox is not installed");
    QVERIFY(waitUntil([&] { return m_x.hasWindowManager(); }, 10000));
}

void OneInstanceTest::cleanupTestCase()
{
    m_windowManager.terminate();
    m_windowManager.waitForFinished();
}

void OneInstanceTest::secondStartBringsTheFirstToTheFront_data()
{
    QTest::addColumn<Before>("before");
    QTest::newRow("at rest") << Before::Nothing;
    QTest::newRow("minimised") << Before::Minimised;
    QTest::newRow("during a talk") << Before::Talking;
}

void OneInstanceTest::secondStartBringsTheFirstToTheFront()
{
    QFETCH(Before, before);
    QProcess first, second;
    QVERIFY(start(first, true));
    const unsigned long window = m_x.findWindow(Title, 10000);
    QVERIFY(window);
    const QString id = QString::number(window);
    QVERIFY(waitUntil([&] { return activeWindow() == id; }, 5000));
    if (before == Before::Minimised) {
        xdotool({"windowminimize", "--sync", id});
        QVERIFY(santaWindows().isEmpty());
    }
    ClientArea client(m_x);
    client.setGeometry(m_x.clientGeometry(window));
    if (before == Before::Talking) {
        QTest::qWait(300); // the first paint
        client.click(Hallo);
        QTest::qWait(500);
        QVERIFY(!client.isRaised(Malmal)); // talking
    }

    QElapsedTimer clock;
    clock.start();
    QVERIFY(start(second, true));
    QVERIFY(second.waitForFinished(10000));
    qInfo("the second start ended after %lld ms", clock.elapsed());
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(waitUntil([&] { return santaWindows() == QStringList{id} && activeWindow() == id; }, 5000));
    QCOMPARE(first.state(), QProcess::Running);
    if (before == Before::Talking) { // the talk goes on to its end
        QVERIFY(!client.isRaised(Malmal));
        QVERIFY(waitUntil([&] { return client.isRaised(Malmal); }, 15000));
    }
    end(first);
}

void OneInstanceTest::withoutASessionBusEachStartHasItsWindow()
{
    QProcess first, second;
    QVERIFY(start(first, false));
    QVERIFY(m_x.findWindow(Title, 10000));
    QVERIFY(start(second, false));
    QVERIFY(waitUntil([] { return santaWindows().size() == 2; }, 10000));
    QCOMPARE(second.state(), QProcess::Running);
    end(second);
    end(first);
}

void OneInstanceTest::handingOverEndsTheStartupSequence_data()
{
    QTest::addColumn<bool>("byAStart");
    QTest::newRow("a second start") << true;
    QTest::newRow("a launcher's call") << false;
}

// The launcher's busy cursor ends: a "remove:" message for the start's id on the root window.
void OneInstanceTest::handingOverEndsTheStartupSequence()
{
    QFETCH(bool, byAStart);
    QProcess first;
    QVERIFY(start(first, true));
    QVERIFY(m_x.findWindow(Title, 10000));
    StartupMessages messages;
    const QString id = QStringLiteral("test-launcher-%1_TIME0").arg(byAStart);
    QElapsedTimer clock;
    clock.start();
    if (byAStart) {
        QProcess second;
        QVERIFY(start(second, true, id));
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
    } else {
        QVERIFY(activate({{QStringLiteral("desktop-startup-id"), id}}));
    }
    const QByteArray remove = "remove: ID=" + id.toUtf8();
    QVERIFY(waitUntil([&] { return messages.read().contains(remove); }, 10000));
    qInfo("the \"remove:\" message came %lld ms after the start", clock.elapsed());
    QCOMPARE(first.state(), QProcess::Running);
    end(first);
}

// The second start opens its own window after waiting for the stopped first; the first's late
// answer to it leaves that window the active one, and once the first has ended a third start
// brings the second one's window to the front.
void OneInstanceTest::aStartThatFoundTheFirstStoppedTakesOver()
{
    QProcess first, second, third;
    QVERIFY(start(first, true));
    const unsigned long firstWindow = m_x.findWindow(Title, 10000);
    QVERIFY(firstWindow);
    ::kill(pid_t(first.processId()), SIGSTOP);
    QVERIFY(start(second, true));
    QVERIFY(waitUntil([] { return santaWindows().size() == 2; }, 15000));
    QCOMPARE(second.state(), QProcess::Running);
    QStringList windows = santaWindows();
    windows.removeAll(QString::number(firstWindow));
    QCOMPARE(windows.size(), 1);
    const QString secondWindow = windows.first();
    QVERIFY(waitUntil([&] { return activeWindow() == secondWindow; }, 5000));

    ::kill(pid_t(first.processId()), SIGCONT);
    QVERIFY(activate({})); // the first answers again, after the second's call
    QTest::qWait(1000);    // what it would have done with the second's call is done by now
    QCOMPARE(activeWindow(), secondWindow);

    end(first);
    QVERIFY(start(third, true));
    QVERIFY(third.waitForFinished(10000));
    QCOMPARE(third.exitCode(), 0);
    QVERIFY(waitUntil([&] { return santaWindows() == QStringList{secondWindow}; }, 5000));
    QCOMPARE(second.state(), QProcess::Running);
    end(second);
}

// Large tokens and a large dictionary, as a buggy or hostile caller sends them. The figures are
// measurements; the bound only catches memory kept for every call.
void OneInstanceTest::largeCallsLeaveTheMemoryBounded()
{
    QProcess first;
    QVERIFY(start(first, true));
    QVERIFY(m_x.findWindow(Title, 10000));
    QTest::qWait(1000); // settled after its first frames
    const qint64 pid = first.processId();
    const double before = residentMb(pid);
    for (int call = 0; call < 100; ++call) {
        const QString token = QString(1 << 20, QLatin1Char('a' + call % 26)) + QString::number(call);
        QVERIFY(activate(
            {{QStringLiteral("activation-token"), token}, {QStringLiteral("desktop-startup-id"), token}}));
    }
    const double afterTokens = residentMb(pid);
    qInfo("100 calls with new 1 MB tokens: %.1f MB -> %.1f MB", before, afterTokens);
    QVERIFY2(afterTokens - before < 50, "the tokens are kept");

    QVariantMap large;
    for (int entry = 0; entry < 1000000; ++entry)
        large.insert(QString::number(entry), entry);
    QVERIFY(activate(large));
    const double afterOne = residentMb(pid);
    QVERIFY(activate(large));
    const double afterTwo = residentMb(pid);
    qInfo("a 1,000,000-entry dictionary: %.1f MB -> %.1f MB, a second one: %.1f MB", afterTokens, afterOne,
          afterTwo);
    QVERIFY2(afterTwo - afterOne < 50, "the dictionary is kept");
    QCOMPARE(first.state(), QProcess::Running);
    end(first);
}

// 10,000 calls from one caller, then a click on the desktop and one on "Hallo": the talk
// starts as it does without the calls.
void OneInstanceTest::aFloodOfCallsLeavesTheWindowCalm()
{
    QProcess first;
    QVERIFY(start(first, true));
    const unsigned long window = m_x.findWindow(Title, 10000);
    QVERIFY(window);
    ClientArea client(m_x);
    client.setGeometry(m_x.clientGeometry(window));
    QTest::qWait(300); // the first paint

    QElapsedTimer clock;
    clock.start();
    QDBusConnection bus = QDBusConnection::sessionBus();
    for (int call = 0; call < 10000; ++call)
        QVERIFY(bus.send(activateCall({})));
    QVERIFY(activate({})); // after all the others
    qInfo("10,000 calls answered in %lld ms", clock.elapsed());

    xdotool({"mousemove", "--sync", "5", "1015", "click", "1"});
    QTest::qWait(200);
    const QImage rest = client.screen().copy(Mouth);
    clock.restart();
    client.click(Hallo);
    // The talk has started once the mouth moves.
    QVERIFY(waitUntil([&] { return client.screen().copy(Mouth) != rest; }, 10000));
    qInfo("the talk started %lld ms after the click on \"Hallo\"", clock.elapsed());
    end(first);
}

QTEST_GUILESS_MAIN(OneInstanceTest)
#include "tst_oneinstance.moc"
