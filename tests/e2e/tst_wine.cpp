// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows program under Wine, on a virtual X server with openbox: Santa's pictures are
// the Linux program's, pixel for pixel (docs/ holds the Linux end-to-end run's screenshots),
// and its installer installs, starts and uninstalls it, for one user and for all users. The
// visit itself runs in tst_e2e with BARTKRINGEL_RUNNER=wine.
//
// BARTKRINGEL: bartkringel.exe; BARTKRINGEL_SETUP: Bartkringel-Setup.exe; DOCS: the docs/
// folder; WINEPREFIX: the Wine folder to use.

#include "Visit.h"
#include "XDisplay.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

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

} // namespace

class WineTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void framesAsOnLinux();
    void installerRoundTrip_data();
    void installerRoundTrip();

private:
    bool start(const QString &exe);
    void closeAndExpectExitCode0();

    XDisplay m_x;
    QProcess m_windowManager;
    QProcess m_program;
    unsigned long m_window = 0;
    ClientArea m_client{m_x};
};

void WineTest::initTestCase()
{
    QVERIFY2(m_x.isOpen(), "no X display");
    m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QVERIFY(m_windowManager.waitForStarted());
    QVERIFY(waitUntil([&] { return m_x.hasWindowManager(); }, 10000));
}

void WineTest::cleanupTestCase()
{
    m_windowManager.terminate();
    m_windowManager.waitForFinished();
}

void WineTest::cleanup()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished();
    }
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
