// SPDX-License-Identifier: GPL-3.0-or-later
// Santa's pictures as the program decodes them: format, palettes, what is drawn where, how the
// talk and wobble frames relate to the rest frame, and the glyphs' and icon's transparency.
#include "assets/Artwork.h"

#include <QFile>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Checks the decoded frames, glyphs and window icon against measured positions, colours and sizes.
// Data tables name a frame and scale; the tests fetch the picture from Artwork and compare it with
// constants or with frame 1. Small colour predicates feed a centroid helper, from which the pupil,
// mouth and pompom finders are built, so a pose is judged by how far those points moved. The
// header test alone reads the raw resource bytes. The tests share no mutable state, but some rest
// on facts others establish: counting or comparing palette indices means something because index 0
// is the backdrop and frames 1 to 4 share a palette.
constexpr int Width = 500;
constexpr int Height = 375;
// The green lies on the palette grid that onGrid checks: step 16 gives 16 * 255 / 31 = 131 in
// whole numbers.
constexpr QRgb Backdrop = 0xff008300; // (0, 131, 0)
// Only this rectangle (inclusive) may differ between the rest frame and the talk frames.
constexpr QRect MouthRect(QPoint(264, 226), QPoint(326, 252));
// The corners are inclusive, so right() and bottom() are the last columns and rows drawn, 396 and
// 361.
constexpr QRect FigureBounds(QPoint(118, 5), QPoint(396, 361));
constexpr int BoundsTolerance = 3;
constexpr int PoseTolerance = 4;

// The channel values of the 32-level grid every palette colour lies on.
bool onGrid(int channel)
{
    // Integer division cuts the fraction off, giving 0, 8, 16, 24, 32, 41 and so on up to 255. A
    // palette rounded to nearest would fail: step 3 is 24 here, not 25.
    for (int v = 0; v < 32; ++v)
        if (channel == v * 255 / 31)
            return true;
    return false;
}

// The blue limit is a little higher than the others, so a dark colour with a slight blue cast
// still counts.
bool isDark(QRgb c)
{
    return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 70;
}
// The open mouth is black, darker than any shadow on lips or fur.
bool isBlack(QRgb c)
{
    return qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) < 40;
}
bool isWhite(QRgb c)
{
    return qRed(c) > 180 && qGreen(c) > 180 && qBlue(c) > 180;
}
// The lower limits on green and blue keep saturated reds out, and the lead of red over green keeps
// whites and greys out.
bool isPink(QRgb c)
{
    return qRed(c) > 150 && qRed(c) - qGreen(c) > 50 && qBlue(c) > 60 && qGreen(c) > 40;
}
// Red must lead both other channels. Unlike isPink there is no lower limit on green or blue, so a
// deep red passes here.
bool isRosy(QRgb c)
{
    return qRed(c) > 170 && qRed(c) - qGreen(c) > 60 && qRed(c) - qBlue(c) > 60;
}

// Converts the palette indices to colours with alpha 255, so that pixel values can be compared
// directly with opaque constants such as Backdrop.
QImage rgb(int number)
{
    return Artwork::frame(number).convertToFormat(QImage::Format_RGB32);
}

// Averages the coordinates of the matching pixels, edges of the area included; the area must lie
// inside the image. With no match it avoids dividing by zero and returns a point far off the
// picture, so a feature found in the rest frame but missing from a pose shows up as a move of over
// a thousand pixels.
QPointF centroid(const QImage &image, const QRect &area, bool (*wanted)(QRgb))
{
    double x = 0, y = 0;
    int n = 0;
    for (int py = area.top(); py <= area.bottom(); ++py)
        for (int px = area.left(); px <= area.right(); ++px)
            if (wanted(image.pixel(px, py))) {
                x += px;
                y += py;
                ++n;
            }
    return n ? QPointF(x / n, y / n) : QPointF(-1000, -1000);
}

