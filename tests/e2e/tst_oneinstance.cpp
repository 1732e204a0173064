// SPDX-License-Identifier: GPL-3.0-or-later
// One Santa per desktop session: two real starts on one session bus (the test runs under
// dbus-run-session) and a window manager. The second start brings the first one's window
// to the front and ends with 0, also while Santa talks; each call a launcher makes brings it
// too. With no session bus, each start opens its own window. Every start ends its
// launcher's startup sequence, with its own window or by handing over, in a message a
// launcher reads back whole whatever the id's length and characters. A start that found the
// first one stopped opens its own window and, once the first has ended, takes the later
// starts; the first's late answer leaves the focus where it is. Calls on the bus, however many
// and however large, leave the first one's memory bounded and its window calm, and a click
// elsewhere between two calls keeps its focus. The Windows program, under Wine, is brought to
// the front alike.

#include "Visit.h"
#include "XDisplay.h"
#include "app/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QVariantMap>

#include <X11/Xlib.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>

namespace {

const QString Title = QStringLiteral("Bartkringel");
const QString BusName = QStringLiteral("de.bartkringel.Bartkringel");
const QString ObjectPath = QStringLiteral("/de/bartkringel/Bartkringel");
const QString Interface = QStringLiteral("org.freedesktop.Application");

// Another program's window, where the person clicks: clear of Santa's, which is centred.
const QString OtherTitle = QStringLiteral("Ein anderes Programm");
const QRect OtherPlace(40, 40, 320, 200);

// Qt takes its window as inactive a moment after the focus left it (100 ms in Qt 6.4 and
// 6.8: it waits for a FocusIn that may follow at once); this long, with room to spare.
constexpr int FocusLeftMs = 200;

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

// Until their windows are gone too, so that the next case cannot find them.
void end(std::initializer_list<QProcess *> programs)
{
    for (QProcess *program : programs) {
        if (program->state() != QProcess::NotRunning) {
            program->kill();
            program->waitForFinished();
        }
    }
    waitUntil([] { return santaWindows().isEmpty(); }, 5000);
}

void end(QProcess &program)
{
    end({&program});
}

enum class Before { Nothing, Minimised, Talking };

// An Activate call on the running one's object, as a launcher or another start sends it.
QDBusMessage activateCall(const QVariantMap &platformData)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(BusName, ObjectPath, Interface, QStringLiteral("Activate"));
    call << platformData;
    return call;
}

bool answered(const QDBusMessage &call)
{
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 60000).type() == QDBusMessage::ReplyMessage;
}

bool activate(const QVariantMap &platformData)
{
    return answered(activateCall(platformData));
}

// A call that brings no window forward, answered on the running one's main thread, as its
// org.freedesktop.Application calls are: once the answer is here, every call sent to it
// before has been handled, and what that asked of the window system has reached the X server
// (Qt's activation waits for the server).
bool callsBeforeAreHandled()
{
    return answered(QDBusMessage::createMethodCall(BusName, ObjectPath,
                                                   QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                   QStringLiteral("Introspect")));
}

// The owner of the program's name on the bus and the connections in line for it, first to last.
QStringList queuedOwners()
{
    const QDBusReply<QStringList> owners =
        QDBusConnection::sessionBus().interface()->call(QStringLiteral("ListQueuedOwners"), BusName);
    return owners.isValid() ? owners.value() : QStringList();
}

// How often the test looks for steps that have to fit into Santa's calm interval.
constexpr int CloselyMs = 2;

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

// What programs send to the root window, read on a connection of the test's own as a launcher
// and the window manager read it: the startup notification's messages, each reassembled from
// the client messages of its sender's window, from the one that begins it up to the NUL; and
// the requests to make a window the active one (Qt's activateWindow()).
class RootMessages
{
public:
    RootMessages() : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display)
            return;
        m_begin = XInternAtom(m_display, "_NET_STARTUP_INFO_BEGIN", False);
        m_more = XInternAtom(m_display, "_NET_STARTUP_INFO", False);
        m_activate = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
        // Startup messages come with the first mask, requests to the window manager with the
        // second.
        XSelectInput(m_display, DefaultRootWindow(m_display), PropertyChangeMask | StructureNotifyMask);
        XSync(m_display, False);
    }
    ~RootMessages()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    RootMessages(const RootMessages &) = delete;
    RootMessages &operator=(const RootMessages &) = delete;

    // The startup messages complete so far.
    QList<QByteArray> startupMessages()
    {
        read();
        return m_complete;
    }

    // How often the window was asked to be made the active one so far.
    qsizetype activationRequests(unsigned long window)
    {
        read();
        return m_activations.count(window);
    }

