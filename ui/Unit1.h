// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/Dispatch.h"
#include "ui/Deferred.h"
#include "ui/Surface.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <initializer_list>

class Clock;
class Label;
class Picture;
class QPlainTextEdit;
class QPushButton;
class Timer;
struct Trace;

// The one window of the program: Santa's pictures, the labels, the step buttons, the
// loudspeaker buttons, the greeting card and the two timers.
//
// This file is the map of the program. The window is built here (Unit1.cpp); its handlers
// are defined in the folders of the steps they belong to, each listed below under its file.
// Every handler runs through the dispatch (engine/), which holds the window's input while a
// handler pauses and paints what the handler marked once it has returned.
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    using Reporter = Dispatch::Reporter;

    // The window keeps time by clock, records drawing phases into trace and reports the
    // failures of its handlers to reportFailure.
    TForm1(Clock &clock, Trace &trace, Reporter reportFailure);
    ~TForm1() override;

    // Shows the window centred on the screen and gives it the keyboard.
    void showCentred();

    Surface &surface() { return m_surface; }
    const Surface &surface() const { return m_surface; }
    Dispatch &dispatch() { return m_dispatch; }

    // Controls, in their declared order. Each is null until the window has built it: Qt may
    // ask about the window before then (Qt 6.8 does when its title is set).
    Label *Label5 = nullptr;         // "Restzeit:", green, under the picture
    Label *Label6 = nullptr;         // the seconds left of a drawing phase, bold on yellow
    QPushButton *Malmal = nullptr;   // the second step, "Mal mich!": the drawing phase
    QPushButton *Lassehen = nullptr; // the third step, "Las mal Sehen!": the replay and the card
    QPushButton *Hallo = nullptr;    // the first step, "Hallo": Santa greets the child
    Timer *Timer1 = nullptr;         // the countdown, each second of a drawing phase
    Timer *Timer2 = nullptr;         // the sampler, many times a second of a drawing phase
    // Santa's eight pictures: each 500 by 375 at the window's origin and opaque, so of those
    // shown the one stacked highest is what the child sees. They are built, and so stacked
    // bottom to top, as 8, 7, 6, 5, 2, 3, 4, 1, the order the window has always had. It
    // matters in four places:
    // - Image1 lies on top, where it takes the pointer over the picture whenever it shows
    //   (image1TopmostAt), and a talk or wobble frame shows only while Image1 is hidden;
    // - a repaint draws a picture and the shown ones above it (Surface::repaintItem);
    // - all eight start shown, so the first talk's first frames show Image4, the wide-open
    //   mouth, above Image2 and Image3 until it has been hidden once, as they always have
    //   (tests/animation/tst_talk.cpp);
    // - only hiding Image8, the bottom one, fills in the grey behind (Surface::eraseWhenHidden).
    Picture *Image1 = nullptr;        // at rest, mouth closed: the template the child traces
    Picture *Image2 = nullptr;        // talking, mouth slightly open (santa_render's Slit)
    Picture *Image3 = nullptr;        // talking, mouth half open (Open)
    Picture *Image4 = nullptr;        // talking, mouth wide open (Round)
    Picture *Image5 = nullptr;        // rocking, head turned a little to the viewer's left
    Picture *Image6 = nullptr;        // rocking, the same turn about twice as far
    Picture *Image7 = nullptr;        // rocking, head turned a little to the viewer's right
    Picture *Image8 = nullptr;        // rocking, the same turn about twice as far
    QPushButton *Bewegmich = nullptr; // the fourth step, "Beweg mich!": Santa rocks his head
    Label *Label1 = nullptr;          // the message line, lime on black: subtitles, the teasing
    // The two loudspeaker buttons share one place at the bottom left; one of them shows at a
    // time (flow/Loudspeaker.h), the crossed-out one at start.
    QPushButton *BitBtn1 = nullptr; // the loudspeaker, "mit Lautsprecher": the plain talk
    QPushButton *BitBtn2 = nullptr; // crossed out, "ohne Lautsprecher": the talk with subtitles
    // The greeting card shows only at the end of a replay: it is built right after the
    // window's first paint, or when first used, whichever comes first.
    Deferred<QPlainTextEdit> Memo1{[this] { return createMemo(); }};
    // True once the window has built its controls, all but the card.
    bool controlsBuilt() const { return m_controlsBuilt; }

    // flow/FormCreate.cpp: the module state, the pen and the first step.
    void FormCreate();

    // animation/Talk.cpp: Santa's talk, plain or with subtitles.
    void HalloClick();
    void BitBtn1Click();
    void BitBtn2Click();

    // drawing/DrawingPhase.cpp: the phase of tracing, the countdown and the sampler; how long
    // each lasts is drawing/Timings.h's.
    void MalmalClick();
    void Timer1Timer();
    void Image1MouseMove(Qt::MouseButtons shift, int X, int Y);
    void Image1MouseUp(Qt::MouseButton Button);
    void Timer2Timer();

    // drawing/Replay.cpp: the strokes redrawn, then the greeting card.
    void LassehenClick();

    // animation/Wobble.cpp: Santa rocks his head and teases.
    void BewegmichClick();

    // The module's state, all zero (the text empty) at start. The trace (drawing/Trace.h)
    // holds the pointer's capture and the samples of the drawing phase.
    bool Malphase = false;     // a drawing phase runs
    std::int32_t Restzeit = 0; // the seconds the phase has left
    Trace &Spur;               // Zaehler, SpurX and SpurY
    QString Begruessung;       // the greeting the subtitled talk runs through the message line

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // animation/FramePlayer.cpp: the steps every picture sequence is made of.
    struct Frame {
        Picture *picture;
        int milliseconds;
    };
    void FrameSteps(std::initializer_list<Frame> frames);
    void FrameStep(Picture *picture, int milliseconds);
    void RestFrame(int milliseconds);
    void pause(int milliseconds);

    // drawing/DrawingPhase.cpp: the countdown's and the sampler's timers, and the
    // countdown's caption before the first phase, the phase's length.
    void createTimers();
    static QString countdownAtStart();

    // drawing/Replay.cpp.
    void ReplayTrace();

    // Unit1.cpp: building the window, and the pointer rules.
    void centreOnScreen();
    void createControls();
    void createPictures();
    void createLabels();
    void createButtons();
    QPushButton *createStepButton(const QRect &resting, const QString &caption);
    QPushButton *createLoudspeaker(int glyph, const QString &hint);
    QPlainTextEdit *createMemo();
    void connectHandlers();
    static QPoint pixelAt(const QPointF &position);
    bool image1TopmostAt(const QPoint &point) const;
    bool reachesImage1(const QPoint &point) const;

    Clock &m_clock;
    Surface m_surface;
    Dispatch m_dispatch;

    // While the button pressed first is held, the pointer belongs to where it was pressed.
    enum class Capture { None, Image1, Elsewhere };
    Capture m_capture = Capture::None;
    Qt::MouseButton m_captureButton = Qt::NoButton;

    bool m_painted = false;
    bool m_controlsBuilt = false;
};

// The main window, assigned as soon as it exists.
extern TForm1 *Form1;