// The two pupils: dark pixels in the eyes' band, split where the gap between them is widest.
std::pair<QPointF, QPointF> pupils(const QImage &image)
{
    const QRect band(QPoint(150, 135), QPoint(450, 185));
    // Holds, in ascending order, each column with at least one dark pixel; the break below enters
    // a column once however many dark pixels it has.
    QList<int> columns;
    for (int x = band.left(); x <= band.right(); ++x)
        for (int y = band.top(); y <= band.bottom(); ++y)
            if (isDark(image.pixel(x, y))) {
                columns.append(x);
                break;
            }
    // With fewer than two columns there is no gap to split at, so both points come back as (0, 0).
    if (columns.size() < 2)
        return {};
    int split = columns.first();
    int widest = 0;
    // Columns 262, 263, 264, 333, 334 have gaps of 1, 1, 69, 1, so split becomes 333: the left
    // pupil is sought in 150 to 332, the right one in 333 to 450. On equal gaps the leftmost wins.
    // Since the columns rise, split lies right of the first one and both halves hold dark pixels.
    for (int i = 1; i < columns.size(); ++i)
        if (columns[i] - columns[i - 1] > widest) {
            widest = columns[i] - columns[i - 1];
            split = columns[i];
        }
    return {centroid(image, QRect(band.topLeft(), QPoint(split - 1, band.bottom())), isDark),
            centroid(image, QRect(QPoint(split, band.top()), band.bottomRight()), isDark)};
}

// Takes the midpoint of the two centroids rather than one centroid over all dark pixels, so a
// pupil with more dark pixels does not pull the result to its side.
double eyesX(const QImage &image)
{
    const auto [left, right] = pupils(image);
    return (left.x() + right.x()) / 2;
}

// The closed lips sit in a band under the moustache.
double mouthX(const QImage &image)
{
    // The band is wide enough for the wobble frames: from about 294 at rest the lips are expected
    // to move between 45 pixels left and 33 right.
    return centroid(image, QRect(QPoint(150, 220), QPoint(450, 256)), isPink).x();
}

// The beard's point: the middle of the lowest three rows Santa reaches.
QPointF beardTip(const QImage &image)
{
    // Rows are scanned downwards, so the last assignment leaves the bottommost row that holds
    // anything but backdrop.
    int lowest = -1;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            if (image.pixel(x, y) != Backdrop)
                lowest = y;
    // Averaging x over three rows steadies the result against a stray pixel in the last row. The y
    // returned is the last row itself, not an average.
    double sum = 0;
    int n = 0;
    for (int y = lowest - 2; y <= lowest; ++y)
        for (int x = 0; x < Width; ++x)
            if (image.pixel(x, y) != Backdrop) {
                sum += x;
                ++n;
            }
    return {sum / n, double(lowest)};
}

// The pompom hangs left of the head, clear of the beard.
QPointF pompom(const QImage &image)
{
    // The right limit of 194 leaves room for Image6, whose pompom is expected 43 pixels right of
    // its rest place near x 128, at about 171.
    return centroid(image, QRect(QPoint(0, 150), QPoint(194, 270)), isWhite);
}

