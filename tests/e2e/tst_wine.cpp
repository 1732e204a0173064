// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows program under Wine, on a virtual X server with openbox: Santa's pictures are
// the Linux program's, pixel for pixel (docs/ holds the Linux end-to-end run's screenshots),
// a second start brings the first one's window up from behind another window, a start that
// finds the first one stopped runs on its own and answers later starts, a start without its
// platform says so in one line once Qt's own box is closed, and its installer installs, starts
// and uninstalls it, for one user and for all users. The visit itself runs in tst_e2e with
// BARTKRINGEL_RUNNER=wine.
//
// BARTKRINGEL: bartkringel.exe; BARTKRINGEL_SETUP: Bartkringel-Setup.exe; DOCS: the docs/
// folder; WINEPREFIX: the Wine folder to use.

#include "Visit.h"
#include "XDisplay.h"
#include "app/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <csignal>

namespace {

const QString Title = QStringLiteral("Bartkringel");
const QString UninstallKey =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\de.bartkringel.Bartkringel");
constexpr int WineStartMs = 30000;

// Runs a Wine tool (wine, winepath, wineserver) to its end; its output, trimmed.
QString wine(const QString &tool, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished(120000);
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

QString unixPath(const QString &windowsPath)
{
    return wine(QStringLiteral("winepath"), {QStringLiteral("-u"), windowsPath});
}

// A path with Windows' variables (%LOCALAPPDATA%...) as Windows expands it.
QString expanded(const QString &path)
{
    return wine(QStringLiteral("wine"),
                {QStringLiteral("cmd"), QStringLiteral("/c"), QStringLiteral("echo ") + path});
}

bool registryHas(const QString &key)
{
    int exitCode = -1;
    wine(QStringLiteral("wine"), {QStringLiteral("reg"), QStringLiteral("query"), key}, &exitCode);
    return exitCode == 0;
}

// The local path a shell link (.lnk) points at: its LinkInfo's LocalBasePath, as Windows
// itself resolves it.
QString linkTarget(const QString &lnk)
{
    QFile file(lnk);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const auto u16 = [&](qsizetype at) { return quint16(uchar(bytes[at]) | uchar(bytes[at + 1]) << 8); };
    const auto u32 = [&](qsizetype at) { return quint32(u16(at) | u16(at + 2) << 16); };
    constexpr qsizetype HeaderSize = 0x4c;
    constexpr quint32 HasIdList = 0x1, HasLinkInfo = 0x2;
    if (bytes.size() < HeaderSize)
        return {};
    const quint32 flags = u32(0x14);
    qsizetype at = HeaderSize;
    if (flags & HasIdList)
        at += 2 + u16(at);
    if (!(flags & HasLinkInfo) || at + 0x14 > bytes.size())
        return {};
    return QString::fromLocal8Bit(bytes.constData() + at + u32(at + 0x10));
}

// The number of pixels where two pictures of the same size differ.
int differingPixels(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

// The mapped windows titled "Bartkringel".
QStringList santaWindows()
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^Bartkringel$"});
    xdotool.waitForFinished();
    return QString::fromLatin1(xdotool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class WineTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void framesAsOnLinux();
    void secondStartBringsTheFirstUpFromBehind();
    void aStartThatFoundTheFirstStoppedRunsOnItsOwn();
    void withoutItsPlatformOneLineAfterQtsBox();
    void installerRoundTrip_data();
    void installerRoundTrip();

private:
    bool start(const QString &exe);
    void closeAndExpectExitCode0();
    bool showsSanta() const;

    XDisplay m_x;
    WindowManager m_windowManager;
    QProcess m_program;
    QProcess m_later;  // a later start of the same program
    QProcess m_latest; // and one after it
    unsigned long m_window = 0;
    ClientArea m_client{m_x};
};

void WineTest::initTestCase()
{
    QVERIFY2(m_x.isOpen(), "no X display");
    QVERIFY(m_windowManager.start());
    QVERIFY(m_windowManager.waitUntilReady(m_x));
}

void WineTest::cleanup()
{
    for (QProcess *program : {&m_program, &m_later, &m_latest}) {
        if (program->state() != QProcess::NotRunning) {
            program->kill();
            program->waitForFinished();
        }
    }
    waitUntil([] { return santaWindows().isEmpty(); }, 5000);
}

bool WineTest::start(const QString &exe)
{
    m_program.setProcessChannelMode(QProcess::ForwardedChannels);
    m_program.start(QStringLiteral("wine"), {exe});
    if (!m_program.waitForStarted())
        return false;
    m_window = m_x.findWindow(Title, WineStartMs);
    if (!m_window)
        return false;
    m_client.setGeometry(m_x.clientGeometry(m_window));
    QTest::qWait(500); // the first paint
    return true;
}

void WineTest::closeAndExpectExitCode0()
{
    m_x.requestClose(m_window);
    QVERIFY(m_program.waitForFinished(15000));
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);
}

// Santa's window at rest is on top: the screen shows its pixels where he stands.
bool WineTest::showsSanta() const
{
    const QImage screen = m_client.screen();
    return std::all_of(std::begin(StartPixels), std::end(StartPixels),
                       [&](const Pixel &pixel) { return screen.pixel(pixel.at) == pixel.colour; });
}

// Santa at rest and talking, as the Linux program shows him. Text may be rendered otherwise:
// how many pixels differ is said, and the pictures are left in the working folder.
void WineTest::framesAsOnLinux()
{
    const QDir docs(qEnvironmentVariable("DOCS"));
    const QImage linuxRest =
        QImage(docs.filePath(QStringLiteral("1-hallo.png"))).convertToFormat(QImage::Format_RGB32);
    const QImage linuxTalk =
        QImage(docs.filePath(QStringLiteral("2-talk.png"))).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(linuxRest.size(), QSize(502, 447));
    QVERIFY(start(qEnvironmentVariable("BARTKRINGEL")));
    QCOMPARE(m_client.geometry().size(), QSize(502, 447));

    const QImage rest = m_client.screen().convertToFormat(QImage::Format_RGB32);
    rest.save(QStringLiteral("wine-start.png"));
    QCOMPARE(rest.copy(Picture), linuxRest.copy(Picture));
    for (const Pixel &pixel : StartPixels)
        QCOMPARE(rest.pixel(pixel.at), pixel.colour);
    qInfo("at rest, %d of %d pixels differ from the Linux window, all outside the picture",
          differingPixels(rest, linuxRest), rest.width() * rest.height());

    m_client.click(Hallo);
    QImage talk;
    QVERIFY(waitUntil(
        [&] {
            talk = m_client.screen().convertToFormat(QImage::Format_RGB32);
            return talk.copy(Picture) == linuxTalk.copy(Picture);
        },
        10000));
    talk.save(QStringLiteral("wine-talk.png"));
    closeAndExpectExitCode0();
}

// The person has clicked another program's window, which covers Santa's; a second start brings
// Santa's up over it and ends with 0, and there is still one Santa. On Windows the second start
// lets Santa take the focus as well; Wine 8 with openbox raises his window but leaves the focus
// with the other one.
void WineTest::secondStartBringsTheFirstUpFromBehind()
{
    const QString exe = qEnvironmentVariable("BARTKRINGEL");
    QVERIFY(start(exe));
    const QRect santa = m_client.geometry();
    const unsigned long other = m_x.openWindow(QStringLiteral("Andere"), santa.adjusted(-40, -40, 40, 40));
    const auto closing = qScopeGuard([&] { m_x.destroyWindow(other); });
    xdotool({"mousemove", "--sync", QString::number(santa.left() - 20), QString::number(santa.top() - 20),
             "click", "1"});
    QVERIFY(waitUntil([&] { return !showsSanta(); }, 5000));

    m_later.setProcessChannelMode(QProcess::ForwardedChannels);
    m_later.start(QStringLiteral("wine"), {exe});
    QVERIFY(m_later.waitForFinished(WineStartMs));
    QCOMPARE(m_later.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_later.exitCode(), 0);
    QVERIFY(waitUntil([&] { return showsSanta(); }, 5000));
    QCOMPARE(santaWindows(), QStringList{QString::number(m_window)});
    closeAndExpectExitCode0();
}

// The first start is stopped (SIGSTOP: it answers nothing). A second start waits for its answer,
// then opens a window of its own. Once the first has ended, a third start finds the second and
// brings its window to the front instead of opening one more.
void WineTest::aStartThatFoundTheFirstStoppedRunsOnItsOwn()
{
    const QString exe = qEnvironmentVariable("BARTKRINGEL");
    QVERIFY(start(exe));
    const QString first = QString::number(m_window);
    ::kill(pid_t(m_program.processId()), SIGSTOP);

    m_later.setProcessChannelMode(QProcess::ForwardedChannels);
    m_later.start(QStringLiteral("wine"), {exe});
    QVERIFY(m_later.waitForStarted());
    QVERIFY(
        waitUntil([] { return santaWindows().size() == 2; }, SingleInstance::AnswerTimeoutMs + WineStartMs));
    QCOMPARE(m_later.state(), QProcess::Running);
    QStringList windows = santaWindows();
    windows.removeAll(first);
    QCOMPARE(windows.size(), 1);
    const QString second = windows.first();

    m_program.kill(); // stopped as it is
    QVERIFY(m_program.waitForFinished());
    QVERIFY(waitUntil([&] { return santaWindows() == QStringList{second}; }, 5000));
    m_latest.setProcessChannelMode(QProcess::ForwardedChannels);
    m_latest.start(QStringLiteral("wine"), {exe});
    QVERIFY(m_latest.waitForFinished(WineStartMs));
    QCOMPARE(m_latest.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_latest.exitCode(), 0);
    QCOMPARE(santaWindows(), QStringList{second});
    QCOMPARE(m_later.state(), QProcess::Running);
}

// A platform that does not exist: Qt 6.4 first shows its own words in a box titled with the
// program's name (a program started from the Start menu has no console). Once the person has
// closed it, the program says in one line on stderr what is missing, and exits with 1.
void WineTest::withoutItsPlatformOneLineAfterQtsBox()
{
    m_program.setProcessChannelMode(QProcess::SeparateChannels);
    m_program.start(QStringLiteral("wine"), {qEnvironmentVariable("BARTKRINGEL"), QStringLiteral("-platform"),
                                             QStringLiteral("foo")});
    QVERIFY(m_program.waitForStarted());
    const unsigned long box = m_x.findWindow(QStringLiteral("bartkringel"), WineStartMs);
    QVERIFY(box);
    xdotool({"windowactivate", "--sync", QString::number(box), "key", "Return"});
    QVERIFY(m_program.waitForFinished(15000));
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 1);
    const QString error = QString::fromUtf8(m_program.readAllStandardError());
    QVERIFY2(error.endsWith(u'\n') && error.count(u'\n') == 1, qPrintable(error));
    QVERIFY2(error.startsWith(QStringLiteral(
                 "bartkringel: cannot open the window: there is no Qt platform plugin \"foo\" (there are: ")),
             qPrintable(error));
    QVERIFY2(!error.contains(QStringLiteral("einstall")), qPrintable(error));
}

void WineTest::installerRoundTrip_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("root");   // of the registry keys
    QTest::addColumn<QString>("folder"); // as Windows names it
    QTest::addColumn<QString>("menu");   // the Start menu's programs
    // Wine's user is an administrator: an installer started plainly installs for all users.
    QTest::newRow("for this user") << QStringList{"/S", "/CurrentUser"} << "HKCU"
                                   << "%LOCALAPPDATA%\\Programs\\Bartkringel"
                                   << "%APPDATA%\\Microsoft\\Windows\\Start Menu\\Programs";
    QTest::newRow("for all users") << QStringList{"/S"} << "HKLM"
                                   << "%ProgramW6432%\\Bartkringel"
                                   << "%ProgramData%\\Microsoft\\Windows\\Start Menu\\Programs";
}

