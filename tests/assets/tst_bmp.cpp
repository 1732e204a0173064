// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own BMP reader gives exactly what Qt's BMP reader gives for every frame and
// for run-length coding Qt understands, and refuses what is not an 8-bit BMP instead of
// reading past its end.

#include "assets/Artwork.h"
#include "assets/Bmp.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTest>
#include <QtEndian>

namespace {

QString resourceName(int number, int scale)
{
    return scale == 1 ? QStringLiteral(":/artwork/image%1.bmp").arg(number)
                      : QStringLiteral(":/artwork/image%1@2x.bmp").arg(number);
}

QByteArray resource(int number, int scale)
{
    QFile file(resourceName(number, scale));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage readByQt(const QByteArray &file)
{
    QBuffer buffer;
    buffer.setData(file);
    QImageReader reader(&buffer, "BMP");
    return reader.read();
}

void putLe(QByteArray &bytes, qsizetype at, quint32 value, int size = 4)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

// An 8-bit BMP of the given size and pixel bytes; palette entry i is grey level i.
QByteArray bmp8(int width, int height, quint32 compression, const QByteArray &pixels, int bits = 8)
{
    constexpr int headers = 54, palette = 256 * 4;
    QByteArray file(headers + palette, '\0');
    file[0] = 'B';
    file[1] = 'M';
    putLe(file, 2, quint32(headers + palette + pixels.size()));
    putLe(file, 10, headers + palette);
    putLe(file, 14, 40);
    putLe(file, 18, quint32(width));
    putLe(file, 22, quint32(height));
    putLe(file, 26, 1, 2);
    putLe(file, 28, quint32(bits), 2);
    putLe(file, 30, compression);
    putLe(file, 34, quint32(pixels.size()));
    for (int i = 0; i < 256; ++i)
        putLe(file, headers + i * 4, quint32(i * 0x010101));
    return file + pixels;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int value : values)
        result.append(char(value));
    return result;
}

constexpr quint32 Uncompressed = 0;
constexpr quint32 RunLength = 1;

} // namespace

class BmpTest : public QObject
{
    Q_OBJECT

private slots:
    void framesReadAsQtReadsThem_data();
    void framesReadAsQtReadsThem();
    void runLengthCodingReadAsQtReadsIt_data();
    void runLengthCodingReadAsQtReadsIt();
    void skippedPixelsTakeTheFirstColour_data();
    void skippedPixelsTakeTheFirstColour();
    void notAn8BitBmpIsRefused_data();
    void notAn8BitBmpIsRefused();
};

void BmpTest::framesReadAsQtReadsThem_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("scale");
    for (int scale : {1, 2})
        for (int n = 1; n <= Artwork::FrameCount; ++n)
            QTest::addRow("Image%d at %dx", n, scale) << n << scale;
}

void BmpTest::framesReadAsQtReadsThem()
{
    QFETCH(int, number);
    QFETCH(int, scale);
    const QByteArray file = resource(number, scale);
    const QImage expected = readByQt(file);
    QVERIFY(!expected.isNull());
    QCOMPARE(Bmp::readIndexed(file), expected);
    // Read by its name, Qt's reader takes "@2x" for a device pixel ratio of 2, as the frames do.
    const QImage named = QImageReader(resourceName(number, scale), "BMP").read();
    QCOMPARE(named.devicePixelRatio(), qreal(scale));
    QCOMPARE(Artwork::frame(number, scale), named);
}

void BmpTest::runLengthCodingReadAsQtReadsIt_data()
{
    QTest::addColumn<QByteArray>("file");
    // 6 by 3: runs, a literal stretch of odd length (padded), end of row, end of picture.
    QTest::newRow("runs and literals") << bmp8(
        6, 3, RunLength, bytes({3, 10, 0, 3, 20, 21, 22, 0, 0, 0, 6, 30, 0, 0, 2, 40, 4, 41, 0, 0, 0, 1}));
    QTest::newRow("uncompressed, rows padded to 4 bytes")
        << bmp8(3, 2, Uncompressed, bytes({1, 2, 3, 0, 4, 5, 6, 0}));
}

void BmpTest::runLengthCodingReadAsQtReadsIt()
{
    QFETCH(QByteArray, file);
    const QImage expected = readByQt(file);
    QVERIFY(!expected.isNull());
    QCOMPARE(Bmp::readIndexed(file), expected);
}

// Qt's reader leaves them as it found the memory; here they are index 0, the backdrop.
void BmpTest::skippedPixelsTakeTheFirstColour_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("expected"); // the indices, top row first
    QTest::newRow("the picture ends early") << bmp8(4, 3, RunLength, bytes({4, 50, 0, 0, 0, 1}))
                                            << bytes({0, 0, 0, 0, 0, 0, 0, 0, 50, 50, 50, 50});
    QTest::newRow("a move right and up") << bmp8(4, 3, RunLength, bytes({1, 70, 0, 2, 2, 1, 1, 80, 0, 1}))
                                         << bytes({0, 0, 0, 0, 0, 0, 0, 80, 70, 0, 0, 0});
}

void BmpTest::skippedPixelsTakeTheFirstColour()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, expected);
    const QImage image = Bmp::readIndexed(file);
    QByteArray indices;
    for (int y = 0; y < image.height(); ++y)
        indices += QByteArray(reinterpret_cast<const char *>(image.constScanLine(y)), image.width());
    QCOMPARE(indices, expected);
    QCOMPARE(image.pixel(0, 0), qRgb(0, 0, 0));
}

void BmpTest::notAn8BitBmpIsRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    const QByteArray fine = bmp8(4, 2, Uncompressed, QByteArray(8, '\1'));
    QByteArray notBm = fine;
    notBm[0] = 'X';
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not BM") << notBm;
    QTest::newRow("header only") << fine.left(54);
    QTest::newRow("4 bits per pixel") << bmp8(4, 2, Uncompressed, QByteArray(8, '\1'), 4);
    QTest::newRow("no width") << bmp8(0, 2, Uncompressed, QByteArray());
    QTest::newRow("pixels cut short") << fine.chopped(1);
    QTest::newRow("literal past the end") << bmp8(4, 2, RunLength, bytes({0, 200, 1, 2}));
    QTest::newRow("move past the end") << bmp8(4, 2, RunLength, bytes({0, 2, 1}));
    QTest::newRow("unknown compression") << bmp8(4, 2, 3, QByteArray(8, '\1'));
}

void BmpTest::notAn8BitBmpIsRefused()
{
    QFETCH(QByteArray, file);
    QVERIFY(Bmp::readIndexed(file).isNull());
}

QTEST_GUILESS_MAIN(BmpTest)
#include "tst_bmp.moc"
