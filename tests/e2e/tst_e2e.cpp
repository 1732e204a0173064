// SPDX-License-Identifier: GPL-3.0-or-later
// The real program under a virtual X server, driven with real X input (xdotool) and checked
// on screenshots: the start state, the talk, a whole visit, closing and the window
// manager's pings. Screenshots land in the working folder for looking at. The Windows
// program runs the visit and the closing under Wine (BARTKRINGEL_RUNNER=wine), with openbox.

#include "Visit.h"
#include "XDisplay.h"
#include "support/PhaseTimings.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QThread>

class EndToEndTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startState();
    void enterPlaysTheTalk();
    void wholeVisit();
    void closeDuringTalkTakesEffectAfterIt();
    void clickHeldBehindACloseIsDropped();
    void clicksHeldBeforeACloseAreDropped();
    void destroyedWindowEndsTheProgram_data();
    void destroyedWindowEndsTheProgram();
    void doubleClickOnTheLoudspeakerPlaysBothTalks();
    void pingsAreAnsweredDuringTalk();
    void centredByItsFrameUnderAWindowManager();

private:
    QImage screen() const { return m_client.screen(); }
    QImage shot(const QString &name) const;
    void closeAndExpectExitCode0();

    XDisplay m_x;
    WindowManager m_windowManager; // for the Windows program only
    QProcess m_program;
    unsigned long m_window = 0;
    ClientArea m_client{m_x};
};

// A Windows desktop always has a window manager. Without one, Wine 8 waits up to 2 s each
// time it hides a window, for a window manager to withdraw it (winex11.drv).
void EndToEndTest::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("BARTKRINGEL_RUNNER"))
        return;
    QVERIFY2(m_x.isOpen(), "no X display");
    QVERIFY(m_windowManager.start());
    QVERIFY(m_windowManager.waitUntilReady(m_x));
}

void EndToEndTest::init()
{
    QVERIFY2(m_x.isOpen(), "no X display");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    startProgram(m_program, environment);
    QVERIFY(m_program.waitForStarted());
    m_window = m_x.findWindow(QStringLiteral("Bartkringel"), 10000);
    QVERIFY(m_window);
    // Under a window manager the window is viewable only once it is framed, in its place.
    m_client.setGeometry(m_x.clientGeometry(m_window));
    QTest::qWait(300); // the first paint
}

void EndToEndTest::cleanup()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished();
    }
}

QImage EndToEndTest::shot(const QString &name) const
{
    const QImage image = screen();
    image.save(QStringLiteral("e2e-%1.png").arg(name));
    return image;
}

void EndToEndTest::closeAndExpectExitCode0()
{
    m_x.requestClose(m_window);
    QVERIFY(m_program.waitForFinished(15000));
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);
}

void EndToEndTest::startState()
{
    QCOMPARE(m_client.geometry().size(), QSize(502, 447));
    const QSize screenSize = m_x.screenSize();
    QCOMPARE(m_client.geometry().topLeft(),
             QPoint((screenSize.width() - 502) / 2, (screenSize.height() - 447) / 2));
    QCOMPARE(m_x.minimumSize(m_window), QSize(502, 447));
    QCOMPARE(m_x.maximumSize(m_window), QSize(502, 447));
    QCOMPARE(m_x.wmClass(m_window), (QStringList{"bartkringel", "von Olvin"}));

    const QImage start = shot(QStringLiteral("start"));
    for (const Pixel &pixel : StartPixels)
        QCOMPARE(start.pixel(pixel.at), pixel.colour);
    QVERIFY(m_client.isRaised(Hallo));
    QVERIFY(!m_client.isRaised(Malmal));
    QVERIFY(!m_client.isRaised(Lassehen));
    QVERIFY(!m_client.isRaised(Bewegmich));
    closeAndExpectExitCode0();
}

void EndToEndTest::enterPlaysTheTalk()
{
    const QImage rest = screen().copy(Picture);
    QElapsedTimer elapsed;
    elapsed.start();
    xdotool({"key", "Return"});
    int mouthMoves = 0;
    while (elapsed.elapsed() < 3000) {
        const QRect changed = differences(rest, screen().copy(Picture));
        QVERIFY2(changed.isNull() || Mouth.contains(changed), "the talk changed more than the mouth");
        mouthMoves += changed.isNull() ? 0 : 1;
        QThread::msleep(40);
    }
    QVERIFY(mouthMoves > 0);
    shot(QStringLiteral("talk"));
    QVERIFY(waitUntil([&] { return m_client.isRaised(Malmal); }, 15000));
    qInfo("talk handed over after %lld ms", elapsed.elapsed());
    QVERIFY(!m_client.isRaised(Hallo));
    QCOMPARE(differences(rest, screen().copy(Picture)), QRect());
    closeAndExpectExitCode0();
}

