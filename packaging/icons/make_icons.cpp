// SPDX-License-Identifier: GPL-3.0-or-later
// Writes Santa's icon in every size the desktop asks for, as PNG files into one folder:
// 16, 22, 24 and 48 pixels drawn for their size below, 32 the program's own icon, and 64, 128
// and 256 Santa's head rendered by tools/santa_render from his 3-D model on a transparent
// square (santa-<size>.png beside this file, built in as resources). The renderer stores its
// PNGs uncompressed; saved again here they shrink. Run by the build; its output is installed
// into the hicolor icon theme. The same pictures, but for 22, make the Windows icon
// (bartkringel.ico), which the Windows program carries as its icon resource.
//
// Usage: bartkringel_icons FOLDER      writes FOLDER/16x16.png ... FOLDER/256x256.png and
//                                      FOLDER/bartkringel.ico

#include "assets/Artwork.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include <array>
#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

namespace {

// The same Santa as the 32-pixel icon: the red cap with its tip and white bobble hanging on
// the left, the white brim, the yellow face with aqua eyes and a red nose, the black
// moustache and the white beard around the open red mouth, on green. Each size is drawn
// pixel by pixel, one line of letters per row of pixels, in the letters of Artwork::pixelArt.

// clang-format off
constexpr std::array<std::string_view, 16> Santa16{
    "ggggkkkkkkkkgggg",
    "ggkkrrrrrrrrkkgg",
    "gkrrrrrrrrmrrrkg",
    "kmrkkrrrrrrmrrrk",
    "krkgkkkkkkkkkkkk",
    "krkgkwwwwwwwwwwk",
    "ewwgkyykyyyykyyk",
    "wwwgeyyayyyyayye",
    "geegwyyyyrryyyyw",
    "gggewyywkkkkwyyw",
    "ggewwwwwwwwwwwwe",
    "ggeswwwwwkkwwwse",
    "ggeswwwwkrrkwwse",
    "ggeswwwwwkkwwwse",
    "gggeswwwwwwwwseg",
    "ggggeesssssseegg",
};

constexpr std::array<std::string_view, 22> Santa22{
    "ggggggkkkkkkkkkkgggggg",
    "ggggkkrrrrrrrrrrkkgggg",
    "gggkmrrrrrrrrrrrrrrkgg",
    "ggkrmrrrrrrrrrmrrrrrkg",
    "gkrmrrkkrrrrrrrmrrrrrk",
    "gkmrkgkrrrrrrrrrmrrrrk",
    "gkrrkgkkkkkkkkkkkkkkkk",
    "gkrrkgkwwwwwwwwwwwwwwk",
    "gkrrkgkwwwwwwwwwwwwwwk",
    "gkkkgggkyykkyyykkyykgg",
    "ewwwgggeyywayyyawyykgg",
    "wwwweewwyyyyyryyyyyweg",
    "ewwwewwwyyyykrkyyyyweg",
    "geeeewwwyywwkkkwwyywwe",
    "gggeswwswwwwwwwwwwswse",
    "gggeswwwwwwwkkkwwwwwse",
    "gggeswwwwwwkrrrkwwwwse",
    "gggeswwwwwwwkkkwwwwwse",
    "ggggeswwwwwwwwwwwwwseg",
    "gggggewwwwwwwwwwwwwegg",
    "ggggggeessssssssseeggg",
    "ggggggggeessssseeggggg",
};

constexpr std::array<std::string_view, 24> Santa24{
    "ggggggkkkkkkkkkkkggggggg",
    "ggggkkrrrrrrrrrrrkkggggg",
    "gggkmrrrrrrrrrrrrrrrkggg",
    "ggkrmrrrrrrrrrrmrrrrrkgg",
    "gkrmrrkkrrrrrrrrmrrrrrkg",
    "gkmrkgkrrrrrrrrrrmrrrrkg",
    "gkrrkgkkkkkkkkkkkkkkkkkg",
    "gkrrkgkwwwwwwwwwwwwwwwwk",
    "gkrrkgkwwwwwwwwwwwwwwwkg",
    "gkkkgggkyykkyyyykkyykggg",
    "ewwwgggeyywayyyyawyykggg",
    "wwwweewwyyyyyrryyyyywegg",
    "ewwwewwwyyyykrrkyyyywegg",
    "geeeewwwyywwkkkkwwyywweg",
    "gggewwwwwwwwwsswwwwwwweg",
    "gggeswwswwwwwwwwwwwswseg",
    "gggeswwwwwwwkkkkwwwwwseg",
    "gggeswwwwwwkrrrrkwwwwseg",
    "gggeswwwwwwkrrrrkwwwwseg",
    "gggeswwwwwwwkkkkwwwwwseg",
    "ggggeswwwwwwwwwwwwwwsegg",
    "gggggewwwwwwwwwwwwwweggg",
    "ggggggeesssssssssseegggg",
    "ggggggggeesssssseegggggg",
};

constexpr std::array<std::string_view, 48> Santa48{
    "ggggggggggggkkkkkkkkkkkkkkkkkkkkkkgggggggggggggg",
    "gggggggggkkkrrrrrrrrrrrrrrrrrrrrrrkkkggggggggggg",
    "ggggggggkrrrrrrrrrrrrrrrrrrrrrrrrrrrrkkggggggggg",
    "gggggggkrmrrrrrrrrrrrrrrrrrrrrrrrrrrrrrkgggggggg",
    "ggggggkrmrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrkggggggg",
    "gggggkrmrrrrrrrrrrrrrrrrrrrrrmrrrrrrrrrrrkgggggg",
    "gggggkrmrrrrrrrrrrrrrrrrrrrrrrmrrrrrrrrrrrkggggg",
    "ggggkrmrrrrrrrrrrrrrrrrrrrrrrrrmrrrrrrrrrrkggggg",
    "ggggkrrrrrrrkkkkrrrrrrrrrrrrrrrrmrrrrrrrrrrkgggg",
    "gggkrmrrrrrkgggkrrrrrrrrrrrrrrrrrmrrrrrrrrrkgggg",
    "gggkrmrrrrkggggkrrrrrrrrrrrrrrrrrmrrrrrrrrrkgggg",
    "gggkrmrrrkgggggkrrrrrrrrrrrrrrrrrmrrrrrrrrrkgggg",
    "ggkrmrrrkgggggkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkgggg",
    "gkrmrrrkgggggkwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwkgg",
    "gkrmrrrkgggggkwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwkgg",
    "gkrmrrrkgggggkwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwkgg",
    "gkrrrrrkgggggkwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwkggg",
    "gkrrrrrkgggggkwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwkggg",
    "gkrrrrrkggggggkyyyyykkkkyyyyyyyykkkkyyyyykkggggg",
    "gkkkkkkkggggggeyyyyywaawyyyyyyyywaawyyyyykgggggg",
    "ewwwwwegggggggeyyyyywaawyyyyyyyywaawyyyyykgggggg",
    "ewwwwwwgggggggeyyyyyweewyyyyyyyyweewyyyyyegggggg",
    "wwwwwwweeewwwwwyyyyyyyyyyyrrrryyyyyyyyyyyweggggg",
    "wwwwwwweeewwwwwyyyyyyyyyyyrrrryyyyyyyyyyyweggggg",
    "wwwwwwweeewwwwwyyyyyyyykyyrrrryykyyyyyyyyweggggg",
    "ewwwwwwewwwwwwwwwyywwwwwkkkkkkkkwwwwwyywwwwegggg",
    "ewwwwwegwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwweggg",
    "geeeeeewwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwegg",
    "ggggggewwwwwwwwwwwwwwwwwwsssssswwwwwwwwwwwwwwegg",
    "ggggggewwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwegg",
    "ggggggesswwwwwwwsswwwwwwwwwwwwwwwwwwwwsswwsssegg",
    "ggggggesswwwwwwwwwwwwwwwwkkkkkkwwwwwwwwwwwwssegg",
    "ggggggesswwwwwwwwwwwwwwkkrrrrrrkkwwwwwwwwwwssegg",
    "ggggggesswwwwwwwwwwwwwwkrrrrrrrrkwwwwwwwwwwssegg",
    "ggggggesswwwwwwwwwwwwwwkrrrrrrrrkwwwwwwwwwwssegg",
    "ggggggesswwwwwwwwwwwwwwkrrrrrrrrkwwwwwwwwwwssegg",
    "ggggggesswwwwwwwwwwwwwwkkrrrrrrkkwwwwwwwwwwssegg",
    "ggggggesswwwwwwwwwwwwwwwwkkkkkkwwwwwwwwwwwwssegg",
    "ggggggesswwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwssegg",
    "gggggggeswwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwseggg",
    "ggggggggeswwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwsegggg",
    "gggggggggewwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwweggggg",
    "gggggggggewwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwweggggg",
    "ggggggggggewwwwwwwwwwwwwwwwwwwwwwwwwwwwwwegggggg",
    "ggggggggggeeesssssssssssssssssssssssssseeegggggg",
    "gggggggggggggeesssssssssssssssssssssseeggggggggg",
    "ggggggggggggggessssssssssssssssssssssegggggggggg",
    "gggggggggggggggeeeesssssssssssssseeeeggggggggggg",
};
// clang-format on

// The picture of a table in the icon's format, or a null image if the table is malformed.
QImage fromTable(std::span<const std::string_view> rows)
{
    const QImage image = Artwork::pixelArt(rows);
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32);
}

