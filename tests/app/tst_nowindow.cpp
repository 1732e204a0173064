// SPDX-License-Identifier: GPL-3.0-or-later
// Where no window can open, the real program says in one line what is missing and exits with
// status 1: no abort, no advice to reinstall. Where the window can open, what Qt said while
// the program connected is passed on. Either way the start leaves nothing in its temporary
// folder once it has ended. The words for each case are checked on every platform;
// the real program is started here on X11 and Wayland only (on Windows Qt shows its own box
// first).

#include "app/NoWindow.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An X display number nobody serves here.
QString unservedDisplay()
{
    for (int n = 240;; ++n)
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
            !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return QStringLiteral(":%1").arg(n);
}

const QString Prefix = QStringLiteral("bartkringel: cannot open the window: ");

// An X authority file with one cookie for any display, as the Xauthority format has it: each
// field a big-endian 16-bit length and its bytes, after the address family (0xffff: any).
bool writeCookie(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file); // big-endian
    out << quint16(0xffff);
    for (const QByteArray &field : {QByteArray(), QByteArray(), QByteArray("MIT-MAGIC-COOKIE-1"),
                                    QByteArray::fromHex("3a1f0c44b27e9d5186c0e3f7a2b94d61")}) {
        out << quint16(field.size());
        out.writeRawData(field.constData(), int(field.size()));
    }
    return out.status() == QDataStream::Ok;
}

} // namespace

class NoWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void programSaysWhatIsMissing_data();
    void programSaysWhatIsMissing();
    void whatQtSaidWhileConnectingIsPassedOn();
    void aStartWithAWindowLeavesNothing();
    void reasonFromWhatWasSaid_data();
    void reasonFromWhatWasSaid();
    void otherwiseQtsOwnWordsOnOneLine();

private:
    // The program's environment: no session bus, and a runtime and temporary folder of its own,
    // where a start that cannot open its window leaves nothing (not its font configuration).
    static QProcessEnvironment environment(const QTemporaryDir &runtime);
    // Starts the program under test (BARTKRINGEL) in that environment.
    static void start(QProcess &program, const QProcessEnvironment &environment,
                      const QStringList &arguments = {});

    // An X server that refuses every connection without its cookie, its cookie and its display.
    QTemporaryDir m_authority;
    QString m_cookie;
    QProcess m_refusing;
    QString m_refusingDisplay;
};

void NoWindowTest::initTestCase()
{
    const QString cookie = m_authority.filePath(QStringLiteral("cookie"));
    QVERIFY(writeCookie(cookie));
    m_cookie = cookie;
    // -displayfd: Xvfb picks a free display and writes its number once it takes connections.
    m_refusing.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-auth", cookie, "-nolisten", "tcp"});
    if (!m_refusing.waitForStarted())
        return; // the row that needs it says so
    while (!m_refusing.canReadLine() && m_refusing.waitForReadyRead(30000)) {
    }
    const QByteArray number = m_refusing.readLine().trimmed();
    QVERIFY2(!number.isEmpty(), m_refusing.readAllStandardError().constData());
    m_refusingDisplay = QStringLiteral(":") + QString::fromLatin1(number);
}

void NoWindowTest::cleanupTestCase()
{
    m_refusing.terminate();
    m_refusing.waitForFinished();
}

void NoWindowTest::programSaysWhatIsMissing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM
    QTest::addColumn<QString>("said");     // after the prefix; %X and %W stand for the two displays

    const QString x = unservedDisplay();
    const QString wayland = QStringLiteral("bartkringel-nobody");
    QTest::newRow("no display") << QStringList() << QString() << QString() << QString()
                                << "neither DISPLAY nor WAYLAND_DISPLAY is set, so no desktop is there to "
                                   "show it: run bartkringel as "
                                   "yourself, in your desktop session";
    QTest::newRow("an X display nobody serves")
        << QStringList() << x << QString() << QString() << "no desktop answers at DISPLAY=%X";
    QTest::newRow("a Wayland display nobody serves")
        << QStringList() << QString() << wayland << QString() << "no desktop answers at WAYLAND_DISPLAY=%W";
    QTest::newRow("neither answers") << QStringList() << x << wayland << QString()
                                     << "no desktop answers at WAYLAND_DISPLAY=%W or DISPLAY=%X";
    // Empty where Xvfb is not installed: the row is skipped then.
    QTest::newRow("an X display that refuses without the cookie")
        << QStringList() << m_refusingDisplay << QString() << QString()
        << "the desktop at DISPLAY=%X refused the connection (Authorization required, but no authorization "
           "protocol specified): check XAUTHORITY";
    QTest::newRow("-platform foo") << QStringList{"-platform", "foo"} << x << QString() << QString()
                                   << "there is no Qt platform plugin \"foo\" (there are: ";
    QTest::newRow("QT_QPA_PLATFORM=foo") << QStringList() << QString() << QString() << "foo"
                                         << "there is no Qt platform plugin \"foo\" (there are: ";
}