private:
    // A message in the making: a launcher takes it only where its first piece began it.
    struct Pending {
        bool begun = false;
        QByteArray text;
    };

    // Everything the server sent this connection up to now.
    void read()
    {
        if (!m_display)
            return;
        XSync(m_display, False);
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != ClientMessage)
                continue;
            const XClientMessageEvent &piece = event.xclient;
            if (piece.message_type == m_activate && piece.format == 32)
                m_activations.append(piece.window);
            if (piece.format != 8 || (piece.message_type != m_begin && piece.message_type != m_more))
                continue;
            const auto [found, isNew] = m_pending.try_emplace(piece.window);
            if (isNew)
                found->second.begun = piece.message_type == m_begin;
            const QByteArray bytes(piece.data.b, 20);
            const qsizetype end = bytes.indexOf('\0');
            found->second.text += end < 0 ? bytes : bytes.left(end);
            if (end >= 0) {
                if (found->second.begun)
                    m_complete.append(found->second.text);
                m_pending.erase(found);
            }
        }
    }

    Display *m_display;
    Atom m_begin = None;
    Atom m_more = None;
    Atom m_activate = None;
    std::map<Window, Pending> m_pending;
    QList<QByteArray> m_complete;
    QList<unsigned long> m_activations;
};

// A startup message as a launcher (libstartup-notification) reads it: its type up to the
// colon, then KEY=VALUE pairs apart by spaces. A value ends at a space outside double quotes,
// and a backslash takes the next character as it is, within quotes or not. The type, then each
// key and its value; nothing where there is no type.
QList<QByteArray> readStartupMessage(const QByteArray &text)
{
    const qsizetype colon = text.indexOf(':');
    if (colon < 0)
        return {};
    QList<QByteArray> read{text.left(colon)};
    qsizetype at = colon + 1;
    const auto skipSpaces = [&] {
        while (at < text.size() && text.at(at) == ' ')
            ++at;
    };
    for (skipSpaces(); at < text.size(); skipSpaces()) {
        const qsizetype equals = text.indexOf('=', at);
        if (equals < 0)
            break;
        read.append(text.mid(at, equals - at));
        at = equals + 1;
        skipSpaces();
        QByteArray value;
        bool quoted = false;
        bool escaped = false;
        for (; at < text.size(); ++at) {
            const char c = text.at(at);
            if (escaped) {
                value += c;
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                quoted = !quoted;
            } else if (c == ' ' && !quoted) {
                break;
            } else {
                value += c;
            }
        }
        read.append(value);
    }
    return read;
}

// The startup messages as a launcher read them, one to a line and the long ones cut short, for
// a failure's message.
QByteArray described(const QList<QByteArray> &messages)
{
    constexpr qsizetype Shown = 100;
    QByteArray lines = QByteArray::number(messages.size()) + " message(s)";
    for (const QByteArray &message : messages) {
        const QByteArray read = readStartupMessage(message).join(" | ");
        lines += "\n  " + read.left(Shown) + (read.size() > Shown ? "..." : "");
    }
    return lines;
}

} // namespace

class OneInstanceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void secondStartBringsTheFirstToTheFront_data();
    void secondStartBringsTheFirstToTheFront();
    void withoutASessionBusEachStartHasItsWindow();
    void eachCallBringsTheWindowForward_data();
    void eachCallBringsTheWindowForward();
    void aStartEndsItsStartupSequence_data();
    void aStartEndsItsStartupSequence();
    void aStartThatFoundTheFirstStoppedTakesOver_data();
    void aStartThatFoundTheFirstStoppedTakesOver();
    void largeCallsLeaveTheMemoryBounded();
    void aFloodOfCallsLeavesTheWindowCalm();
    void aClickBetweenTwoCallsKeepsItsFocus();

