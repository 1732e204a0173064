// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a screen of twice the density (the test runs with QT_SCALE_FACTOR=2): the
// surface holds device pixels, Santa is drawn from the double-size frames rather than
// doubled, texts are drawn at device resolution, the talk still moves only the mouth, a dot
// lands under the pointer and glyphs are enlarged by whole pixels.

#include "assets/Artwork.h"
#include "assets/Colours.h"
#include "support/FormFixture.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/Picture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace {

constexpr int Ratio = 2;
// The mouth rectangle of the frames, inclusive, in logical pixels.
constexpr QRect MouthRect(QPoint(264, 226), QPoint(326, 252));

QRect toDevice(const QRect &logical)
{
    return QRect(logical.topLeft() * Ratio, logical.size() * Ratio);
}

bool uniform(const QImage &image, int x, int y)
{
    const QRgb c = image.pixel(x, y);
    return image.pixel(x + 1, y) == c && image.pixel(x, y + 1) == c && image.pixel(x + 1, y + 1) == c;
}

// The share of the 2 by 2 device blocks over the logical pixels in wanted that are one colour.
template <class Wanted> double uniformShare(const QImage &device, const QRect &area, Wanted wanted)
{
    int blocks = 0, same = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (wanted(x, y)) {
                ++blocks;
                same += uniform(device, x * Ratio, y * Ratio);
            }
    return blocks ? double(same) / blocks : 1.0;
}

void sendMouseAt(QWindow *window, QEvent::Type type, const QPointF &point, Qt::MouseButton button,
                 Qt::MouseButtons buttons)
{
    QMouseEvent event(type, point, point, window->mapToGlobal(point), button, buttons, Qt::NoModifier);
    QGuiApplication::sendEvent(window, &event);
}

// Counts the decodes of a frame at each scale.
struct CountingDecoder {
    int *decodes;
    QImage operator()(int scale) const
    {
        ++decodes[scale];
        return Artwork::frame(1, scale);
    }
};

} // namespace

class HighDensityTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void surfaceHoldsDevicePixels();
    void pictureIsDrawnFromTheDoubleFrame();
    void pictureIsNotPixelDoubled();
    void talkChangesOnlyTheMouth_data();
    void talkChangesOnlyTheMouth();
    void dotLandsUnderThePointer_data();
    void dotLandsUnderThePointer();
    void linesAreThreeLogicalPixelsWide();
    void textIsNotPixelDoubled_data();
    void textIsNotPixelDoubled();
    void loudspeakerGlyphIsWholePixels();
    void doubleFramesAreDecodedOnlyAboveRatioOne();
    void pictureIsDrawnAgainOnlyWhereUncovered_data();
    void pictureIsDrawnAgainOnlyWhereUncovered();
    void fractionalRatiosResampleSmoothly_data();
    void fractionalRatiosResampleSmoothly();
    void screenChangeRebuildsTheSurface();
};

void HighDensityTest::initTestCase()
{
    QCOMPARE(qGuiApp->devicePixelRatio(), qreal(Ratio));
}

void HighDensityTest::surfaceHoldsDevicePixels()
{
    FormFixture f;
    QVERIFY(f.shown);
    const QImage &pixels = f.form->surface().pixels();
    QCOMPARE(pixels.devicePixelRatio(), qreal(Ratio));
    QCOMPARE(pixels.size(), Layout::Client * Ratio);
    QCOMPARE(f.form->size(), Layout::Client); // logical geometry unchanged
    // What reaches the screen is the surface, device pixel for device pixel.
    const QImage screen = f.screen().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(screen.size(), pixels.size());
    QCOMPARE(screen.copy(toDevice(Layout::Picture)), pixels.copy(toDevice(Layout::Picture)));
    QCOMPARE(screen.copy(toDevice(Layout::Label5)), pixels.copy(toDevice(Layout::Label5)));
}

void HighDensityTest::pictureIsDrawnFromTheDoubleFrame()
{
    FormFixture f;
    const QImage dense = Artwork::frame(1, 2).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(f.form->surface().pixels().copy(toDevice(Layout::Picture)), dense);
}