QProcessEnvironment NoWindowTest::environment(const QTemporaryDir &runtime)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_LOGGING_RULES", "QT_DEBUG_PLUGINS"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("TMPDIR"), runtime.path());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    // No cookie for any display.
    environment.insert(QStringLiteral("XAUTHORITY"), runtime.filePath(QStringLiteral("no-cookies")));
    return environment;
}

void NoWindowTest::start(QProcess &program, const QProcessEnvironment &environment,
                         const QStringList &arguments)
{
    program.setProcessEnvironment(environment);
    program.start(qEnvironmentVariable("BARTKRINGEL"), arguments);
}

void NoWindowTest::programSaysWhatIsMissing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, display);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, platform);
    QFETCH(QString, said);
#ifdef Q_OS_WIN
    QSKIP("on Windows Qt shows its own box first");
#endif
    if (said.contains(QStringLiteral("refused")) && display.isEmpty())
        QSKIP("Xvfb is not installed");

    QTemporaryDir runtime;
    QProcessEnvironment environment = NoWindowTest::environment(runtime);
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    if (!waylandDisplay.isEmpty())
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay);
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);

    QProcess program;
    start(program, environment, arguments);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
    const QString error = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(error.endsWith(u'\n') && error.count(u'\n') == 1, qPrintable(error));
    const QString expected = Prefix + QString(said).replace("%X", display).replace("%W", waylandDisplay);
    QVERIFY2(error.startsWith(expected), qPrintable(error));
    QVERIFY2(!error.contains(QStringLiteral("einstall")), qPrintable(error));
    const QStringList left =
        QDir(runtime.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));
}

// Qt's messages are held while the application connects: once the window can open, they are
// passed on as usual. Qt names the folder it looks for platform plugins in only then.
void NoWindowTest::whatQtSaidWhileConnectingIsPassedOn()
{
#ifdef Q_OS_WIN
    QSKIP("the real program is started on X11 and Wayland only");
#endif
    QTemporaryDir runtime;
    QProcessEnvironment environment = NoWindowTest::environment(runtime);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_DEBUG_PLUGINS"), QStringLiteral("1"));
    QProcess program;
    start(program, environment);
    QVERIFY(program.waitForStarted());
    QByteArray said;
    const auto named = [&] {
        said += program.readAllStandardError();
        return said.contains("/platforms\"");
    };
    const bool passedOn = QTest::qWaitFor(named, 30000);
    program.kill();
    program.waitForFinished();
    QVERIFY2(passedOn, said.constData());
}

// Where the window opens, the start leaves nothing in its temporary folder either, once the
// window is gone: here another program destroys it (ui/WindowGone), after which the program
// ends as after a close.
void NoWindowTest::aStartWithAWindowLeavesNothing()
{
#ifdef Q_OS_WIN
    QSKIP("the real program is started on X11 and Wayland only");
#endif
    if (m_refusingDisplay.isEmpty())
        QSKIP("Xvfb is not installed");
    QTemporaryDir runtime;
    QProcessEnvironment environment = NoWindowTest::environment(runtime);
    environment.insert(QStringLiteral("DISPLAY"), m_refusingDisplay);
    environment.insert(QStringLiteral("XAUTHORITY"), m_cookie);
    // What the libraries leave unfreed as the program ends is not this test's matter: in a
    // sanitizer build with Qt 6.8 the leak report would end the program with 1.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    QProcess program;
    start(program, environment);
    QVERIFY(program.waitForStarted());

    QProcess xdotool;
    xdotool.setProcessEnvironment(environment);
    xdotool.start(QStringLiteral("xdotool"), {"search", "--sync", "--name", "^Bartkringel$", "windowclose"});
    if (!xdotool.waitForStarted()) {
        program.kill();
        program.waitForFinished();
        QSKIP("xdotool is not installed");
    }
    QVERIFY(xdotool.waitForFinished(30000));
    QCOMPARE(xdotool.exitCode(), 0);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 0, program.readAllStandardError().constData());
    const QStringList left =
        QDir(runtime.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));
}

