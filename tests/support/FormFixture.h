// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "drawing/Trace.h"
#include "support/VirtualClock.h"
#include "ui/Unit1.h"

#include <QStringList>

#include <memory>

class QPushButton;
class QWindow;

// Counts the paint events that bring the whole of an area of the window to the screen.
class PaintCounter : public QObject
{
    Q_OBJECT
public:
    PaintCounter(QWidget *window, const QRect &area);
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRect m_area;
    int m_count = 0;
};

// A window on the virtual clock, shown and active, whose failure box only records.
struct FormFixture {
    FormFixture();
    ~FormFixture();

    VirtualClock clock;
    Trace trace;
    QStringList failures;
    std::unique_ptr<TForm1> form;
    bool shown = false; // exposed and active

    // Real input through the window, as the window system would deliver it.
    // A click of button, with the buttons in held kept down all the while.
    void clickAt(const QPoint &point, Qt::MouseButton button = Qt::LeftButton, Qt::MouseButtons held = {});
    void click(QPushButton *button);
    void press(Qt::Key key);
    // A button down at the first point, moves, and up at the last.
    void drag(const QList<QPoint> &path, Qt::MouseButton button = Qt::LeftButton);
    // The same, with the button still held at the end; release() lets it go.
    void hold(const QList<QPoint> &path, Qt::MouseButton button = Qt::LeftButton);
    void release(const QPoint &point, Qt::MouseButton button = Qt::LeftButton);
    void moveTo(const QPoint &point); // with no button held
    // What follows the first click of a double-click: the second press, marked as the one
    // that makes the double-click, the double-click and the release.
    void finishDoubleClick(const QPoint &point);
    void requestClose(); // as the window manager asks

    // The steps of a visit, as a child takes them.
    void talk() { click(form->Hallo); }
    void startPhase();  // a talk if "Mal mich!" is not offered yet, then "Mal mich!"
    void finishPhase(); // lets the countdown run out

    // Lets held input and missed ticks through, as the event loop does after a handler.
    void settle();

    // Which frame, 1 .. 8, the picture area shows on screen; 0 if it shows none of them.
    int frameOnScreen() const;
    QRgb pixel(int x, int y) const;
    // The window as it ends up once painted: grab() paints the whole of it again from the
    // surface, so it shows the end state, however little the paints so far brought across.
    QImage screen() const;
    // What the window system was given by the paints so far: the platform's copy of the
    // window, read without painting anything. Between events, or at a pause of the virtual
    // clock, it holds only what the immediate repaints delivered.
    QImage onScreen() const;
    QImage message() const; // the message line as the surface holds it
};

// Sends a mouse event to the window as the window system delivers it: timestamp stamps it,
// and createdDoubleClick marks the press that Qt follows with a double-click.
void sendMouse(QWindow *window, QEvent::Type type, const QPoint &point, Qt::MouseButton button,
               Qt::MouseButtons buttons, quint64 timestamp = 0, bool createdDoubleClick = false);

// The pixels the program's 3-pixel pen blackens for a line along a row or a column, from
// one point to another or from a point to itself: every pixel within one of the line.
QRect penFootprint(const QPoint &from, const QPoint &to);

// Applies the program's look once for the whole test executable.
void prepareApplication();