// Where the 1x frame has an edge (a pixel unlike its right or lower neighbour), a doubled
// picture would show one-colour 2 by 2 blocks only.
void HighDensityTest::pictureIsNotPixelDoubled()
{
    FormFixture f;
    const QImage rest = Artwork::frame(1).convertToFormat(QImage::Format_RGB32);
    const auto edge = [&](int x, int y) {
        return x + 1 < rest.width() && y + 1 < rest.height() &&
               (rest.pixel(x, y) != rest.pixel(x + 1, y) || rest.pixel(x, y) != rest.pixel(x, y + 1));
    };
    const double share =
        uniformShare(f.form->surface().pixels(), Layout::Picture.adjusted(0, 0, -1, -1), edge);
    qInfo("uniform 2x2 blocks at the picture's edges: %.1f %%", share * 100);
    QVERIFY2(share < 0.25, qPrintable(QString::number(share)));
}

void HighDensityTest::talkChangesOnlyTheMouth_data()
{
    QTest::addColumn<int>("shown"); // the frame on top once Image1 and those above it are hidden
    QTest::newRow("Image4") << 4;
    QTest::newRow("Image3") << 3;
    QTest::newRow("Image2") << 2;
}

void HighDensityTest::talkChangesOnlyTheMouth()
{
    QFETCH(int, shown);
    FormFixture f;
    TForm1 &form = *f.form;
    const QImage rest = form.surface().pixels().copy();
    form.dispatch().run([&] {
        form.Image1->hide();
        if (shown < 4)
            form.Image4->hide();
        if (shown < 3)
            form.Image3->hide();
    });
    const QImage talk = form.surface().pixels();
    const QRect mouth = toDevice(MouthRect.adjusted(0, 0, 1, 1).adjusted(0, 0, -1, -1));
    int changedInside = 0;
    for (int y = 0; y < rest.height(); ++y)
        for (int x = 0; x < rest.width(); ++x) {
            if (rest.pixel(x, y) == talk.pixel(x, y))
                continue;
            if (!mouth.contains(x, y))
                QFAIL(qPrintable(QStringLiteral("device pixel (%1, %2) changed").arg(x).arg(y)));
            ++changedInside;
        }
    QVERIFY(changedInside > 200);
}

// A dot at a logical pixel covers the 3 by 3 logical pixels around it, 6 by 6 device pixels.
// The pointer may sit between logical pixels; the dot is where the pointer's device pixel is.
void HighDensityTest::dotLandsUnderThePointer_data()
{
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<QRect>("dot"); // device pixels
    QTest::newRow("on a logical pixel") << QPointF(100, 120) << QRect(198, 238, 6, 6);
    QTest::newRow("half way into it") << QPointF(100.5, 120.5) << QRect(198, 238, 6, 6);
    QTest::newRow("odd device pixels") << QPointF(57.5, 33) << QRect(112, 64, 6, 6);
}

void HighDensityTest::dotLandsUnderThePointer()
{
    QFETCH(QPointF, pointer);
    QFETCH(QRect, dot);
    FormFixture f;
    const QImage before = f.form->surface().pixels().copy();
    QWindow *window = f.form->windowHandle();
    sendMouseAt(window, QEvent::MouseButtonPress, pointer, Qt::LeftButton, Qt::LeftButton);
    sendMouseAt(window, QEvent::MouseMove, pointer, Qt::NoButton, Qt::LeftButton);
    sendMouseAt(window, QEvent::MouseButtonRelease, pointer, Qt::LeftButton, Qt::NoButton);
    const QImage after = f.form->surface().pixels();
    QRect painted;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixel(x, y) != before.pixel(x, y)) {
                QCOMPARE(after.pixel(x, y), Colours::Black);
                painted |= QRect(x, y, 1, 1);
            }
    QCOMPARE(painted, dot);
    for (int y = dot.top(); y <= dot.bottom(); ++y)
        for (int x = dot.left(); x <= dot.right(); ++x)
            QCOMPARE(after.pixel(x, y), Colours::Black);
    const QPoint device = (pointer * Ratio).toPoint();
    QVERIFY(dot.adjusted(2, 2, -2, -2).contains(device)); // in the dot's middle 2 by 2
}

// A replayed line from logical x 50 to 90 at y 60: 3 logical pixels = 6 device pixels high,
// centred on the logical row, as at ratio 1 it covers rows 59 to 61.
void HighDensityTest::linesAreThreeLogicalPixelsWide()
{
    FormFixture f;
    Surface &surface = f.form->surface();
    surface.moveTo({50, 60});
    surface.lineTo({90, 60});
    const QImage &pixels = surface.pixels();
    const int x = 70 * Ratio;
    int top = -1, bottom = -1;
    for (int y = 100; y < 140; ++y)
        if (pixels.pixel(x, y) == Colours::Black) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    QCOMPARE(top, 59 * Ratio);
    QCOMPARE(bottom, 62 * Ratio - 1);
}