// Returns the file as stored, before any decoding. A resource that does not open gives an empty
// array, which the size check in bmpHeader turns into a failure.
QByteArray rawFile(int number, int scale)
{
    QFile file(scale == 1 ? QStringLiteral(":/artwork/image%1.bmp").arg(number)
                          : QStringLiteral(":/artwork/image%1@2x.bmp").arg(number));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The caller must make sure that offset + 4 bytes exist; bmpHeader does so by checking the size
// before its first read.
quint32 le32(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}
quint16 le16(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

// The entries are opaque and are compared whole, so a pixel with alpha 0 matches none of them.
constexpr QRgb WindowsColours[] = {
    0xff000000, 0xff800000, 0xff008000, 0xff808000, 0xff000080, 0xff800080, 0xff008080, 0xffc0c0c0,
    0xff808080, 0xffff0000, 0xff00ff00, 0xffffff00, 0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff,
};

bool isWindowsColour(QRgb c)
{
    return std::find(std::begin(WindowsColours), std::end(WindowsColours), c) != std::end(WindowsColours);
}

// These four are entries of WindowsColours. Silver and Maroon are the transparent colours of the
// first and second glyph.
constexpr QRgb Silver = 0xffc0c0c0;
constexpr QRgb Maroon = 0xff800000;
constexpr QRgb Navy = 0xff000080;
constexpr QRgb Black = 0xff000000;

} // namespace

// Qt Test finds the tests through the private slots: a slot ending in _data fills a table, and its
// namesake without the suffix runs once per row. QFETCH looks columns up by name and type, so both
// must match the addColumn calls.
class TestArtwork : public QObject
{
    Q_OBJECT

private slots:
    void frameFormat_data();
    void frameFormat();
    void bmpHeader_data();
    void bmpHeader();
    void sharedPalettes_data();
    void sharedPalettes();
    void greenShare_data();
    void greenShare();
    void figureBounds_data();
    void figureBounds();
    void talkFramesChangeOnlyTheMouth_data();
    void talkFramesChangeOnlyTheMouth();
    void mouthOpening_data();
    void mouthOpening();
    void features_data();
    void features();
    void wobblePoses_data();
    void wobblePoses();
    void outOfRangeFramesAreNull();
    void glyphTables_data();
    void glyphTables();
    void glyphTransparency_data();
    void glyphTransparency();
    void loudspeakerShape();
    void icon();
    void pixelArtIconEnlargesInItsOwnColours_data();
    void pixelArtIconEnlargesInItsOwnColours();
};

// Every frame at both sizes.
void TestArtwork::frameFormat_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("scale");
    for (int scale : {1, 2})
        for (int n = 1; n <= Artwork::FrameCount; ++n)
            QTest::addRow("Image%d at %dx", n, scale) << n << scale;
}

void TestArtwork::frameFormat()
{
    QFETCH(int, number);
    QFETCH(int, scale);
    const QImage image = Artwork::frame(number, scale);
    QCOMPARE(image.size(), QSize(Width, Height) * scale);
    // One byte per pixel is what lets greenShare count raw bytes in the scan lines and
    // figureBounds ask for pixel indices.
    QCOMPARE(image.format(), QImage::Format_Indexed8);
    const QList<QRgb> palette = image.colorTable();
    QCOMPARE(palette.size(), 256);
    QCOMPARE(palette[0], Backdrop);
    for (QRgb c : palette)
        QVERIFY2(onGrid(qRed(c)) && onGrid(qGreen(c)) && onGrid(qBlue(c)), qPrintable(QColor(c).name()));
    // The backdrop is index 0 only, so green pixels are exactly the index-0 pixels.
    QCOMPARE(palette.count(Backdrop), 1);
}

void TestArtwork::bmpHeader_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("compression"); // 0 BI_RGB, 1 BI_RLE8
    for (int scale : {1, 2}) {
        QTest::addRow("Image1 at %dx", scale) << 1 << scale << 1;
        // The talk frames are stored uncompressed at both sizes, while the rest frame and the
        // wobble frames are run-length coded.
        QTest::addRow("Image2 at %dx", scale) << 2 << scale << 0;
        QTest::addRow("Image3 at %dx", scale) << 3 << scale << 0;
        QTest::addRow("Image4 at %dx", scale) << 4 << scale << 0;
        for (int n = 5; n <= 8; ++n)
            QTest::addRow("Image%d at %dx", n, scale) << n << scale << 1;
    }
}