// Installs silently, starts the program the Start-menu entry points at, closes it, uninstalls
// silently: nothing is left in the folder, the entry and the registry key are gone.
void WineTest::installerRoundTrip()
{
    QFETCH(QStringList, options);
    QFETCH(QString, root);
    QFETCH(QString, folder);
    QFETCH(QString, menu);
    const QString installed = unixPath(expanded(folder));
    const QString shortcut = unixPath(expanded(menu)) + QStringLiteral("/Bartkringel.lnk");
    const QString key = root + QLatin1Char('\\') + UninstallKey;
    QVERIFY(!QFile::exists(installed));

    int exitCode = -1;
    wine(QStringLiteral("wine"), QStringList{qEnvironmentVariable("BARTKRINGEL_SETUP")} + options, &exitCode);
    QCOMPARE(exitCode, 0);
    QVERIFY(QFile::exists(installed + QStringLiteral("/bartkringel.exe")));
    QVERIFY(QFile::exists(installed + QStringLiteral("/uninstall.exe")));
    QVERIFY(QFile::exists(shortcut));
    QVERIFY(registryHas(key));

    const QString target = linkTarget(shortcut);
    QCOMPARE(QFileInfo(unixPath(target)).canonicalFilePath(),
             QFileInfo(installed + QStringLiteral("/bartkringel.exe")).canonicalFilePath());
    QVERIFY(start(target));
    closeAndExpectExitCode0();

    // The uninstaller runs from a copy of itself, so that it can remove itself: wait for
    // every Wine process to end.
    wine(QStringLiteral("wine"), {installed + QStringLiteral("/uninstall.exe"), QStringLiteral("/S")},
         &exitCode);
    QCOMPARE(exitCode, 0);
    wine(QStringLiteral("wineserver"), {QStringLiteral("-w")});
    QVERIFY2(!QFile::exists(installed),
             qPrintable(QDir(installed).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).join(u' ')));
    QVERIFY(!QFile::exists(shortcut));
    QVERIFY(!registryHas(key));
}

QTEST_GUILESS_MAIN(WineTest)
#include "tst_wine.moc"
