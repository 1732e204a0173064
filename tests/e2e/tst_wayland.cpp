// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on Wayland. Weston runs with its X11 backend on the virtual X server and
// shows its output in an X window, where xdotool's real X input reaches the program's
// window; a short visit is checked on screenshots of that output.

#include "Visit.h"
#include "XDisplay.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdlib>
#include <functional>
#include <optional>

namespace {

const QString Socket = QStringLiteral("bartkringel-e2e");
const QSize Output(1024, 768);
constexpr QRgb Desktop = qRgb(0x00, 0x22, 0x44);

// The desktop alone: no panel, no screen lock, no idle time-out, no animations that would
// keep the screenshots moving.
const char *const WestonIni = R"([core]
idle-time=0

[shell]
background-color=0xff002244
panel-position=none
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none

[input-method]
path=
)";

// Qt's own title bar on Wayland (Qt 6.4's "bradient" decoration): 30 pixels high, the
// close and maximise buttons at the right, centred 15 pixels above the client area; a
// border of 3 pixels around the rest.
const QRect TitleText(150, -25, 200, 20);
constexpr int MinimumTitlePixels = 30; // "Bartkringel" at 14 pixels has more
const QPoint CloseButton(488, -15);
const QPoint MaximiseButton(465, -15);
const QMargins Frame(3, 30, 3, 3);

// How far right of weston's output the pointer goes to leave it, on the X screen still.
constexpr int OutsideOutput = 20;

// A window's answer to a click is drawn within this, and the output then stays still.
constexpr int SettleMs = 250;

// Where the window's picture starts: its top-left corner, with nothing of its green above
// or to the left, and every start pixel in place from there.
std::optional<QPoint> findClient(const QImage &output)
{
    const auto matches = [&](int x, int y) {
        if (x < 1 || y < 1 || x + 502 > output.width() || y + 447 > output.height())
            return false;
        if (output.pixel(x - 1, y) == PictureGreen || output.pixel(x, y - 1) == PictureGreen)
            return false;
        for (const Pixel &pixel : StartPixels)
            if (output.pixel(QPoint(x, y) + pixel.at) != pixel.colour)
                return false;
        return true;
    };
    for (int y = 0; y < output.height(); ++y)
        for (int x = 0; x < output.width(); ++x)
            if (output.pixel(x, y) == PictureGreen && matches(x, y))
                return QPoint(x, y);
    return std::nullopt;
}

// The desktop shows right around the window's frame, and not on it.
bool framedAt(const QImage &output, const QRect &client)
{
    const QRect frame = client.marginsAdded(Frame);
    for (int y = frame.top(); y <= frame.bottom(); ++y)
        if (output.pixel(frame.right() + 1, y) != Desktop || output.pixel(frame.right(), y) == Desktop)
            return false;
    for (int x = frame.left(); x <= frame.right(); ++x)
        if (output.pixel(x, frame.bottom() + 1) != Desktop || output.pixel(x, frame.bottom()) == Desktop)
            return false;
    return true;
}

// How many pixels of the image have a grey level that matches.
int countGreys(const QImage &image, const std::function<bool(int)> &matches)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += matches(qGray(image.pixel(x, y))) ? 1 : 0;
    return count;
}

// The pixels that stand out from the title bar's grey.
int standingOut(const QImage &image)
{
    return countGreys(image, [](int grey) { return std::abs(grey - qGray(Grey)) >= 64; });
}

// The title is drawn in black while the window has the focus, in white while it has not.
bool drawnActive(const QImage &title)
{
    return countGreys(title, [](int grey) { return grey < 64; }) >= MinimumTitlePixels;
}

} // namespace

class WaylandTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void visit_data();
    void visit();

private:
    QImage output() const { return m_x.grab(m_output); }
    // The output once it has stopped changing.
    QImage settledOutput() const;
    QImage shot(const QString &name) const;
    // The pointer rests on the desktop, away from the window, where weston draws it.
    void restPointer() const;

    XDisplay m_x;
    QTemporaryDir m_runtime;
    QProcess m_weston;
    QRect m_output;
    ClientArea m_client{m_x};
};