void TestArtwork::bmpHeader()
{
    QFETCH(int, number);
    QFETCH(int, scale);
    QFETCH(int, compression);
    const int width = Width * scale, height = Height * scale;
    const QByteArray bytes = rawFile(number, scale);
    // 54 bytes are the 14-byte file header plus the 40-byte info header, and 1024 are 256 palette
    // entries of 4 bytes. This must come first, because the reads below use fixed offsets and a
    // failed check leaves the function.
    QVERIFY(bytes.size() > 54 + 1024);
    QCOMPARE(bytes.left(2), QByteArray("BM"));
    QCOMPARE(le32(bytes, 2), quint32(bytes.size()));
    QCOMPARE(le32(bytes, 10), quint32(54 + 1024));
    QCOMPARE(le32(bytes, 14), quint32(40));
    // Width and height are signed in the format, hence the casts.
    QCOMPARE(qint32(le32(bytes, 18)), width);
    QCOMPARE(qint32(le32(bytes, 22)), height); // positive: bottom-up
    QCOMPARE(le16(bytes, 28), quint16(8));
    QCOMPARE(le32(bytes, 30), quint32(compression));
    QCOMPARE(le32(bytes, 34), quint32(bytes.size() - 54 - 1024));
    // BMP rows are padded to 4 bytes, but widths of 500 and 1000 need no padding. At 1x the file
    // is thus 54 + 1024 + 187500 = 188578 bytes.
    if (compression == 0)
        QCOMPARE(bytes.size(), 54 + 1024 + width * height);
    else // run-length coding pays off on the wide green areas
        QVERIFY(bytes.size() < width * height / 2);
}

void TestArtwork::sharedPalettes_data()
{
    QTest::addColumn<int>("scale");
    QTest::newRow("1x") << 1;
    QTest::newRow("2x") << 2;
}

void TestArtwork::sharedPalettes()
{
    QFETCH(int, scale);
    QList<QList<QRgb>> palettes;
    for (int n = 1; n <= Artwork::FrameCount; ++n)
        palettes.append(Artwork::frame(n, scale).colorTable());
    // The common palette is what allows talkFramesChangeOnlyTheMouth to compare indices instead of
    // colours.
    for (int n = 2; n <= 4; ++n)
        QCOMPARE(palettes[n - 1], palettes[0]);
    // Each wobble frame has a palette of its own. Whole tables are compared, so the same colours
    // in another order also count as different.
    for (int n = 5; n <= 8; ++n)
        for (int other = 1; other <= 8; ++other)
            if (other != n)
                QVERIFY2(palettes[n - 1] != palettes[other - 1],
                         qPrintable(QStringLiteral("Image%1 vs Image%2").arg(n).arg(other)));
}

void TestArtwork::greenShare_data()
{
    frameFormat_data();
}

void TestArtwork::greenShare()
{
    QFETCH(int, number);
    const QImage image = Artwork::frame(number);
    qint64 green = 0;
    for (int y = 0; y < Height; ++y) {
        const uchar *row = image.constScanLine(y);
        // Counts the pixels of index 0, which frameFormat shows to be the backdrop's one palette
        // entry. Stopping at Width keeps any bytes after the row's pixels out of the count.
        green += std::count(row, row + Width, uchar(0));
    }
    const double share = double(green) / (Width * Height);
    qInfo("Image%d green share %.1f %%", number, share * 100);
    // Of the 187500 pixels, between 112500 and 142500 must be backdrop.
    QVERIFY2(share >= 0.60 && share <= 0.76, qPrintable(QString::number(share)));
}

void TestArtwork::figureBounds_data()
{
    QTest::addColumn<int>("number");
    for (int n = 1; n <= 4; ++n)
        QTest::addRow("Image%d", n) << n;
}

void TestArtwork::figureBounds()
{
    QFETCH(int, number);
    const QImage image = Artwork::frame(number);
    // Starts as a null rectangle, and uniting that with a 1 by 1 rectangle gives the latter, so
    // the first figure pixel sets the bounds and later ones stretch them.
    QRect bounds;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            if (image.pixelIndex(x, y) != 0)
                bounds |= QRect(x, y, 1, 1);
    // Each edge is judged on its own: the left one, for example, may lie anywhere from 115 to 121.
    QVERIFY2(std::abs(bounds.left() - FigureBounds.left()) <= BoundsTolerance &&
                 std::abs(bounds.top() - FigureBounds.top()) <= BoundsTolerance &&
                 std::abs(bounds.right() - FigureBounds.right()) <= BoundsTolerance &&
                 std::abs(bounds.bottom() - FigureBounds.bottom()) <= BoundsTolerance,
             qPrintable(QStringLiteral("(%1,%2)-(%3,%4)")
                            .arg(bounds.left())
                            .arg(bounds.top())
                            .arg(bounds.right())
                            .arg(bounds.bottom())));
}

