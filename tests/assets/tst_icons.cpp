// SPDX-License-Identifier: GPL-3.0-or-later
// The rendered icons the build installs at 64, 128 and 256 pixels (packaging/icons, made by
// tools/santa_render): Santa's whole head centred on a transparent square with a margin, its
// edges anti-aliased in his own colours, and all three the same picture. Software centres
// show these sizes, so a clipped bobble or a green or black seam would be seen first here.
// The Windows icon file the build writes beside the menu icons holds the same pictures.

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