private:
    // Another program's window, clicked as the person clicks it, until it is the active one.
    bool clickUntilActive(unsigned long window) const;

    XDisplay m_x;
    WindowManager m_windowManager;
};

void OneInstanceTest::initTestCase()
{
    QVERIFY2(m_x.isOpen(), "no X display");
    // The Windows program (under Wine) finds the running one by Windows' own means.
    QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
                 !qEnvironmentVariableIsEmpty("BARTKRINGEL_RUNNER"),
             "no session bus: run under dbus-run-session");
    if (!m_windowManager.start())
        QSKIP("openbox is not installed");
    QVERIFY(m_windowManager.waitUntilReady(m_x));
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

    RootMessages root;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(start(second, true));
    QVERIFY(second.waitForFinished(10000));
    qInfo("the second start ended after %lld ms", clock.elapsed());
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(waitUntil([&] { return santaWindows() == QStringList{id} && activeWindow() == id; }, 5000));
    QCOMPARE(first.state(), QProcess::Running);
    // The active window is not asked forward again (the Windows program under Wine is asked
    // Wine's way).
    if (before != Before::Minimised && qEnvironmentVariableIsEmpty("BARTKRINGEL_RUNNER"))
        QCOMPARE(root.activationRequests(window), 0);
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

bool OneInstanceTest::clickUntilActive(unsigned long window) const
{
    // Without --sync, which waits for the pointer to move, also where it is at the place already;
    // the server takes the move before the click either way.
    const QPoint centre = m_x.clientGeometry(window).center();
    xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
    return waitUntil([&] { return m_x.activeWindow() == window; }, 5000, CloselyMs);
}

enum class Call { Activate, Open, ActivateAction };

void OneInstanceTest::eachCallBringsTheWindowForward_data()
{
    QTest::addColumn<Call>("call");
    QTest::newRow("Activate") << Call::Activate;
    QTest::newRow("Open") << Call::Open;
    QTest::newRow("ActivateAction") << Call::ActivateAction;
}

// Each call of org.freedesktop.Application, as a launcher makes it, while the person is in
// another window: Santa's window is the active one after it.
void OneInstanceTest::eachCallBringsTheWindowForward()
{
    QFETCH(Call, call);
    QProcess first;
    QVERIFY(start(first, true));
    const auto ending = qScopeGuard([&] { end(first); });
    const unsigned long santa = m_x.findWindow(Title, 10000);
    QVERIFY(santa);
    QVERIFY(waitUntil([&] { return m_x.activeWindow() == santa; }, 5000));
    const unsigned long other = m_x.openWindow(OtherTitle, OtherPlace);
    const auto closing = qScopeGuard([&] { m_x.destroyWindow(other); });
    QVERIFY(clickUntilActive(other));
    QTest::qWait(FocusLeftMs);

    QDBusMessage message;
    switch (call) {
    case Call::Activate:
        message = activateCall({});
        break;
    case Call::Open:
        message = QDBusMessage::createMethodCall(BusName, ObjectPath, Interface, QStringLiteral("Open"));
        message << QStringList{QStringLiteral("file:///tmp/wunschzettel.txt")} << QVariantMap();
        break;
    case Call::ActivateAction:
        message =
            QDBusMessage::createMethodCall(BusName, ObjectPath, Interface, QStringLiteral("ActivateAction"));
        message << QStringLiteral("neu") << QVariantList() << QVariantMap();
        break;
    }
    QVERIFY(answered(message));
    QVERIFY(waitUntil([&] { return m_x.activeWindow() == santa; }, 5000));
    QCOMPARE(santaWindows(), QStringList{QString::number(santa)});
}

enum class Ender { OwnWindow, SecondStart, LauncherCall };