// At 2x the mouth rectangle is doubled: each of its pixels is 2 by 2.
void TestArtwork::talkFramesChangeOnlyTheMouth_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("scale");
    for (int scale : {1, 2})
        for (int n = 2; n <= 4; ++n)
            QTest::addRow("Image%d at %dx", n, scale) << n << scale;
}

void TestArtwork::talkFramesChangeOnlyTheMouth()
{
    QFETCH(int, number);
    QFETCH(int, scale);
    const QImage rest = Artwork::frame(1, scale);
    const QImage talk = Artwork::frame(number, scale);
    // Scales corner and size rather than both corners. At 2x the columns run from 528 to 653;
    // doubling the inclusive right edge 326 would give 652 and leave out half of the last mouth
    // pixel.
    const QRect mouth(MouthRect.topLeft() * scale, MouthRect.size() * scale);
    int changedInside = 0;
    for (int y = 0; y < Height * scale; ++y)
        for (int x = 0; x < Width * scale; ++x) {
            const bool same = rest.pixelIndex(x, y) == talk.pixelIndex(x, y);
            if (mouth.contains(x, y))
                changedInside += !same;
            else if (!same)
                QFAIL(qPrintable(QStringLiteral("differs at (%1, %2)").arg(x).arg(y)));
        }
    // A talk frame that merely repeats the rest frame would pass the loop above, so a minimum of
    // changed pixels is required as well.
    QVERIFY(changedInside > 50);
}

void TestArtwork::mouthOpening_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QSize>("opening"); // of the black inside the mouth rectangle
    // A null rectangle has width and height 0, so a mouth without black matches exactly; the
    // tolerances below still allow a few specks within 3 by 2 pixels.
    QTest::addRow("Image1 closed") << 1 << QSize(0, 0);
    QTest::addRow("Image2 slit") << 2 << QSize(59, 5);
    QTest::addRow("Image3 open") << 3 << QSize(63, 11);
    QTest::addRow("Image4 round") << 4 << QSize(55, 13);
}

void TestArtwork::mouthOpening()
{
    QFETCH(int, number);
    QFETCH(QSize, opening);
    const QImage image = rgb(number);
    QRect black;
    int area = 0;
    for (int y = MouthRect.top(); y <= MouthRect.bottom(); ++y)
        for (int x = MouthRect.left(); x <= MouthRect.right(); ++x)
            if (isBlack(image.pixel(x, y))) {
                black |= QRect(x, y, 1, 1);
                ++area;
            }
    QVERIFY2(std::abs(black.width() - opening.width()) <= 3 &&
                 std::abs(black.height() - opening.height()) <= 2,
             qPrintable(QStringLiteral("%1 x %2").arg(black.width()).arg(black.height())));

    // Each talk frame opens wider than the one before.
    if (number > 1) {
        // Compares the number of black pixels, not the width: Image4's opening is narrower than
        // Image3's, 55 against 63, yet must hold more black. Image2 is compared with the closed
        // mouth of frame 1.
        const QImage before = rgb(number - 1);
        int areaBefore = 0;
        for (int y = MouthRect.top(); y <= MouthRect.bottom(); ++y)
            for (int x = MouthRect.left(); x <= MouthRect.right(); ++x)
                areaBefore += isBlack(before.pixel(x, y));
        QVERIFY2(area > areaBefore, qPrintable(QStringLiteral("%1 <= %2").arg(area).arg(areaBefore)));
    }
}

// Each value selects one of the colour predicates above; it passes through the test table as an
// int and is cast back in features.
enum class Look { Dark, Rosy, Pink, White };