void HighDensityTest::textIsNotPixelDoubled_data()
{
    QTest::addColumn<QString>("label");
    QTest::newRow("Restzeit:") << QStringLiteral("Label5");
    QTest::newRow("countdown") << QStringLiteral("Label6");
    QTest::newRow("message line") << QStringLiteral("Label1");
}

// Over the logical pixels that show some text, doubled text would be one-colour 2 by 2
// blocks only; text drawn at device resolution has its edges inside the blocks.
void HighDensityTest::textIsNotPixelDoubled()
{
    QFETCH(QString, label);
    FormFixture f;
    TForm1 &form = *f.form;
    Label *item = label == QLatin1String("Label5")   ? form.Label5
                  : label == QLatin1String("Label6") ? form.Label6
                                                     : form.Label1;
    if (item == form.Label1)
        form.dispatch().run([&] { form.Label1->setCaption(QStringLiteral("Das hast Du nicht getroffen")); });
    const QImage &pixels = form.surface().pixels();
    const QRgb background = pixels.pixel(item->rect().topLeft() * Ratio);
    const auto text = [&](int x, int y) {
        for (int dy = 0; dy < Ratio; ++dy)
            for (int dx = 0; dx < Ratio; ++dx)
                if (pixels.pixel(x * Ratio + dx, y * Ratio + dy) != background)
                    return true;
        return false;
    };
    const QRect area = item->rect().adjusted(0, 0, -1, -1);
    const double share = uniformShare(pixels, area, text);
    qInfo("%s: uniform 2x2 blocks where the text is: %.1f %%", qPrintable(label), share * 100);
    QVERIFY2(share < 0.75, qPrintable(QString::number(share)));
}

// The glyph is enlarged pixel for pixel: every colour on the button is the face's, the
// frame's or one of the glyph's, none a blend, and the glyph's pixels come in 2 by 2 blocks.
void HighDensityTest::loudspeakerGlyphIsWholePixels()
{
    FormFixture f;
    const QImage button = f.form->BitBtn2->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(button.size(), Layout::Loudspeaker.size() * Ratio);
    const QImage glyph = Artwork::glyph(2);
    QSet<QRgb> glyphColours;
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x)
            if (qAlpha(glyph.pixel(x, y)) == 255)
                glyphColours.insert(glyph.pixel(x, y));
    const QSize glyphDevice = Layout::GlyphSize * Ratio;
    const QRect area(
        QPoint((button.width() - glyphDevice.width()) / 2, (button.height() - glyphDevice.height()) / 2),
        glyphDevice);
    const QRgb face = Colours::Silver;
    int glyphPixels = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = button.pixel(x, y);
            QVERIFY2(c == face || glyphColours.contains(c), qPrintable(QColor(c).name()));
            glyphPixels += c != face;
        }
    QVERIFY(glyphPixels > 400);
    // The navy wedge's tip reaches the glyph's left edge in its middle row: 2 device pixels.
    const int middle = area.top() + glyphDevice.height() / 2 - 1;
    int navy = 0;
    for (int x = area.left() - 2; x <= area.left() + 2; ++x)
        navy += button.pixel(x, middle) == qRgb(0, 0, 128);
    QVERIFY(navy >= 2);
}

// A bare surface with one picture: at ratio 1 only the 1x frame is ever decoded.
void HighDensityTest::doubleFramesAreDecodedOnlyAboveRatioOne()
{
    QWidget screen;
    Surface surface(screen, Layout::Client, Colours::WindowGrey);
    int decodes[3] = {0, 0, 0};
    surface.add<Picture>(Layout::Picture, CountingDecoder{decodes});
    surface.setDevicePixelRatio(1);
    surface.repaintAll();
    surface.repaintAll();
    QCOMPARE(decodes[1], 1);
    QCOMPARE(decodes[2], 0);
    surface.setDevicePixelRatio(2);
    QCOMPARE(decodes[2], 1);
    QCOMPARE(surface.pixels().copy(toDevice(Layout::Picture)),
             Artwork::frame(1, 2).convertToFormat(QImage::Format_RGB32));
}

