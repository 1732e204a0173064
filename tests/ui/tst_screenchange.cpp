// SPDX-License-Identifier: GPL-3.0-or-later
// Moving the window between a plain screen and one of twice the density (two offscreen
// screens, tests/ui/CMakeLists.txt): the surface follows the window's ratio and what
// reaches the screen is drawn anew at it.

#include "assets/Artwork.h"
#include "support/FormFixture.h"
#include "ui/Layout.h"

#include <QScreen>
#include <QTest>
#include <QWindow>

namespace {

QScreen *screenWithRatio(qreal ratio)
{
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->devicePixelRatio() == ratio)
            return screen;
    return nullptr;
}

void moveTo(TForm1 &form, QScreen *screen)
{
    form.windowHandle()->setScreen(screen);
    form.move(screen->geometry().topLeft() + QPoint(100, 100));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

QRect toDevice(const QRect &logical, int ratio)
{
    return QRect(logical.topLeft() * ratio, logical.size() * ratio);
}

} // namespace

class ScreenChangeTest : public QObject
{
    Q_OBJECT

private slots:
    void surfaceFollowsTheScreen_data();
    void surfaceFollowsTheScreen();
};

void ScreenChangeTest::surfaceFollowsTheScreen_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("plain to dense") << 1 << 2;
    QTest::newRow("dense to plain") << 2 << 1;
}

void ScreenChangeTest::surfaceFollowsTheScreen()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QScreen *start = screenWithRatio(from), *target = screenWithRatio(to);
    QVERIFY(start && target);
    FormFixture f;
    TForm1 &form = *f.form;
    moveTo(form, start);
    QCOMPARE(form.surface().devicePixelRatio(), qreal(from));
    f.drag({{100, 100}, {120, 110}}); // hand painting, gone with the repaint at the new ratio

    moveTo(form, target);
    QCOMPARE(form.devicePixelRatioF(), qreal(to));
    const QImage &pixels = form.surface().pixels();
    QCOMPARE(pixels.devicePixelRatio(), qreal(to));
    QCOMPARE(pixels.size(), Layout::Client * to);
    QCOMPARE(pixels.copy(toDevice(Layout::Picture, to)),
             Artwork::frame(1, to).convertToFormat(QImage::Format_RGB32));
    const QImage screen = f.screen().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(screen.size(), pixels.size());
    QCOMPARE(screen.copy(toDevice(Layout::Picture, to)), pixels.copy(toDevice(Layout::Picture, to)));
    QCOMPARE(screen.copy(toDevice(Layout::Label5, to)), pixels.copy(toDevice(Layout::Label5, to)));
}

QTEST_MAIN(ScreenChangeTest)
#include "tst_screenchange.moc"