// A rendered icon in the icon's format, or a null image if it is missing.
QImage rendered(int size)
{
    const QImage image(QStringLiteral(":/rendered/santa-%1.png").arg(size));
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32);
}

// An icon file as Windows reads it (Vista and later): a directory of the pictures, each
// stored as a PNG file, 256 written as 0. Windows has no 22-pixel icons.
QByteArray windowsIcon(std::span<const QImage> icons)
{
    struct Entry {
        quint8 side;
        QByteArray png;
    };
    std::vector<Entry> entries;
    for (const QImage &icon : icons) {
        if (icon.width() == 22)
            continue;
        Entry entry{quint8(icon.width() % 256), {}};
        QBuffer buffer(&entry.png);
        buffer.open(QIODevice::WriteOnly);
        icon.save(&buffer, "PNG");
        entries.push_back(std::move(entry));
    }
    constexpr quint32 HeaderSize = 6;
    constexpr quint32 EntrySize = 16;
    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(entries.size()); // reserved, type: icon, count
    quint32 offset = HeaderSize + EntrySize * quint32(entries.size());
    for (const Entry &entry : entries) {
        out << entry.side << entry.side << quint8(0) << quint8(0) // width, height, no palette, reserved
            << quint16(1) << quint16(32)                          // planes, bits per pixel
            << quint32(entry.png.size()) << offset;               // where the PNG file lies
        offset += quint32(entry.png.size());
    }
    for (const Entry &entry : entries)
        out.writeRawData(entry.png.constData(), int(entry.png.size()));
    return file;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bartkringel_icons FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "bartkringel_icons: cannot create %s\n", argv[1]);
        return 1;
    }

    const std::array<QImage, 8> icons{
        fromTable(Santa16), fromTable(Santa22), fromTable(Santa24), Artwork::iconImage(),
        fromTable(Santa48), rendered(64),       rendered(128),      rendered(256),
    };
    constexpr std::array<int, 8> sizes{16, 22, 24, 32, 48, 64, 128, 256};
    for (std::size_t i = 0; i < icons.size(); ++i) {
        const int size = sizes[i];
        const QString name = QStringLiteral("%1x%1.png").arg(size);
        if (icons[i].isNull() || icons[i].size() != QSize(size, size)) {
            std::fprintf(
                stderr,
                size > 48 ? "bartkringel_icons: the rendered %dx%d icon is missing or not %d by %d\n"
                          : "bartkringel_icons: the %dx%d icon's table is not %d rows of %d known letters\n",
                size, size, size, size);
            return 1;
        }
        if (!icons[i].save(folder.filePath(name), "PNG")) {
            std::fprintf(stderr, "bartkringel_icons: cannot write %s\n", qPrintable(folder.filePath(name)));
            return 1;
        }
    }
    QFile ico(folder.filePath(QStringLiteral("bartkringel.ico")));
    if (!ico.open(QIODevice::WriteOnly) || ico.write(windowsIcon(icons)) < 0 || !ico.flush()) {
        std::fprintf(stderr, "bartkringel_icons: cannot write %s\n", qPrintable(ico.fileName()));
        return 1;
    }
    return 0;
}
