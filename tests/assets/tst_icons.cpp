// SPDX-License-Identifier: GPL-3.0-or-later
// The rendered icons the build installs (packaging/icons, made by tools/santa_render). At 64,
// 128 and 256 pixels: Santa's whole head centred on a transparent square with a margin, its
// edges anti-aliased in his own colours, and all three the same picture. Software centres
// show these sizes, so a clipped bobble or a green or black seam would be seen first here.
// At 16 to 48, the sizes of menus and panels, the same Santa fitted to the pixel grid: his
// face reads, and his outline is crisp. Every menu icon is the rendered one of its size, and
// the Windows icon file the build writes beside them holds the same pictures.

#include <QImage>
#include <QImageReader>
#include <QTest>

#include <algorithm>
#include <cstdlib>

namespace {

QImage icon(int size)
{
    return QImage(QStringLiteral(ICON_FOLDER "/santa-%1.png").arg(size))
        .convertToFormat(QImage::Format_ARGB32);
}

// The smallest rectangle holding every pixel that is not fully transparent.
QRect visibleBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

bool isPartial(QRgb c)
{
    return qAlpha(c) > 0 && qAlpha(c) < 255;
}

// The colours of Santa's features, loosely, on opaque pixels: the cap's and the nose's red,
// the fur's white, and the eyes' dark.
bool isRed(QRgb c)
{
    return qAlpha(c) == 255 && qRed(c) > 150 && qRed(c) > 2 * qGreen(c) && qRed(c) > 2 * qBlue(c);
}

bool isWhite(QRgb c)
{
    return qAlpha(c) == 255 && std::min({qRed(c), qGreen(c), qBlue(c)}) > 190;
}

bool isDark(QRgb c)
{
    return qAlpha(c) == 255 && std::max({qRed(c), qGreen(c), qBlue(c)}) < 100;
}

// How many pixels of rows first..last (exclusive) satisfy test.
int count(const QImage &image, int first, int last, bool (*test)(QRgb))
{
    int n = 0;
    for (int y = first; y < last; ++y)
        for (int x = 0; x < image.width(); ++x)
            n += test(image.pixel(x, y));
    return n;
}

} // namespace

class IconTest : public QObject
{
    Q_OBJECT

private slots:
    void framed_data();
    void framed();
    void edgesInSantasColours_data();
    void edgesInSantasColours();
    void sizesAgree_data();
    void sizesAgree();
    void smallFaceReads_data();
    void smallFaceReads();
    void menuIconsRendered_data();
    void menuIconsRendered();
    void windowsIcon_data();
    void windowsIcon();
};

void IconTest::framed_data()
{
    QTest::addColumn<int>("size");
    for (const int size : {64, 128, 256})
        QTest::addRow("%d", size) << size;
}

// The head, bobble and beard included, fills the square nearly to its top and bottom and sits
// in its middle, and nothing touches the border.
void IconTest::framed()
{
    QFETCH(int, size);
    const QImage image = icon(size);
    QCOMPARE(image.size(), QSize(size, size));
    const QRect bounds = visibleBounds(image);
    const int left = bounds.left(), right = size - 1 - bounds.right();
    const int top = bounds.top(), bottom = size - 1 - bounds.bottom();
    QVERIFY2(std::min({left, right, top, bottom}) >= size / 32,
             qPrintable(QStringLiteral("margins %1 %2 %3 %4").arg(left).arg(right).arg(top).arg(bottom)));
    QVERIFY(std::abs(left - right) <= 1);
    QVERIFY(std::abs(top - bottom) <= 1);
    QVERIFY(bounds.height() >= size * 9 / 10);
    // The face in the middle is solid.
    for (int y = size * 7 / 16; y < size * 9 / 16; ++y)
        for (int x = size * 7 / 16; x < size * 9 / 16; ++x)
            QCOMPARE(qAlpha(image.pixel(x, y)), 255);
}

void IconTest::edgesInSantasColours_data()
{
    framed_data();
}

// The outline is anti-aliased, and the half-covered pixels there show Santa's own colours: no
// trace of the frames' green backdrop, and no black from colours left premultiplied.
void IconTest::edgesInSantasColours()
{
    QFETCH(int, size);
    const QImage image = icon(size);
    int partial = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const QRgb c = image.pixel(x, y);
            if (!isPartial(c))
                continue;
            ++partial;
            const QString where = QStringLiteral("at %1, %2").arg(x).arg(y);
            QVERIFY2(qGreen(c) <= std::max(qRed(c), qBlue(c)), qPrintable(where));
            QVERIFY2(std::max({qRed(c), qGreen(c), qBlue(c)}) >= 64, qPrintable(where));
        }
    // At least two pixels per row along the outline.
    QVERIFY(partial >= 2 * size);
}

void IconTest::sizesAgree_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("128 to 64") << 64;
    QTest::newRow("256 to 128") << 128;
}