void TestArtwork::features_data()
{
    // Positions are pixels of the rest frame at 1x. Each must lie at least 2 pixels from the
    // border, since features looks that far around it.
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("look");
    QTest::addRow("left pupil") << QPoint(264, 157) << int(Look::Dark);
    QTest::addRow("right pupil") << QPoint(335, 162) << int(Look::Dark);
    QTest::addRow("nose") << QPoint(300, 185) << int(Look::Rosy);
    QTest::addRow("lips") << QPoint(294, 236) << int(Look::Pink);
    QTest::addRow("beard tip") << QPoint(288, 354) << int(Look::White);
    QTest::addRow("pompom") << QPoint(128, 212) << int(Look::White);
    QTest::addRow("brim") << QPoint(300, 120) << int(Look::White);
    QTest::addRow("cap") << QPoint(290, 60) << int(Look::Rosy);
}

void TestArtwork::features()
{
    QFETCH(QPoint, point);
    QFETCH(int, look);
    const QImage image = rgb(1);
    // Most of the 5 x 5 pixels around the point must look right; dithering may stray.
    int matches = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QRgb c = image.pixel(point + QPoint(dx, dy));
            switch (Look(look)) {
            case Look::Dark:
                matches += isDark(c);
                break;
            case Look::Rosy:
                matches += isRosy(c);
                break;
            case Look::Pink:
                matches += isPink(c);
                break;
            case Look::White:
                matches += isWhite(c);
                break;
            }
        }
    // 18 of the 25 pixels must match, so up to 7 may stray.
    QVERIFY2(matches >= 18, qPrintable(QString::number(matches)));
}

void TestArtwork::wobblePoses_data()
{
    // Offsets from the rest frame in pixels; positive is to the right and down.
    QTest::addColumn<int>("number");
    QTest::addColumn<double>("eyes");
    QTest::addColumn<double>("mouth");
    QTest::addColumn<double>("beard");
    QTest::addColumn<QPointF>("pompom");
    // Eyes, mouth and beard tip shift one way while the pompom swings the other. Image8 is the one
    // pose whose pompom is also expected to drop, by 12 pixels.
    QTest::addRow("Image5 a little left") << 5 << -15.0 << -22.0 << -12.0 << QPointF(21, 0);
    QTest::addRow("Image6 further left") << 6 << -30.0 << -45.0 << -26.0 << QPointF(43, 0);
    QTest::addRow("Image7 a little right") << 7 << 10.0 << 16.0 << 11.0 << QPointF(-17, 0);
    QTest::addRow("Image8 further right") << 8 << 20.0 << 33.0 << 17.0 << QPointF(-33, 12);
}

void TestArtwork::wobblePoses()
{
    QFETCH(int, number);
    QFETCH(double, eyes);
    QFETCH(double, mouth);
    QFETCH(double, beard);
    QFETCH(QPointF, pompom);
    const QImage rest = rgb(1);
    const QImage pose = rgb(number);
    // Both pictures are measured by the same helper, so a constant bias in how it places a feature
    // cancels in the difference.
    const double eyesMoved = eyesX(pose) - eyesX(rest);
    const double mouthMoved = mouthX(pose) - mouthX(rest);
    const double beardMoved = beardTip(pose).x() - beardTip(rest).x();
    // The fetched column hides the helper of the same name, so the helper is called through the
    // global scope.
    const QPointF pompomMoved = ::pompom(pose) - ::pompom(rest);
    qInfo("Image%d: eyes %+.1f, mouth %+.1f, beard tip %+.1f, pompom %+.1f,%+.1f", number, eyesMoved,
          mouthMoved, beardMoved, pompomMoved.x(), pompomMoved.y());
    // With a tolerance of 4, Image5's eyes may have moved between 19 and 11 pixels to the left.
    QVERIFY(std::abs(eyesMoved - eyes) <= PoseTolerance);
    QVERIFY(std::abs(mouthMoved - mouth) <= PoseTolerance);
    QVERIFY(std::abs(beardMoved - beard) <= PoseTolerance);
    QVERIFY(std::abs(pompomMoved.x() - pompom.x()) <= PoseTolerance);
    QVERIFY(std::abs(pompomMoved.y() - pompom.y()) <= PoseTolerance);
    // The beard still ends where the rest frame's does: the head turns, it does not nod.
    QVERIFY(std::abs(beardTip(pose).y() - beardTip(rest).y()) <= 2);
}

