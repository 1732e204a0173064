// The loudspeaker glyphs are pixel art: at any screen density they are enlarged by whole
// pixels only, with no blended colour, and at a ratio of 1 they sit where Qt puts them.
// Run at several ratios (QT_SCALE_FACTOR), one test each.

#include "assets/Artwork.h"
#include "support/FormFixture.h"
#include "ui/Colours.h"
#include "ui/Layout.h"

#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <cmath>

namespace {

QSet<QRgb> opaqueColours(const QImage &art)
{
    QSet<QRgb> colours;
    for (int y = 0; y < art.height(); ++y)
        for (int x = 0; x < art.width(); ++x)
            if (qAlpha(art.pixel(x, y)) == 255)
                colours.insert(art.pixel(x, y));
    return colours;
}

// The rectangle of the glyph's pixels on the button's face, inside its 2-pixel bevel: those
// not of the face's colour, or, with colours given, those of one of them.
QRect glyphArea(const QImage &button, qreal ratio, const QSet<QRgb> &colours = {})
{
    const int bevel = int(std::ceil(2 * ratio));
    QRect area;
    for (int y = bevel; y < button.height() - bevel; ++y)
        for (int x = bevel; x < button.width() - bevel; ++x)
            if (colours.isEmpty() ? button.pixel(x, y) != Colours::Silver
                                  : colours.contains(button.pixel(x, y)))
                area |= QRect(x, y, 1, 1);
    return area;
}

} // namespace

class GlyphTest : public QObject
{
    Q_OBJECT

private slots:
    void enlargedByWholePixels_data();
    void enlargedByWholePixels();
    void placedAsQtPlacesItAtRatioOne();
};

void GlyphTest::enlargedByWholePixels_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("loudspeaker (BitBtn1)") << 1;
    QTest::newRow("crossed out (BitBtn2)") << 2;
}

void GlyphTest::enlargedByWholePixels()
{
    QFETCH(int, number);
    FormFixture f;
    QPushButton *button = number == 1 ? f.form->BitBtn1 : f.form->BitBtn2;
    button->show();
    const qreal ratio = f.form->devicePixelRatioF();
    const QImage face = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(face.size(), (QSizeF(Layout::Loudspeaker.size()) * ratio).toSize());

    const QImage art = Artwork::glyph(number);
    const QSet<QRgb> colours = opaqueColours(art);
    const QRect area = glyphArea(face, ratio);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = face.pixel(x, y);
            QVERIFY2(c == Colours::Silver || colours.contains(c),
                     qPrintable(QStringLiteral("blended %1 at %2,%3").arg(QColor(c).name()).arg(x).arg(y)));
        }
    // Every pixel of the art is a square of whole device pixels.
    const int factor = std::max(1, int(std::floor(ratio + 1e-9)));
    QCOMPARE(area.width() % factor, 0);
    QCOMPARE(area.height() % factor, 0);
    for (int y = area.top(); y <= area.bottom(); y += factor)
        for (int x = area.left(); x <= area.right(); x += factor)
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx)
                    QCOMPARE(face.pixel(x + dx, y + dy), face.pixel(x, y));
}

// The glyph's place at a ratio of 1 is the one Qt's own style gives it.
void GlyphTest::placedAsQtPlacesItAtRatioOne()
{
    FormFixture f;
    if (f.form->devicePixelRatioF() != 1.0)
        QSKIP("only at a ratio of 1");
    QPushButton *button = f.form->BitBtn2;
    QSet<QRgb> colours = opaqueColours(Artwork::glyph(2));
    colours.remove(Colours::Silver);
    const QRect ours = glyphArea(button->grab().toImage().convertToFormat(QImage::Format_RGB32), 1, colours);
    std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    button->setStyle(windows.get());
    const QRect qts = glyphArea(button->grab().toImage().convertToFormat(QImage::Format_RGB32), 1, colours);
    button->setStyle(nullptr);
    QCOMPARE(ours, qts);
}

QTEST_MAIN(GlyphTest)
#include "tst_glyph.moc"