void OneInstanceTest::aStartEndsItsStartupSequence_data()
{
    QTest::addColumn<Ender>("ender");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("ends"); // whether a "remove:" message comes for the id

    // An id whose "remove:" message has this many bytes before its NUL; the message travels in
    // pieces of 20 bytes, the NUL included.
    const auto removeOfBytes = [](qsizetype bytes) {
        return QString(bytes - qsizetype(std::strlen("remove: ID=")), u'n');
    };
    const QString toQuote = QStringLiteral(R"(Knecht Ruprecht's "Sack" \ 7_TIME0)");
    const QString longest(SingleInstance::MaxIdBytes, u'k');

    QTest::newRow("its own window") << Ender::OwnWindow << QStringLiteral("test-launcher-own_TIME0") << true;
    QTest::newRow("a second start") << Ender::SecondStart << QStringLiteral("test-launcher-1_TIME0") << true;
    QTest::newRow("a launcher's call")
        << Ender::LauncherCall << QStringLiteral("test-launcher-0_TIME0") << true;
    QTest::newRow("19 bytes: one piece, the NUL its last byte")
        << Ender::LauncherCall << removeOfBytes(19) << true;
    QTest::newRow("20 bytes: the NUL in a piece of its own")
        << Ender::LauncherCall << removeOfBytes(20) << true;
    QTest::newRow("40 bytes: the NUL in a third piece") << Ender::LauncherCall << removeOfBytes(40) << true;
    QTest::newRow("an id to quote, from a second start") << Ender::SecondStart << toQuote << true;
    QTest::newRow("an id to quote, from a launcher's call") << Ender::LauncherCall << toQuote << true;
    QTest::newRow("the longest id passed on, from a second start") << Ender::SecondStart << longest << true;
    QTest::newRow("the longest id passed on, from a launcher's call")
        << Ender::LauncherCall << longest << true;
    QTest::newRow("a longer id, not passed on") << Ender::LauncherCall << longest + u'k' << false;
}

// The launcher's busy cursor ends: a "remove:" message for the start's id on the root window,
// sent by Qt for a start that shows its own window, by the running one for a start that hands
// over to it or a launcher's call (whether the window comes forward or, active already, not).
// It is read back as a launcher reads it, and holds the id alone.
void OneInstanceTest::aStartEndsItsStartupSequence()
{
    QFETCH(Ender, ender);
    QFETCH(QString, id);
    QFETCH(bool, ends);
    RootMessages root;
    QProcess first;
    QVERIFY(start(first, true, ender == Ender::OwnWindow ? id : QString()));
    const auto ending = qScopeGuard([&] { end(first); });
    QVERIFY(m_x.findWindow(Title, 10000));
    QElapsedTimer clock;
    clock.start();
    if (ender == Ender::SecondStart) {
        QProcess second;
        QVERIFY(start(second, true, id));
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
    } else if (ender == Ender::LauncherCall) {
        QVERIFY(activate({{QStringLiteral("desktop-startup-id"), id}}));
    }
    if (ends) {
        QVERIFY2(waitUntil([&] { return !root.startupMessages().isEmpty(); }, 10000), "no message");
        qInfo("the \"remove:\" message came %lld ms after the start", clock.elapsed());
        const QList<QByteArray> messages = root.startupMessages();
        const QList<QByteArray> expected{"remove", "ID", id.toUtf8()};
        QVERIFY2(messages.size() == 1 && readStartupMessage(messages.first()) == expected,
                 described(messages).constData());
    } else {
        // The call has been handled: what it sent would be here.
        QVERIFY2(root.startupMessages().isEmpty(), described(root.startupMessages()).constData());
    }
    QCOMPARE(first.state(), QProcess::Running);
}

void OneInstanceTest::aStartThatFoundTheFirstStoppedTakesOver_data()
{
    QTest::addColumn<bool>("elsewhere");
    QTest::newRow("the first stopped while active") << false;
    QTest::newRow("the first stopped while the person was in another window") << true;
}