void NoWindowTest::reasonFromWhatWasSaid_data()
{
    QTest::addColumn<QStringList>("qtSaid");
    QTest::addColumn<QString>("librariesSaid"); // on stderr
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("said"); // after the prefix

    const QString noPlugin = "This application failed to start because no Qt platform plugin could be "
                             "initialized. Reinstalling the application may fix this problem.\n";
    const QString noX = QStringLiteral("could not connect to display :5");
    QTest::newRow("no plugin of that name, others installed")
        << QStringList{"Could not find the Qt platform plugin \"foo\" in \"\"",
                       noPlugin + "\nAvailable platform plugins are: minimal, offscreen, xcb.\n"}
        << QString() << ":0" << QString()
        << "there is no Qt platform plugin \"foo\" (there are: minimal, offscreen, xcb)";
    QTest::newRow("no plugin of that name, none installed")
        << QStringList{"Could not find the Qt platform plugin \"foo\" in \"\"", noPlugin} << QString() << ":0"
        << QString() << "there is no Qt platform plugin \"foo\"";
#ifdef Q_OS_WIN
    // No display to name: Qt's own words, whatever the variables say (Wine passes DISPLAY on).
    const QString windowsPlugin =
        "Could not load the Qt platform plugin \"windows\" in \"\" even though it was found.";
    QTest::newRow("neither variable set")
        << QStringList{windowsPlugin, noPlugin} << QString() << QString() << QString() << windowsPlugin;
    QTest::newRow("an X server that refuses for another reason")
        << QStringList{noX, noPlugin} << "Maximum number of clients reached\n"
        << ":5" << QString() << noX;
#else
    QTest::newRow("neither variable set")
        << QStringList{"Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found.",
                       noPlugin}
        << QString() << QString() << QString()
        << "neither DISPLAY nor WAYLAND_DISPLAY is set, so no desktop is there to show it: run bartkringel "
           "as "
           "yourself, in your desktop session";
    QTest::newRow("an X server that refuses for another reason")
        << QStringList{noX, noPlugin} << "Maximum number of clients reached\n"
        << ":5" << QString()
        << "the desktop at DISPLAY=:5 refused the connection (Maximum number of clients reached)";
    QTest::newRow("an older X server that wants a cookie")
        << QStringList{noX, noPlugin} << "No protocol specified\n"
        << ":5" << QString()
        << "the desktop at DISPLAY=:5 refused the connection (No protocol specified): check XAUTHORITY";
    QTest::newRow("an X server given the wrong cookie")
        << QStringList{noX, noPlugin} << "Invalid MIT-MAGIC-COOKIE-1 key"
        << ":5" << QString()
        << "the desktop at DISPLAY=:5 refused the connection (Invalid MIT-MAGIC-COOKIE-1 key): check "
           "XAUTHORITY";
    // A refusal is an X server's words where Qt's xcb plugin could not connect, not whatever a
    // library wrote while Qt tried Wayland alone.
    QTest::newRow("no Wayland desktop, whatever a library wrote")
        << QStringList{"Failed to create wl_display (No such file or directory)", noPlugin}
        << "a library's own words\n"
        << ":5"
        << "wayland-9"
        << "no desktop answers at WAYLAND_DISPLAY=wayland-9 or DISPLAY=:5";
#endif
}

// The words for each case, from what Qt and the libraries said.
void NoWindowTest::reasonFromWhatWasSaid()
{
    QFETCH(QStringList, qtSaid);
    QFETCH(QString, librariesSaid);
    QFETCH(QString, display);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, said);
    QCOMPARE(noWindowReason(qtSaid, librariesSaid, display, waylandDisplay),
             QStringLiteral("cannot open the window: ") + said);
}

// A platform plugin that is there but cannot load for a reason of its own: what Qt said
// first, not a guess. Qt 6.5 and later say this where libxcb-cursor0 is missing.
void NoWindowTest::otherwiseQtsOwnWordsOnOneLine()
{
    const QStringList said{
        "From 6.5.0, xcb-cursor0 or libxcb-cursor0 is needed to load the Qt xcb platform plugin.",
        "Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found.",
        "This application failed to start because no Qt platform plugin could be initialized.\n\n"
        "Available platform plugins are: offscreen, xcb.\n"};
    QCOMPARE(noWindowReason(said, QString(), ":0", QString()),
             "cannot open the window: From 6.5.0, xcb-cursor0 or libxcb-cursor0 is needed to load the Qt xcb "
             "platform plugin.");
}

QTEST_GUILESS_MAIN(NoWindowTest)
#include "tst_nowindow.moc"