void WaylandTest::initTestCase()
{
    QVERIFY2(m_x.isOpen(), "no X display");
    QVERIFY(m_runtime.isValid()); // private to this user, as Wayland wants it
    QFile ini(m_runtime.filePath(QStringLiteral("weston.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(WestonIni);
    ini.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_weston.setProcessEnvironment(environment);
    m_weston.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_weston.setStandardOutputFile(QProcess::nullDevice());
    m_weston.start(
        QStringLiteral("weston"),
        {QStringLiteral("--backend=x11-backend.so"), QStringLiteral("--use-pixman"),
         QStringLiteral("--width=%1").arg(Output.width()), QStringLiteral("--height=%1").arg(Output.height()),
         QStringLiteral("--config=%1").arg(ini.fileName()), QStringLiteral("--socket=%1").arg(Socket),
         QStringLiteral("--log=%1").arg(m_runtime.filePath(QStringLiteral("weston.log")))});
    QVERIFY2(m_weston.waitForStarted(), "weston is not installed");
    const unsigned long window = m_x.findWindow(QStringLiteral("Weston Compositor - screen0"), 10000);
    QVERIFY(window);
    m_output = m_x.clientGeometry(window);
    QCOMPARE(m_output.size(), Output);
    // The desktop is drawn once its shell is up.
    QVERIFY(
        waitUntil([&] { return output().pixel(Output.width() / 2, Output.height() / 2) == Desktop; }, 10000));
    QVERIFY(QFile::exists(m_runtime.filePath(Socket)));
}

void WaylandTest::cleanupTestCase()
{
    m_weston.terminate();
    m_weston.waitForFinished();
}

QImage WaylandTest::settledOutput() const
{
    QImage last = output();
    QImage settled;
    const bool still = waitUntil(
        [&] {
            QThread::msleep(SettleMs);
            const QImage now = output();
            if (now == last)
                settled = now;
            last = now;
            return !settled.isNull();
        },
        10000);
    return still ? settled : QImage();
}

QImage WaylandTest::shot(const QString &name) const
{
    const QImage image = m_client.screen();
    image.save(QStringLiteral("wayland-%1.png").arg(name));
    return image;
}

// Weston's X11 backend moves its pointer by the X pointer's motion relative to the last, and
// takes the X pointer's place as it is only when the pointer enters the output's window. On a
// busy machine the two were seen to drift apart by 85 pixels, and a click landed on the
// picture instead of a button: the pointer comes to rest from outside the output, entering it
// anew, and every click and drag starts from there.
void WaylandTest::restPointer() const
{
    const QPoint centre = m_client.geometry().center();
    const int x = centre.x() < m_output.center().x() ? m_output.right() - 5 : m_output.left() + 5;
    const int y = centre.y() < m_output.center().y() ? m_output.bottom() - 5 : m_output.top() + 5;
    xdotool({"mousemove", QString::number(m_output.right() + OutsideOutput), QString::number(y)});
    xdotool({"mousemove", QString::number(x), QString::number(y)});
}

// On GNOME, Qt 6.8 would draw its "adwaita" title bar, with no buttons where no desktop
// portal answers, as here: the program keeps to the bar it has everywhere else.
void WaylandTest::visit_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::newRow("no desktop named") << QString();
    QTest::newRow("GNOME") << QStringLiteral("GNOME");
}

void WaylandTest::visit()
{
    QFETCH(QString, desktop);
    QElapsedTimer elapsed;
    elapsed.start();
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_WAYLAND_DECORATION"));
    if (desktop.isEmpty())
        environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    else
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), Socket);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    program.setProcessEnvironment(environment);
    program.start(qEnvironmentVariable("BARTKRINGEL"), {});
    QVERIFY(program.waitForStarted());
    auto stop = qScopeGuard([&] {
        program.kill();
        program.waitForFinished();
    });

    // The start, wherever weston put the window: Santa at rest, "Hallo" raised.
    std::optional<QPoint> found;
    QVERIFY(waitUntil([&] { return (found = findClient(output())).has_value(); }, 10000));
    m_client.setGeometry(QRect(m_output.topLeft() + *found, QSize(502, 447)));
    restPointer();
    QVERIFY(waitUntil([&] { return m_client.isRaised(Hallo); }, 5000));
    const QImage start = shot(QStringLiteral("start"));
    QVERIFY(!m_client.isRaised(Malmal));
    const QRect title = TitleText.translated(m_client.geometry().topLeft());
    QVERIFY2(standingOut(m_x.grab(title)) >= MinimumTitlePixels, "the title is not readable");
    // Weston draws a new window inactive until it gives it the focus, and weston 14 now and
    // then never does: then a click into the window does, as a person would click. The
    // message line takes no input; a click on the title could start a move.
    const auto active = [&] { return drawnActive(m_x.grab(title)); };
    if (!waitUntil(active, 5000)) {
        m_client.click(Message.center());
        restPointer();
    }
    QVERIFY2(waitUntil(active, 5000), "the window did not get the focus");

    // The maximise box: weston maximises even a window of one size. The window is back at
    // its size, as it was, its title bar too. Where is weston's to say, as on Wayland the
    // compositor alone places windows: back at its place, as a rule, but weston 14 was seen
    // to put a window it had not focused itself elsewhere.
    const QImage before =
        settledOutput().copy(m_client.geometry().marginsAdded(Frame).translated(-m_output.topLeft()));
    m_client.click(MaximiseButton);
    restPointer();
    const QImage settled = settledOutput();
    QVERIFY(!settled.isNull());
    settled.save(QStringLiteral("wayland-maximise.png"));
    QCOMPARE(program.state(), QProcess::Running);
    const std::optional<QPoint> back = findClient(settled);
    QVERIFY2(back, "the window is not there any more");
    m_client.setGeometry(QRect(m_output.topLeft() + *back, QSize(502, 447)));
    const QRect client = m_client.geometry().translated(-m_output.topLeft());
    QVERIFY2(framedAt(settled, client), "the window changed its size");
    QCOMPARE(settled.copy(client.marginsAdded(Frame)), before);

    // Return plays the talk; a click on "Mal mich!" meanwhile is handled after it.
    const QImage rest = start.copy(Picture);
    xdotool({"key", "Return"});
    QVERIFY(waitUntil([&] { return m_client.screen().copy(Mouth) != rest.copy(Mouth); }, 3000));
    const QRect mouthMoves = differences(rest, m_client.screen().copy(Picture));
    QVERIFY2(Mouth.contains(mouthMoves), "the talk changed more than the mouth");
    shot(QStringLiteral("talk"));
    m_client.click(Malmal);
    restPointer();
    QVERIFY(waitUntil([&] { return m_client.isRaised(Malmal); }, 15000));
    QVERIFY(waitUntil([&] { return m_client.screen().copy(Countdown) != start.copy(Countdown); }, 3000));

    // A drag over the picture leaves dots.
    m_client.stroke({150, 150}, 250);
    restPointer();
    QVERIFY(waitUntil([&] { return m_client.screen().pixel(250, 150) == Black; }, 2000));
    const QImage dots = shot(QStringLiteral("dots"));
    QCOMPARE(dots.pixel(200, 150), Black);
    QCOMPARE(dots.pixel(205, 150), rest.pixel(205, 150));

    // The close box ends the program.
    m_client.click(CloseButton);
    if (!program.waitForFinished(5000))
        output().save(QStringLiteral("wayland-not-closed.png"));
    QVERIFY(program.state() == QProcess::NotRunning);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.readAllStandardError(), QByteArray());
    qInfo("the visit took %lld ms", elapsed.elapsed());
}

QTEST_GUILESS_MAIN(WaylandTest)
#include "tst_wayland.moc"
