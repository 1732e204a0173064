// SPDX-License-Identifier: GPL-3.0-or-later
// The scale factor that fits the window to its web page's canvas: Qt rounds the canvas's size
// over it to whole logical pixels, and the window must come out at exactly its own size, or
// a row of the canvas stays bare or a row of the window is cut off.
#include "ui/Layout.h"
#include "ui/WebPage.h"

#include <QTest>

#include <cmath>

namespace {

// What Qt makes of the canvas at a factor: each side over the factor, rounded.
QSize logicalSize(QSize canvas, double factor)
{
    return {int(std::lround(canvas.width() / factor)), int(std::lround(canvas.height() / factor))};
}

// The height the page gives a canvas of a width: the window's aspect, to the nearest CSS pixel.
int heightFor(int width)
{
    return int(std::lround(width * double(Layout::Client.height()) / Layout::Client.width()));
}

// The canvas as the page sizes it (web/page.js): the widest of the window's aspect that fits
// the viewport, in whole CSS pixels.
QSize pageCanvas(QSize viewport)
{
    const double k = std::min(double(viewport.width()) / Layout::Client.width(),
                              double(viewport.height()) / Layout::Client.height());
    int width = int(std::floor(Layout::Client.width() * k));
    while (heightFor(width) > viewport.height())
        --width;
    return {width, heightFor(width)};
}

} // namespace

class WebFit : public QObject
{
    Q_OBJECT
private slots:
    void devicesShowTheWholeWindowExactly_data()
    {
        QTest::addColumn<QSize>("viewport");
        QTest::newRow("the window's own size") << Layout::Client;
        QTest::newRow("phone, portrait") << QSize(390, 844);
        QTest::newRow("phone, landscape") << QSize(844, 390);
        QTest::newRow("tablet, portrait") << QSize(820, 1180);
        QTest::newRow("tablet, landscape") << QSize(1180, 820);
        QTest::newRow("desktop browser") << QSize(1280, 800);
        QTest::newRow("small phone") << QSize(320, 568);
    }
    void devicesShowTheWholeWindowExactly()
    {
        QFETCH(QSize, viewport);
        const QSize canvas = pageCanvas(viewport);
        QCOMPARE(logicalSize(canvas, WebPage::fitFactor(canvas, Layout::Client)), Layout::Client);
    }

    // Drawn at scale 1, the window is pixel for pixel the desktop's.
    void theWindowsOwnSizeIsScaleOne() { QCOMPARE(WebPage::fitFactor(Layout::Client, Layout::Client), 1.0); }

    // Every canvas the page can make from half the window's width (below it, no factor rounds
    // both sides right) to a wall's rounds to the window's size.
    void everyCanvasOfTheAspectFits()
    {
        for (int width = Layout::Client.width() / 2 + 1; width <= 4000; ++width) {
            const QSize canvas(width, heightFor(width));
            const QSize logical = logicalSize(canvas, WebPage::fitFactor(canvas, Layout::Client));
            if (logical != Layout::Client)
                QFAIL(qPrintable(QStringLiteral("%1x%2 gives %3x%4")
                                     .arg(canvas.width())
                                     .arg(canvas.height())
                                     .arg(logical.width())
                                     .arg(logical.height())));
        }
    }

    // Where no factor gives the exact size (a canvas of another aspect), the whole window
    // still shows, and nothing divides by an empty canvas.
    void otherCanvasesShowTheWholeWindow_data()
    {
        QTest::addColumn<QSize>("canvas");
        QTest::newRow("wider") << QSize(700, 447);
        QTest::newRow("taller") << QSize(502, 700);
        QTest::newRow("empty") << QSize(0, 0);
    }
    void otherCanvasesShowTheWholeWindow()
    {
        QFETCH(QSize, canvas);
        const double factor = WebPage::fitFactor(canvas, Layout::Client);
        QVERIFY(factor > 0);
        if (canvas.isEmpty())
            return;
        QVERIFY(Layout::Client.width() * factor <= canvas.width() + 0.5);
        QVERIFY(Layout::Client.height() * factor <= canvas.height() + 0.5);
    }
};

QTEST_APPLESS_MAIN(WebFit)
#include "tst_webfit.moc"