// Frames and glyphs are numbered from 1, so 0 and one past the last are the nearest wrong numbers;
// scale 3 is likewise just past the two sizes there are. Each must give a null image rather than
// some neighbouring picture.
void TestArtwork::outOfRangeFramesAreNull()
{
    QVERIFY(Artwork::frame(0).isNull());
    QVERIFY(Artwork::frame(Artwork::FrameCount + 1).isNull());
    QVERIFY(Artwork::frame(1, 3).isNull());
    QVERIFY(Artwork::glyph(0).isNull());
    QVERIFY(Artwork::glyph(3).isNull());
}

void TestArtwork::glyphTables_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<uint>("transparent");
    QTest::addRow("BitBtn1") << 1 << uint(Silver);
    QTest::addRow("BitBtn2") << 2 << uint(Maroon);
}

void TestArtwork::glyphTables()
{
    QFETCH(int, number);
    QFETCH(uint, transparent);
    const QImage table = Artwork::glyphTable(number);
    QCOMPARE(table.size(), QSize(Artwork::GlyphSize, Artwork::GlyphSize));
    for (int y = 0; y < table.height(); ++y)
        for (int x = 0; x < table.width(); ++x)
            QVERIFY(isWindowsColour(table.pixel(x, y)));
    // The transparent colour is the one found in the bottom-left pixel of the table.
    QCOMPARE(table.pixel(0, table.height() - 1), QRgb(transparent));

    // Exactly the pixels of the transparent colour vanish; the rest keep their colour.
    const QImage glyph = Artwork::glyph(number);
    QCOMPARE(glyph.size(), table.size());
    QVERIFY(glyph.hasAlphaChannel());
    for (int y = 0; y < table.height(); ++y)
        for (int x = 0; x < table.width(); ++x) {
            // In the other branch the whole value is compared, alpha included. The table's colours
            // are opaque, so the pixels that stay must be fully opaque too.
            if (table.pixel(x, y) == transparent)
                QCOMPARE(qAlpha(glyph.pixel(x, y)), 0);
            else
                QCOMPARE(glyph.pixel(x, y), table.pixel(x, y));
        }
}

void TestArtwork::glyphTransparency_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("shows");
    QTest::addRow("BitBtn1 background") << 1 << QPoint(0, 0) << false;
    QTest::addRow("BitBtn1 wedge tip") << 1 << QPoint(0, 12) << true;
    QTest::addRow("BitBtn1 centre") << 1 << QPoint(16, 12) << true;
    // Here maroon vanishes instead of silver, so silver areas of this glyph stay visible, while
    // the edging and the corner disappear because they are maroon.
    QTest::addRow("BitBtn2 background") << 2 << QPoint(12, 1) << true;
    QTest::addRow("BitBtn2 cross") << 2 << QPoint(0, 0) << true;
    QTest::addRow("BitBtn2 edging") << 2 << QPoint(1, 0) << false;
    QTest::addRow("BitBtn2 corner") << 2 << QPoint(0, 24) << false;
}

void TestArtwork::glyphTransparency()
{
    QFETCH(int, number);
    QFETCH(QPoint, point);
    QFETCH(bool, shows);
    // For a pixel that should not show, any alpha below 255 passes here; glyphTables is the test
    // that demands exactly 0.
    QCOMPARE(qAlpha(Artwork::glyph(number).pixel(point)) == 255, shows);
}

