#pragma once

#include "drawing/Trace.h"
#include "ui/Dispatch.h"
#include "ui/Surface.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <initializer_list>

class Clock;
class Label;
class Picture;
class QPlainTextEdit;
class QPushButton;
class Timer;

// The one window of the program: Santa's pictures, the labels, the step buttons, the
// loudspeaker buttons, the greeting card and the two timers. Its handlers are spread over
// the folders by subsystem: flow/ hands the steps over, drawing/ runs the drawing phase and
// the replay, animation/ plays Santa's talks and wobble.
class TForm1 : public QWidget
{
public:
    using Reporter = Dispatch::Reporter;

    explicit TForm1(Clock &clock, Reporter reportFailure = nullptr);
    ~TForm1() override;

    // Shows the window centred on the screen and gives it the keyboard.
    void showCentred();

    Surface &surface() { return m_surface; }
    const Surface &surface() const { return m_surface; }
    Dispatch &dispatch() { return m_dispatch; }

    // Controls, in their declared order.
    Label *Label5;
    Label *Label6;
    QPushButton *Malmal;
    QPushButton *Lassehen;
    QPushButton *Hallo;
    Timer *Timer1;
    Timer *Timer2;
    Picture *Image1;
    Picture *Image2;
    Picture *Image3;
    Picture *Image4;
    Picture *Image5;
    Picture *Image6;
    Picture *Image7;
    Picture *Image8;
    QPushButton *Bewegmich;
    Label *Label1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QPlainTextEdit *Memo1;

    // Handlers.
    void LassehenClick();
    void MalmalClick();
    void HalloClick();
    void Timer1Timer();
    void Timer2Timer();
    void FormCreate();
    void Image1MouseMove(Qt::MouseButtons shift, int X, int Y);
    void BewegmichClick();
    void BitBtn2Click();
    void BitBtn1Click();

    // The module's state, all zero (the text empty) at start.
    bool Malphase = false;
    std::int32_t Restzeit = 0;
    std::int32_t LetztX = 0;
    std::int32_t LetztY = 0;
    std::int32_t Zaehler = 0;
    std::array<std::int32_t, TraceSlots> SpurX{};
    std::array<std::int32_t, TraceSlots> SpurY{};
    QString Begruessung;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Frame player (animation/FramePlayer.cpp).
    struct Frame {
        Picture *picture;
        int milliseconds;
    };
    void FrameSteps(std::initializer_list<Frame> frames);
    void FrameStep(Picture *picture, int milliseconds);
    void RestFrame(int milliseconds);
    void pause(int milliseconds);

    // Replay (drawing/Replay.cpp).
    void ReplayTrace();

    void centreOnScreen();
    void createControls();
    void createPictures();
    void createLabels();
    void createButtons();
    void createTimers();
    QPushButton *createStepButton(const QRect &resting, const QString &caption);
    QPushButton *createLoudspeaker(int glyph, const QString &hint);
    void createMemo();
    void connectHandlers();
    bool image1TopmostAt(const QPoint &point) const;

    Clock &m_clock;
    Surface m_surface;
    Dispatch m_dispatch;

    // While the button pressed first is held, the pointer belongs to where it was pressed.
    enum class Capture { None, Image1, Elsewhere };
    Capture m_capture = Capture::None;
    Qt::MouseButton m_captureButton = Qt::NoButton;

    bool m_painted = false;
};

// The main window, assigned as soon as it exists.
extern TForm1 *Form1;
