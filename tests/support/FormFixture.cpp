// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FormFixture.h"

#include "assets/Artwork.h"
#include "engine/MarkedMouseEvent.h"
#include "ui/Appearance.h"
#include "ui/Layout.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <array>

namespace {

const std::array<QImage, 8> &frames()
{
    static const std::array<QImage, 8> images = [] {
        std::array<QImage, 8> decoded;
        for (int n = 1; n <= 8; ++n)
            decoded[n - 1] = Artwork::frame(n).convertToFormat(QImage::Format_RGB32);
        return decoded;
    }();
    return images;
}

} // namespace

void sendMouse(QWindow *window, QEvent::Type type, const QPoint &point, Qt::MouseButton button,
               Qt::MouseButtons buttons, quint64 timestamp, bool createdDoubleClick)
{
    MarkedMouseEvent event(type, point, point, window->mapToGlobal(point), button, buttons, Qt::NoModifier);
    event.setTimestamp(timestamp);
    if (createdDoubleClick)
        event.markCreatedDoubleClick();
    QGuiApplication::sendEvent(window, &event);
}

PaintCounter::PaintCounter(QWidget *window, const QRect &area) : m_area(area)
{
    window->installEventFilter(this);
}

bool PaintCounter::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::Paint && static_cast<QPaintEvent *>(event)->region().contains(m_area))
        ++m_count;
    return false;
}

QRect penFootprint(const QPoint &from, const QPoint &to)
{
    return QRect::span(from, to).adjusted(-1, -1, 1, 1);
}

void prepareApplication()
{
    static bool prepared = false;
    if (!prepared)
        applyAppearance();
    prepared = true;
}

FormFixture::FormFixture()
{
    prepareApplication();
    form = std::make_unique<TForm1>(clock, trace, [this](const QString &message) { failures << message; });
    form->showCentred();
    shown = QTest::qWaitForWindowExposed(form.get(), 1000) && QTest::qWaitForWindowActive(form.get(), 1000);
}

FormFixture::~FormFixture() = default;

void FormFixture::clickAt(const QPoint &point, Qt::MouseButton button, Qt::MouseButtons held)
{
    QWindow *window = form->windowHandle();
    sendMouse(window, QEvent::MouseButtonPress, point, button, held | button);
    sendMouse(window, QEvent::MouseButtonRelease, point, button, held);
}

void FormFixture::click(QPushButton *button)
{
    clickAt(button->geometry().center());
}

void FormFixture::press(Qt::Key key)
{
    QTest::keyClick(form->windowHandle(), key);
}

void FormFixture::drag(const QList<QPoint> &path, Qt::MouseButton button)
{
    hold(path, button);
    release(path.last(), button);
}

void FormFixture::hold(const QList<QPoint> &path, Qt::MouseButton button)
{
    QWindow *window = form->windowHandle();
    sendMouse(window, QEvent::MouseButtonPress, path.first(), button, button);
    for (const QPoint &point : path.mid(1))
        sendMouse(window, QEvent::MouseMove, point, Qt::NoButton, button);
}

void FormFixture::release(const QPoint &point, Qt::MouseButton button)
{
    sendMouse(form->windowHandle(), QEvent::MouseButtonRelease, point, button, Qt::NoButton);
}

void FormFixture::moveTo(const QPoint &point)
{
    sendMouse(form->windowHandle(), QEvent::MouseMove, point, Qt::NoButton, Qt::NoButton);
}

void FormFixture::finishDoubleClick(const QPoint &point)
{
    QWindow *window = form->windowHandle();
    sendMouse(window, QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton, 0, true);
    sendMouse(window, QEvent::MouseButtonDblClick, point, Qt::LeftButton, Qt::LeftButton);
    sendMouse(window, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);
}

void FormFixture::requestClose()
{
    QCloseEvent close;
    QGuiApplication::sendEvent(form->windowHandle(), &close);
}

void FormFixture::startPhase()
{
    if (!form->Malmal->isEnabled())
        talk();
    settle();
    click(form->Malmal);
}

void FormFixture::finishPhase()
{
    while (form->Malphase)
        clock.advance(1000);
}

void FormFixture::settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

int FormFixture::frameOnScreen() const
{
    const QImage shown = form->surface().pixels().copy(Layout::Picture);
    for (int n = 1; n <= 8; ++n)
        if (shown == frames()[n - 1])
            return n;
    return 0;
}

QRgb FormFixture::pixel(int x, int y) const
{
    return form->surface().pixels().pixel(x, y);
}

QImage FormFixture::message() const
{
    return form->surface().pixels().copy(Layout::Label1);
}

QImage FormFixture::screen() const
{
    return form->grab().toImage();
}

// On the offscreen platform a window grab copies the window's backing store: what the paints
// so far delivered, with nothing painted for the grab.
QImage FormFixture::onScreen() const
{
    return form->screen()->grabWindow(form->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}