// The second start opens its own window after waiting for the stopped first; the first's late
// answer to it asks for no activation and leaves the second's window the active one, and once
// the first has ended a third start brings the second one's window to the front. Where the
// first was inactive when it stopped, only its telling a call given up on keeps it from coming
// forward; for that, both have to reckon the answer's timeout alike.
void OneInstanceTest::aStartThatFoundTheFirstStoppedTakesOver()
{
    QFETCH(bool, elsewhere);
    QProcess first, second, third;
    QVERIFY(start(first, true));
    const auto ending = qScopeGuard([&] { end({&first, &second, &third}); });
    const unsigned long firstWindow = m_x.findWindow(Title, 10000);
    QVERIFY(firstWindow);
    QVERIFY(waitUntil([&] { return m_x.activeWindow() == firstWindow; }, 5000));
    const unsigned long other = elsewhere ? m_x.openWindow(OtherTitle, OtherPlace) : 0;
    const auto closing = qScopeGuard([&] {
        if (other)
            m_x.destroyWindow(other);
    });
    if (elsewhere) {
        QVERIFY(clickUntilActive(other));
        QTest::qWait(FocusLeftMs);
    }
    RootMessages root;
    ::kill(pid_t(first.processId()), SIGSTOP);
    QVERIFY(start(second, true));
    // The first resumes as soon as the second has given up on it and waits in line for the name:
    // the second's call, handled now, is the least stale it can be.
    QVERIFY(waitUntil([] { return queuedOwners().size() == 2; }, 15000, CloselyMs));
    ::kill(pid_t(first.processId()), SIGCONT);
    QVERIFY(callsBeforeAreHandled()); // the first answers again, after the second's call
    QCOMPARE(root.activationRequests(firstWindow), 0);
    // The first keeps the name.
    QCOMPARE(QDBusConnection::sessionBus().interface()->servicePid(BusName).value(), uint(first.processId()));

    QVERIFY(waitUntil([] { return santaWindows().size() == 2; }, 15000));
    QCOMPARE(second.state(), QProcess::Running);
    QStringList windows = santaWindows();
    windows.removeAll(QString::number(firstWindow));
    QCOMPARE(windows.size(), 1);
    const QString secondWindow = windows.first();
    QVERIFY(waitUntil([&] { return activeWindow() == secondWindow; }, 5000));
    QCOMPARE(root.activationRequests(firstWindow), 0);

    end(first);
    QVERIFY(start(third, true));
    QVERIFY(third.waitForFinished(10000));
    QCOMPARE(third.exitCode(), 0);
    QVERIFY(waitUntil([&] { return santaWindows() == QStringList{secondWindow}; }, 5000));
    QCOMPARE(second.state(), QProcess::Running);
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

// A call brings Santa forward, the person clicks another window, and a second call comes
// within the calm interval of the first: the focus stays where the click put it, Santa asks
// for it once. All of this has to happen within the interval; where the machine was too busy
// for that, the attempt is made again.
void OneInstanceTest::aClickBetweenTwoCallsKeepsItsFocus()
{
    QProcess first;
    QVERIFY(start(first, true));
    const auto ending = qScopeGuard([&] { end(first); });
    const unsigned long santa = m_x.findWindow(Title, 10000);
    QVERIFY(santa);
    QVERIFY(waitUntil([&] { return m_x.activeWindow() == santa; }, 5000));
    const unsigned long other = m_x.openWindow(OtherTitle, OtherPlace);
    const auto closing = qScopeGuard([&] { m_x.destroyWindow(other); });
    QVERIFY(clickUntilActive(other));

    constexpr int Attempts = 5;
    for (int attempt = 1; attempt <= Attempts; ++attempt) {
        QTest::qWait(SingleInstance::CalmMs + FocusLeftMs); // calm again, and inactive
        RootMessages root;
        QElapsedTimer sinceFirstCall;
        sinceFirstCall.start();
        QVERIFY(activate({}));
        QVERIFY(waitUntil([&] { return m_x.activeWindow() == santa; }, 5000, CloselyMs));
        QVERIFY(clickUntilActive(other));
        QTest::qWait(FocusLeftMs);
        QVERIFY(activate({}));
        const qint64 elapsed = sinceFirstCall.elapsed();
        if (elapsed >= SingleInstance::CalmMs) {
            qInfo("attempt %d: the second call came %lld ms after the first", attempt, elapsed);
            continue;
        }
        qInfo("the second call came %lld ms after the first", elapsed);
        QCOMPARE(root.activationRequests(santa), 1); // for the first call
        QCOMPARE(m_x.activeWindow(), other);
        return;
    }
    QSKIP("the machine was too busy to click within the calm interval");
}

QTEST_GUILESS_MAIN(OneInstanceTest)
#include "tst_oneinstance.moc"
