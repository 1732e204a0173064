// SPDX-License-Identifier: GPL-3.0-or-later
// The loudspeaker glyphs at any screen density: at a ratio of 1 the art itself, where Qt puts
// it; above, drawn anew over the same area, in the art's colours only, with sharp edges and
// no whole-pixel blocks. Run at several ratios (QT_SCALE_FACTOR), one test each.

#include "assets/Artwork.h"
#include "assets/Colours.h"
#include "support/FormFixture.h"
#include "ui/Layout.h"

#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <cmath>
#include <utility>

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
    const int bevel = int(std::ceil(2 * ratio)); // none where ratio is 0: the art alone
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
    void sharpOverTheArtsArea_data();
    void sharpOverTheArtsArea();
    void placedAsQtPlacesItAtRatioOne();
};

void GlyphTest::sharpOverTheArtsArea_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("loudspeaker (BitBtn1)") << 1;
    QTest::newRow("crossed out (BitBtn2)") << 2;
}

void GlyphTest::sharpOverTheArtsArea()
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

    // The art's own area on the button, at a ratio of 1: centred, as Qt centres an icon.
    const QPoint artAt((Layout::Loudspeaker.width() - Artwork::GlyphSize) / 2,
                       (Layout::Loudspeaker.height() - Artwork::GlyphSize) / 2);
    QImage onFace(art.size(), QImage::Format_RGB32);
    onFace.fill(Colours::Silver);
    QPainter(&onFace).drawImage(0, 0, art);
    const QRect artArea = glyphArea(onFace, 0).translated(artAt);
    const QRectF expected(QPointF(artArea.topLeft()) * ratio, QSizeF(artArea.size()) * ratio);
    const QRectF covered(area);
    for (const auto &[edge, want] : {std::pair{covered.left(), expected.left()},
                                     {covered.top(), expected.top()},
                                     {covered.right() + 1, expected.right()},
                                     {covered.bottom() + 1, expected.bottom()}})
        QVERIFY2(std::abs(edge - want) <= 1.0, qPrintable(QStringLiteral("covers %1,%2 %3x%4 of %5,%6 %7x%8")
                                                              .arg(area.x())
                                                              .arg(area.y())
                                                              .arg(area.width())
                                                              .arg(area.height())
                                                              .arg(expected.x())
                                                              .arg(expected.y())
                                                              .arg(expected.width())
                                                              .arg(expected.height())));

    if (ratio == 1.0) {
        QCOMPARE(face.copy(QRect(artAt, art.size())), onFace);
        return;
    }
    // At a whole ratio, not the art's pixels blown up into blocks: its edges step at device
    // pixels.
    const int whole = int(ratio);
    if (whole == ratio) {
        const QImage blocks =
            onFace.scaled(onFace.size() * whole, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const QPoint blocksAt = area.topLeft() - artArea.topLeft() * whole + artAt * whole;
        QVERIFY(face.copy(QRect(blocksAt, blocks.size())) != blocks);
    }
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