void EndToEndTest::wholeVisit()
{
    const QImage rest = screen().copy(Picture);
    xdotool({"key", "Return"});
    QVERIFY(waitUntil([&] { return m_client.isRaised(Malmal); }, 15000));
    m_client.click(Malmal);

    // One stroke along y 150, a move with the button up, a second stroke along y 300.
    m_client.stroke({150, 150}, 250);
    QThread::msleep(200);
    m_client.stroke({350, 300}, 400);
    // Until the pointer moves over the picture again, the sampler keeps the last held point.
    m_client.moveTo({450, 300});
    m_client.moveTo({450, 420});
    QThread::msleep(300); // let the program catch up with the input
    const QImage dots = shot(QStringLiteral("dots"));
    QCOMPARE(dots.pixel(250, 150), Black);
    QCOMPARE(dots.pixel(200, 150), Black);
    QCOMPARE(dots.pixel(205, 150), rest.pixel(205, 150)); // live painting is dots, not lines
    QCOMPARE(dots.pixel(150, 150), rest.pixel(150, 150)); // the press itself paints nothing
    // Each dot reaches the screen the pen's width across, both ways, with the picture around.
    const QPoint across(0, 1), along(1, 0);
    for (const QPoint &dot : {QPoint(200, 150), QPoint(250, 150), QPoint(380, 300)}) {
        QCOMPARE(profile(dots, rest, dot, along, 2), QStringLiteral(".XXX."));
        QCOMPARE(profile(dots, rest, dot, across, 2), QStringLiteral(".XXX."));
    }

    QVERIFY(waitUntil([&] { return m_client.isRaised(Lassehen); }, PhaseTimings::Seconds * 1000 + 5000));
    QVERIFY(!m_client.isRaised(Malmal));
    m_client.click(Lassehen);
    QImage replayed;
    QVERIFY(waitUntil(
        [&] {
            const QImage now = screen();
            if (now.pixel(30, 330) == Silver)
                return true;
            replayed = now;
            return false;
        },
        30000));
    replayed.save(QStringLiteral("e2e-replay.png"));
    shot(QStringLiteral("card"));
    for (int x = 160; x <= 250; x += 5)
        QCOMPARE(replayed.pixel(x, 150), Black);
    for (int x = 360; x <= 400; x += 5)
        QCOMPARE(replayed.pixel(x, 300), Black);
    QCOMPARE(replayed.pixel(300, 225), Grey); // no line to where the pen went up
    QCOMPARE(replayed.pixel(10, 10), Grey);   // the pictures are gone
    // The replayed lines reach the screen the pen's width across all along, their end dots
    // included, on the bare grey.
    QImage bare(replayed.size(), replayed.format());
    bare.fill(Grey);
    for (int x = 160; x <= 250; x += 15)
        QCOMPARE(profile(replayed, bare, {x, 150}, across, 2), QStringLiteral(".XXX."));
    for (int x = 360; x <= 400; x += 10)
        QCOMPARE(profile(replayed, bare, {x, 300}, across, 2), QStringLiteral(".XXX."));
    // Their end dots: a pixel beyond the first and the last sample, then the grey.
    QCOMPARE(profile(replayed, bare, {160, 150}, along, 2), QStringLiteral(".XXXX"));
    QCOMPARE(profile(replayed, bare, {250, 150}, along, 2), QStringLiteral("XXXX."));
    QCOMPARE(profile(replayed, bare, {360, 300}, along, 2), QStringLiteral(".XXXX"));
    QCOMPARE(profile(replayed, bare, {400, 300}, along, 2), QStringLiteral("XXXX."));

    QVERIFY(waitUntil([&] { return m_client.isRaised(Bewegmich); }, 10000));
    QCOMPARE(screen().pixel(30, 330), Grey);
    m_client.click(Bewegmich);
    QThread::msleep(1000);
    const QImage wobble = shot(QStringLiteral("wobble"));
    QVERIFY(!Mouth.contains(differences(rest, wobble.copy(Picture))));
    QVERIFY(anyPixel(wobble, Message, Lime));
    QVERIFY(waitUntil([&] { return m_client.isRaised(Malmal); }, 12000));
    QVERIFY(!m_client.isRaised(Bewegmich));
    const QImage end = shot(QStringLiteral("end"));
    QVERIFY(!anyPixel(end, Message, Lime));
    QCOMPARE(differences(rest, end.copy(Picture)), QRect());
    closeAndExpectExitCode0();
}

void EndToEndTest::closeDuringTalkTakesEffectAfterIt()
{
    QElapsedTimer elapsed;
    elapsed.start();
    xdotool({"key", "Return"});
    QThread::msleep(1000);
    m_x.requestClose(m_window);
    QThread::msleep(2000);
    QCOMPARE(m_program.state(), QProcess::Running);
    QVERIFY(m_program.waitForFinished(15000));
    QVERIFY(elapsed.elapsed() >= 9800);
    QCOMPARE(m_program.exitCode(), 0);
}

// A click on the loudspeaker held behind the close would start a talk after the window had
// gone, and the program would run on without it.
void EndToEndTest::clickHeldBehindACloseIsDropped()
{
    xdotool({"key", "Return"});
    QThread::msleep(1000);
    m_x.requestClose(m_window);
    QThread::msleep(1000);
    m_client.moveTo(Loudspeaker.center());
    xdotool({"click", "1"});
    QVERIFY(m_program.waitForFinished(15000));
    QCOMPARE(m_program.exitCode(), 0);
}