void TestArtwork::loudspeakerShape()
{
    const QImage speaker = Artwork::glyphTable(1);
    const QImage crossed = Artwork::glyphTable(2);
    const int last = Artwork::GlyphSize - 1;
    for (int y = 0; y <= last; ++y)
        for (int x = 0; x <= last; ++x) {
            // Mirror-symmetric top to bottom.
            QCOMPARE(speaker.pixel(x, y), speaker.pixel(x, last - y));
            // The crossed-out glyph is the loudspeaker wherever the cross is not.
            const QRgb c = crossed.pixel(x, y);
            // Black and maroon pixels are skipped as part of the cross and its edging, so a
            // loudspeaker pixel of either colour is not compared here.
            if (c != Black && c != Maroon)
                QCOMPARE(c, speaker.pixel(x, y));
        }
    QCOMPARE(speaker.pixel(0, last / 2), Navy);
    // Both diagonals of the cross are black lines.
    for (int i = 0; i <= last; ++i)
        QCOMPARE(crossed.pixel(i, i), Black);
}

void TestArtwork::icon()
{
    const QIcon icon = Artwork::icon();
    QVERIFY(!icon.isNull());
    QVERIFY(icon.availableSizes().contains(QSize(Artwork::IconSize, Artwork::IconSize)));
    const QImage image = Artwork::iconImage();
    QCOMPARE(image.size(), QSize(Artwork::IconSize, Artwork::IconSize));
    QList<QPoint> transparent;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // A half-transparent pixel falls into the other branch and fails there: the icon has
            // pixels that are either fully clear or fully opaque.
            if (qAlpha(c) == 0)
                transparent.append({x, y});
            else
                QVERIFY(qAlpha(c) == 255 && isWindowsColour(c));
        }
    QCOMPARE(transparent.size(), 2);
    for (const QPoint &p : transparent)
        QCOMPARE(p.x(), 0);
}

// Asked for a device size, the window's icon is the art itself at its size and above it the
// art enlarged as pixel art: each device pixel takes a colour of the art pixel under it or of
// one of that pixel's neighbours, and none other; at 2 and 3 its staircases become slopes
// rather than blocks.
void TestArtwork::pixelArtIconEnlargesInItsOwnColours_data()
{
    // The fractional ratios matter because art pixels then cover uneven numbers of device pixels.
    QTest::addColumn<qreal>("ratio");
    for (const qreal ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0})
        QTest::newRow(qPrintable(QString::number(ratio))) << ratio;
}

void TestArtwork::pixelArtIconEnlargesInItsOwnColours()
{
    QFETCH(qreal, ratio);
    const QImage art = Artwork::iconImage();
    const QSize logical = art.size();
    const QPixmap pixmap = Artwork::icon().pixmap(logical, ratio);
    // Brings the pixmap to plain, not premultiplied, ARGB so that its pixels compare directly with
    // the art's.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), (QSizeF(logical) * ratio).toSize());
    if (ratio == 1.0) {
        QCOMPARE(image, art);
        return;
    }
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Maps the centre of the device pixel to the art pixel beneath it, in whole numbers to
            // avoid rounding error. With 32 art pixels over 48 device pixels, x = 0, 1, 2 give 32
            // / 96 = 0, 96 / 96 = 1 and 160 / 96 = 1. The result stays below the art's width.
            const int artX = (2 * x + 1) * art.width() / (2 * image.width());
            const int artY = (2 * y + 1) * art.height() / (2 * image.height());
            bool near = false;
            // Tries the art pixel and its eight neighbours and stops at the first match. The
            // contains check comes before the read because neighbours of border pixels can lie
            // outside the art.
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = art.rect().contains(artX + dx, artY + dy) &&
                           art.pixel(artX + dx, artY + dy) == image.pixel(x, y);
            if (!near)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is none of the art's there").arg(x).arg(y)));
        }
    // Holds for 2 and 3, as 1 has already returned. The fast transformation just repeats pixels as
    // blocks, so a result equal to it would mean that no slopes were drawn.
    if (int(ratio) == ratio)
        QVERIFY(image != art.scaled(art.size() * int(ratio), Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

// QPixmap and QIcon need a GUI application object, which this main creates before the tests run.
QTEST_MAIN(TestArtwork)
#include "tst_artwork.moc"
