// SPDX-License-Identifier: GPL-3.0-or-later
// Where no window can open, the real program says in one line what is missing and exits with
// status 1: no abort, no advice to reinstall.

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
    void otherwiseQtsOwnWordsOnOneLine();

private:
    // An X server that refuses every connection without its cookie, and its display.
    QTemporaryDir m_authority;
    QProcess m_refusing;
    QString m_refusingDisplay;
};

void NoWindowTest::initTestCase()
{
    const QString cookie = m_authority.filePath(QStringLiteral("cookie"));
    QVERIFY(writeCookie(cookie));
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
    QTest::newRow("no display")
        << QStringList() << QString() << QString() << QString()
        << "neither DISPLAY nor WAYLAND_DISPLAY is set, so no desktop is there to show it";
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

void NoWindowTest::programSaysWhatIsMissing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, display);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, platform);
    QFETCH(QString, said);
    if (said.contains(QStringLiteral("refused")) && display.isEmpty())
        QSKIP("Xvfb is not installed");

    QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_LOGGING_RULES"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    // No cookie for any display.
    environment.insert(QStringLiteral("XAUTHORITY"), runtime.filePath(QStringLiteral("no-cookies")));
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    if (!waylandDisplay.isEmpty())
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay);
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);

    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(qEnvironmentVariable("BARTKRINGEL"), arguments);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
    const QString error = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(error.endsWith(u'\n') && error.count(u'\n') == 1, qPrintable(error));
    const QString expected = Prefix + QString(said).replace("%X", display).replace("%W", waylandDisplay);
    QVERIFY2(error.startsWith(expected), qPrintable(error));
    QVERIFY2(!error.contains(QStringLiteral("einstall")), qPrintable(error));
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
