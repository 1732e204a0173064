// The real program under a virtual X server, driven with real X input (xdotool) and checked
// on screenshots: the start state, the talk, a whole visit, closing and the window
// manager's pings. Screenshots land in the working folder for looking at.

#include "XDisplay.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QThread>

namespace {

constexpr QRgb Grey = qRgb(128, 128, 128);
constexpr QRgb Black = qRgb(0, 0, 0);
constexpr QRgb Silver = qRgb(192, 192, 192);
constexpr QRgb PictureGreen = qRgb(0, 131, 0);
constexpr QRgb Lime = qRgb(0, 255, 0);
const QRect Picture(0, 0, 500, 375);
const QRect Mouth(QPoint(264, 226), QPoint(326, 252));
const QRect Message(88, 408, 409, 33);
const QRect Loudspeaker(8, 408, 73, 33);

struct StepButton {
    const char *name;
    QPoint centre;
    int left;
};
const StepButton Hallo{"Hallo", {45, 392}, 8};
const StepButton Malmal{"Mal mich!", {133, 392}, 96};
const StepButton Lassehen{"Las mal Sehen!", {341, 392}, 297};
const StepButton Bewegmich{"Beweg mich!", {445, 392}, 401};

void xdotool(const QStringList &arguments)
{
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

QRect differences(const QImage &a, const QImage &b)
{
    QRect changed;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    return changed;
}

bool anyPixel(const QImage &image, const QRect &area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) == colour)
                return true;
    return false;
}

} // namespace

class EndToEndTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startState();
    void enterPlaysTheTalk();
    void wholeVisit();
    void closeDuringTalkTakesEffectAfterIt();
    void clickHeldBehindACloseIsDropped();
    void doubleClickOnTheLoudspeakerPlaysBothTalks();
    void pingsAreAnsweredDuringTalk();
    void centredByItsFrameUnderAWindowManager();

private:
    QImage screen() const { return m_x.grab(m_client); }
    QImage shot(const QString &name) const;
    QPoint onScreen(const QPoint &client) const { return m_client.topLeft() + client; }
    void moveTo(const QPoint &client) const;
    void click(const StepButton &button) const;
    void stroke(const QPoint &from, int toX) const; // left button held, along a row
    bool isRaised(const StepButton &button) const;
    bool waitUntil(const std::function<bool()> &condition, int timeoutMs) const;
    void closeAndExpectExitCode0();

    XDisplay m_x;
    QProcess m_program;
    unsigned long m_window = 0;
    QRect m_client;
};

void EndToEndTest::init()
{
    QVERIFY2(m_x.isOpen(), "no X display");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    m_program.setProcessEnvironment(environment);
    m_program.setProcessChannelMode(QProcess::ForwardedChannels);
    m_program.start(qEnvironmentVariable("BARTKRINGEL"), {});
    QVERIFY(m_program.waitForStarted());
    m_window = m_x.findWindow(QStringLiteral("Bartkringel"), 10000);
    QVERIFY(m_window);
    m_client = m_x.clientGeometry(m_window);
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

void EndToEndTest::moveTo(const QPoint &client) const
{
    const QPoint point = onScreen(client);
    // No --sync: xdotool would wait forever for a move to where the pointer already is.
    // X input stays in order anyway.
    xdotool({"mousemove", QString::number(point.x()), QString::number(point.y())});
}

// A press is no movement: the stroke's first point is the first move after it, 10 pixels on.
void EndToEndTest::stroke(const QPoint &from, int toX) const
{
    moveTo(from);
    xdotool({"mousedown", "1"});
    for (int x = from.x() + 10; x <= toX; x += 10) {
        moveTo({x, from.y()});
        QThread::msleep(30);
    }
    xdotool({"mouseup", "1"});
}

void EndToEndTest::click(const StepButton &button) const
{
    moveTo(button.centre);
    xdotool({"click", "1"});
}

// A raised button reaches up to y 379; a resting one leaves grey there.
bool EndToEndTest::isRaised(const StepButton &button) const
{
    return screen().pixel(button.left + 10, 381) != Grey;
}

bool EndToEndTest::waitUntil(const std::function<bool()> &condition, int timeoutMs) const
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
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
    QCOMPARE(m_client.size(), QSize(502, 447));
    const QSize screenSize = m_x.screenSize();
    QCOMPARE(m_client.topLeft(), QPoint((screenSize.width() - 502) / 2, (screenSize.height() - 447) / 2));
    QCOMPARE(m_x.minimumSize(m_window), QSize(502, 447));
    QCOMPARE(m_x.maximumSize(m_window), QSize(502, 447));
    QCOMPARE(m_x.wmClass(m_window), (QStringList{"bartkringel", "von Olvin"}));

    const QImage start = shot(QStringLiteral("start"));
    QCOMPARE(start.pixel(500, 100), Grey);
    QCOMPARE(start.pixel(501, 374), Grey);
    QCOMPARE(start.pixel(250, 375), Grey);
    QCOMPARE(start.pixel(5, 5), PictureGreen);
    QCOMPARE(start.pixel(182, 399), qRgb(0, 128, 0));
    QCOMPARE(start.pixel(288, 385), qRgb(255, 255, 0));
    QCOMPARE(start.pixel(495, 440), Black);
    QVERIFY(isRaised(Hallo));
    QVERIFY(!isRaised(Malmal));
    QVERIFY(!isRaised(Lassehen));
    QVERIFY(!isRaised(Bewegmich));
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
    QVERIFY(waitUntil([&] { return isRaised(Malmal); }, 15000));
    qInfo("talk handed over after %lld ms", elapsed.elapsed());
    QVERIFY(!isRaised(Hallo));
    QCOMPARE(differences(rest, screen().copy(Picture)), QRect());
    closeAndExpectExitCode0();
}