// Each size is the next larger one halved, as they are reduced from one rendering: averaged
// over 2 x 2 pixels with colour weighted by alpha, the larger matches the smaller up to the
// rounding of both to whole channel values.
void IconTest::sizesAgree()
{
    QFETCH(int, size);
    const QImage small = icon(size);
    const QImage large = icon(size * 2);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double alpha = 0, r = 0, g = 0, b = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const QRgb c = large.pixel(2 * x + dx, 2 * y + dy);
                    alpha += qAlpha(c) / 4.0;
                    r += qRed(c) * qAlpha(c) / (4.0 * 255);
                    g += qGreen(c) * qAlpha(c) / (4.0 * 255);
                    b += qBlue(c) * qAlpha(c) / (4.0 * 255);
                }
            const QRgb c = small.pixel(x, y);
            const double a = qAlpha(c) / 255.0;
            const QString where = QStringLiteral("at %1, %2").arg(x).arg(y);
            QVERIFY2(std::abs(alpha - qAlpha(c)) <= 1, qPrintable(where));
            QVERIFY2(std::abs(r - qRed(c) * a) <= 2, qPrintable(where));
            QVERIFY2(std::abs(g - qGreen(c) * a) <= 2, qPrintable(where));
            QVERIFY2(std::abs(b - qBlue(c) * a) <= 2, qPrintable(where));
        }
}

void IconTest::smallFaceReads_data()
{
    QTest::addColumn<int>("size");
    for (const int size : {16, 22, 24, 32, 48})
        QTest::addRow("%d", size) << size;
}

// At a menu's sizes Santa is a few pixels, yet his face reads: the red cap on top, the white
// fur of brim and beard below, two dark eyes apart in the middle band with the red nose
// between them. The outline is sharp rather than blurred: fewer half-covered pixels than the
// two per row the large icons' anti-aliasing has at least.
void IconTest::smallFaceReads()
{
    QFETCH(int, size);
    const QImage image = icon(size);
    QCOMPARE(image.size(), QSize(size, size));
    const int third = size / 3;
    QVERIFY(count(image, 0, third, isRed) >= third * size / 6);
    QVERIFY(count(image, 2 * third, size, isWhite) >= (size - 2 * third) * size / 8);

    int leftEye = size, rightEye = -1;
    for (int y = third; y < 2 * third; ++y)
        for (int x = 0; x < size; ++x)
            if (isDark(image.pixel(x, y))) {
                leftEye = std::min(leftEye, x);
                rightEye = std::max(rightEye, x);
            }
    QVERIFY2(rightEye - leftEye >= size / 8,
             qPrintable(QStringLiteral("eyes at %1 and %2").arg(leftEye).arg(rightEye)));
    bool nose = false;
    for (int y = third; y < 2 * third; ++y)
        for (int x = leftEye; x <= rightEye; ++x)
            nose = nose || isRed(image.pixel(x, y));
    QVERIFY(nose);

    int partial = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            partial += isPartial(image.pixel(x, y));
    QVERIFY2(partial < 2 * size, qPrintable(QStringLiteral("%1 half-covered pixels").arg(partial)));
}

void IconTest::menuIconsRendered_data()
{
    QTest::addColumn<int>("size");
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%d", size) << size;
}

// Whatever icon size the desktop picks, its menu shows the same Santa: each installed icon is
// the rendered one of that size, pixel for pixel.
void IconTest::menuIconsRendered()
{
    QFETCH(int, size);
    const QImage menu(QStringLiteral(BUILT_ICON_FOLDER "/%1x%1.png").arg(size));
    QCOMPARE(menu.convertToFormat(QImage::Format_ARGB32), icon(size));
}

void IconTest::windowsIcon_data()
{
    QTest::addColumn<int>("size");
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%d", size) << size;
}

// Explorer and the Start menu show the program's icon resource, bartkringel.ico: each size
// Windows asks for is there, and it is the menu icon of that size.
void IconTest::windowsIcon()
{
    QFETCH(int, size);
    if (!QImageReader::supportedImageFormats().contains("ico"))
        QSKIP("this Qt reads no .ico files");
    QImageReader reader(QStringLiteral(BUILT_ICON_FOLDER "/bartkringel.ico"), "ico");
    QCOMPARE(reader.imageCount(), 7);
    QImage found;
    for (int i = 0; i < reader.imageCount() && found.isNull(); ++i) {
        QVERIFY(reader.jumpToImage(i));
        if (const QImage image = reader.read(); image.width() == size)
            found = image;
    }
    QCOMPARE(found.size(), QSize(size, size));
    const QImage menu(QStringLiteral(BUILT_ICON_FOLDER "/%1x%1.png").arg(size));
    QCOMPARE(found.convertToFormat(QImage::Format_ARGB32), menu.convertToFormat(QImage::Format_ARGB32));
}

QTEST_GUILESS_MAIN(IconTest)
#include "tst_icons.moc"