// A child's thirty clicks, alternating "Hallo" and the loudspeaker, then the close box: the
// first click's talk plays to its end, and the clicks held behind it go with the close.
void EndToEndTest::clicksHeldBeforeACloseAreDropped()
{
    QStringList clicks;
    for (int i = 0; i < 15; ++i)
        for (const QPoint &client : {Hallo.centre, Loudspeaker.center()}) {
            const QPoint point = m_client.onScreen(client);
            clicks << "mousemove" << QString::number(point.x()) << QString::number(point.y()) << "click"
                   << "1";
        }
    QElapsedTimer elapsed;
    elapsed.start();
    xdotool(clicks);
    const qint64 clicked = elapsed.elapsed();
    m_x.requestClose(m_window);
    QVERIFY(m_program.waitForFinished(20000));
    const qint64 ended = elapsed.elapsed();
    qInfo("30 clicks in %lld ms; the program ended %lld ms after the first", clicked, ended);
    QCOMPARE(m_program.exitCode(), 0);
    // The talk takes 9.8 s; a second more for its end, and xdotool's own start.
    QVERIFY(ended >= 9800);
    QVERIFY(ended < 11000);
}

void EndToEndTest::destroyedWindowEndsTheProgram_data()
{
    QTest::addColumn<bool>("talking");
    QTest::addColumn<int>("earliestMs");
    QTest::newRow("at rest") << false << 0;
    QTest::newRow("during a talk") << true << 8000; // 9.8 s, 1 s of it gone
}

// Another client destroys the window (XDestroyWindow): the program ends as after a close,
// once the running talk is over.
void EndToEndTest::destroyedWindowEndsTheProgram()
{
    QFETCH(bool, talking);
    QFETCH(int, earliestMs);
    if (talking) {
        xdotool({"key", "Return"});
        QThread::msleep(1000);
    }
    QElapsedTimer elapsed;
    elapsed.start();
    m_x.destroyWindow(m_window);
    QVERIFY(m_program.waitForFinished(15000));
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);
    QVERIFY(elapsed.elapsed() >= earliestMs);
}

// The first click plays the subtitled talk; the second, made during it, goes to the plain
// loudspeaker offered afterwards, which plays the plain talk and leaves the crossed-out one.
void EndToEndTest::doubleClickOnTheLoudspeakerPlaysBothTalks()
{
    const QImage crossedOut = screen().copy(Loudspeaker);
    m_client.moveTo(Loudspeaker.center());
    xdotool({"click", "--repeat", "2", "--delay", "120", "1"});
    QThread::msleep(20000); // the subtitled talk takes 18.5 s
    const QImage during = shot(QStringLiteral("double-click-second-talk"));
    QCOMPARE(during.copy(Loudspeaker), crossedOut);
    bool mouthMoved = false; // the plain talk is playing
    for (int i = 0; i < 6 && !mouthMoved; ++i) {
        QThread::msleep(250);
        mouthMoved = screen().copy(Mouth) != during.copy(Mouth);
    }
    QVERIFY(mouthMoved);
    QCOMPARE(screen().copy(Message), during.copy(Message)); // without subtitles
    closeAndExpectExitCode0();
}

void EndToEndTest::pingsAreAnsweredDuringTalk()
{
    xdotool({"key", "Return"});
    for (int i = 0; i < 5; ++i) {
        QThread::msleep(1000);
        const std::optional<double> ms = m_x.pingMs(m_window, 2000);
        QVERIFY(ms.has_value());
        qInfo("ping answered after %.1f ms", *ms);
    }
    QVERIFY(!m_client.isRaised(Malmal)); // still talking
    QVERIFY(waitUntil([&] { return m_client.isRaised(Malmal); }, 15000));
    closeAndExpectExitCode0();
}

// The frame is only known once a window manager has framed the window; the outer window is
// centred all the same.
void EndToEndTest::centredByItsFrameUnderAWindowManager()
{
    closeAndExpectExitCode0();
    WindowManager windowManager;
    if (!windowManager.start())
        QSKIP("openbox is not installed");
    QVERIFY(windowManager.waitUntilReady(m_x));
    init();
    QVERIFY(m_window);
    QVERIFY(waitUntil([&] { return !m_x.frameExtents(m_window).isNull(); }, 5000));
    const QMargins frame = m_x.frameExtents(m_window);
    const QSize outer = QSize(502, 447).grownBy(frame);
    const QSize screenSize = m_x.screenSize();
    const QPoint expected((screenSize.width() - outer.width()) / 2 + frame.left(),
                          (screenSize.height() - outer.height()) / 2 + frame.top());
    QCOMPARE(m_x.clientGeometry(m_window).topLeft(), expected);
    closeAndExpectExitCode0();
}

QTEST_GUILESS_MAIN(EndToEndTest)
#include "tst_e2e.moc"