void EndToEndTest::wholeVisit()
{
    const QImage rest = screen().copy(Picture);
    xdotool({"key", "Return"});
    QVERIFY(waitUntil([&] { return isRaised(Malmal); }, 15000));
    click(Malmal);

    // One stroke along y 150, a move with the button up, a second stroke along y 300.
    stroke({150, 150}, 250);
    QThread::msleep(200);
    stroke({350, 300}, 400);
    // Until the pointer moves over the picture again, the sampler keeps the last held point.
    moveTo({450, 300});
    moveTo({450, 420});
    QThread::msleep(300); // let the program catch up with the input
    const QImage dots = shot(QStringLiteral("dots"));
    QCOMPARE(dots.pixel(250, 150), Black);
    QCOMPARE(dots.pixel(200, 150), Black);
    QCOMPARE(dots.pixel(205, 150), rest.pixel(205, 150)); // live painting is dots, not lines
    QCOMPARE(dots.pixel(150, 150), rest.pixel(150, 150)); // the press itself paints nothing

    QVERIFY(waitUntil([&] { return isRaised(Lassehen); }, 45000));
    QVERIFY(!isRaised(Malmal));
    click(Lassehen);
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

    QVERIFY(waitUntil([&] { return isRaised(Bewegmich); }, 10000));
    QCOMPARE(screen().pixel(30, 330), Grey);
    click(Bewegmich);
    QThread::msleep(1000);
    const QImage wobble = shot(QStringLiteral("wobble"));
    QVERIFY(!Mouth.contains(differences(rest, wobble.copy(Picture))));
    QVERIFY(anyPixel(wobble, Message, Lime));
    QVERIFY(waitUntil([&] { return isRaised(Malmal); }, 12000));
    QVERIFY(!isRaised(Bewegmich));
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
    moveTo(Loudspeaker.center());
    xdotool({"click", "1"});
    QVERIFY(m_program.waitForFinished(15000));
    QCOMPARE(m_program.exitCode(), 0);
}

// The first click plays the subtitled talk; the second, made during it, goes to the plain
// loudspeaker offered afterwards, which plays the plain talk and leaves the crossed-out one.
void EndToEndTest::doubleClickOnTheLoudspeakerPlaysBothTalks()
{
    const QImage crossedOut = screen().copy(Loudspeaker);
    moveTo(Loudspeaker.center());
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
    QVERIFY(!isRaised(Malmal)); // still talking
    QVERIFY(waitUntil([&] { return isRaised(Malmal); }, 15000));
    closeAndExpectExitCode0();
}

// The frame is only known once a window manager has framed the window; the outer window is
// centred all the same.
void EndToEndTest::centredByItsFrameUnderAWindowManager()
{
    closeAndExpectExitCode0();
    QProcess windowManager;
    windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!windowManager.waitForStarted())
        QSKIP("openbox is not installed");
    QVERIFY(waitUntil([&] { return m_x.hasWindowManager(); }, 10000));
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
    windowManager.terminate();
    windowManager.waitForFinished();
}

QTEST_GUILESS_MAIN(EndToEndTest)
#include "tst_e2e.moc"
