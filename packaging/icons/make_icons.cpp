// SPDX-License-Identifier: GPL-3.0-or-later
// Writes Santa's icon in every size the desktop asks for, as PNG files into one folder: at
// each size, from 16 to 256 pixels, Santa's head rendered by tools/santa_render from his 3-D
// model on a transparent square (santa-<size>.png beside this file, built in as resources), so
// that a menu shows the same Santa at any icon size. The renderer stores its PNGs
// uncompressed; saved again here they shrink. Run by the build; its output is installed into
// the hicolor icon theme. The same pictures, but for 22, make the Windows icon
// (bartkringel.ico), which the Windows program carries as its icon resource. The window's
// own icon is the program's 32-pixel art (Artwork::icon()), not these.
//
// Usage: bartkringel_icons FOLDER      writes FOLDER/16x16.png ... FOLDER/256x256.png and
//                                      FOLDER/bartkringel.ico

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include <array>
#include <cstdio>
#include <span>
#include <vector>

namespace {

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

    constexpr std::array<int, 8> sizes{16, 22, 24, 32, 48, 64, 128, 256};
    std::array<QImage, sizes.size()> icons;
    for (std::size_t i = 0; i < icons.size(); ++i) {
        const int size = sizes[i];
        icons[i] = rendered(size);
        if (icons[i].isNull() || icons[i].size() != QSize(size, size)) {
            std::fprintf(stderr, "bartkringel_icons: the rendered %dx%d icon is missing or not %d by %d\n",
                         size, size, size, size);
            return 1;
        }
        const QString name = QStringLiteral("%1x%1.png").arg(size);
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