// A label over the picture goes: the frame is drawn again in the label's rectangle and
// nowhere else, to the device pixel, at 1 and 2. A cross drawn over it keeps its arms
// outside; where the label reaches past the picture, the background fills in.
void HighDensityTest::pictureIsDrawnAgainOnlyWhereUncovered_data()
{
    QTest::addColumn<int>("ratio");
    QTest::addColumn<QRect>("label");
    for (int ratio : {1, 2}) {
        QTest::addRow("inside, %dx", ratio) << ratio << QRect(101, 53, 37, 29);
        QTest::addRow("over the corner, %dx", ratio) << ratio << QRect(481, 360, 21, 40);
    }
}

void HighDensityTest::pictureIsDrawnAgainOnlyWhereUncovered()
{
    QFETCH(int, ratio);
    QFETCH(QRect, label);
    QWidget screen;
    Surface surface(screen, Layout::Client, Colours::WindowGrey);
    surface.add<Picture>(Layout::Picture, [](int scale) { return Artwork::frame(1, scale); });
    Label *above =
        surface.add<Label>(label, Label::Style{Colours::Yellow, qRgb(0, 0, 0), QFont()}, QString());
    surface.setDevicePixelRatio(ratio);
    surface.repaintAll();
    // A cross through the label's middle, reaching past its edges.
    surface.setPenWidth(3);
    const QPoint middle = label.center();
    surface.moveTo(QPoint(label.left() - 10, middle.y()));
    surface.lineTo(QPoint(label.right() + 10, middle.y()));
    surface.moveTo(QPoint(middle.x(), label.top() - 10));
    surface.lineTo(QPoint(middle.x(), label.bottom() + 10));

    QImage expected = surface.pixels().copy();
    expected.setDevicePixelRatio(ratio);
    {
        QPainter painter(&expected);
        painter.setClipRect(label);
        painter.fillRect(label, QColor(Colours::WindowGrey));
        painter.drawImage(Layout::Picture.topLeft(), Artwork::frame(1, ratio));
    }
    above->hide();
    surface.paintMarked();
    QCOMPARE(surface.pixels(), expected);
}

// Between 1 and 2 the double frame is reduced smoothly: no device column of the picture is
// a copy of its neighbour all the way down, as with uneven 1- and 2-pixel columns.
void HighDensityTest::fractionalRatiosResampleSmoothly_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("1.25") << 1.25;
    QTest::newRow("1.5") << 1.5;
    QTest::newRow("1.75") << 1.75;
}

void HighDensityTest::fractionalRatiosResampleSmoothly()
{
    QFETCH(qreal, ratio);
    QWidget screen;
    Surface surface(screen, Layout::Client, Colours::WindowGrey);
    surface.add<Picture>(Layout::Picture, [](int scale) { return Artwork::frame(1, scale); });
    surface.setDevicePixelRatio(ratio);
    const QImage &pixels = surface.pixels();
    QCOMPARE(pixels.size(), (QSizeF(Layout::Client) * ratio).toSize().expandedTo(pixels.size()));
    const int right = int(Layout::Picture.width() * ratio) - 1,
              bottom = int(Layout::Picture.height() * ratio) - 1;
    // Columns through Santa (x 118 .. 396 logical) differ from their neighbours somewhere.
    int copied = 0;
    for (int x = int(130 * ratio); x < int(380 * ratio) && x < right; ++x) {
        bool same = true;
        for (int y = 0; y < bottom && same; ++y)
            same = pixels.pixel(x, y) == pixels.pixel(x + 1, y);
        copied += same;
    }
    QCOMPARE(copied, 0);
}

// Moving to a screen of another density reaches the window as a screen change; the surface
// is made anew at the window's ratio and drawn again.
void HighDensityTest::screenChangeRebuildsTheSurface()
{
    FormFixture f;
    Surface &surface = f.form->surface();
    surface.setDevicePixelRatio(1);
    QCOMPARE(surface.pixels().size(), Layout::Client);
    QEvent change(QEvent::ScreenChangeInternal);
    QCoreApplication::sendEvent(f.form.get(), &change);
    QCOMPARE(surface.devicePixelRatio(), qreal(Ratio));
    QCOMPARE(surface.pixels().copy(toDevice(Layout::Picture)),
             Artwork::frame(1, 2).convertToFormat(QImage::Format_RGB32));
    f.settle();
    const QImage screen = f.screen().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(screen.copy(toDevice(Layout::Label5)), surface.pixels().copy(toDevice(Layout::Label5)));
}

QTEST_MAIN(HighDensityTest)
#include "tst_hidpi.moc"
