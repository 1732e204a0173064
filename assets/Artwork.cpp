// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/Artwork.h"

#include "assets/Bmp.h"
#include "assets/Colours.h"
#include "assets/Enlarge.h"
#include "assets/Loudspeaker.h"

#include <QColor>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QResource>
#include <QScreen>

#include <algorithm>
#include <array>
#include <functional>
#include <span>
#include <string_view>

namespace Artwork {
namespace {

// The 16 colours of the classic Windows palette, each with the letter the tables below use.
struct PaletteEntry {
    char key;
    QRgb colour;
};

constexpr std::array<PaletteEntry, 16> WindowsColours{{
    {'k', Colours::Black},
    {'m', Colours::Maroon},
    {'g', Colours::Green},
    {'o', Colours::Olive},
    {'n', Colours::Navy},
    {'p', Colours::Purple},
    {'t', Colours::Teal},
    {'s', Colours::Silver},
    {'e', Colours::Grey},
    {'r', Colours::Red},
    {'l', Colours::Lime},
    {'y', Colours::Yellow},
    {'b', Colours::Blue},
    {'f', Colours::Fuchsia},
    {'a', Colours::Aqua},
    {'w', Colours::White},
}};

// Pixels left out, as the icon's mask leaves them out.
constexpr char Transparent = ' ';

// A loudspeaker seen from the front: the navy body on the left, the cone on the right.
constexpr std::array<std::string_view, GlyphSize> Loudspeaker{
    "sssssssssssssssssssssssss", "ssssssssssssssnnnnnssssss", "ssssssssssssnnnnnnnnnssss",
    "sssssssssssnnnooooonnnsss", "ssssssssssnnnooooooonnnss", "ssssssssssnnooyyyyyoonnss",
    "sssssssssnnooyyyyyyyoonns", "sssssssnnnnoyyyyyyyyyonns", "sssssnnnnnooyyyyyyyyyoons",
    "ssssnnnnnnoyyyyyyyyyyyonn", "ssnnnnnnnnoyyyykkkyyyyonn", "snnnnnnnnnoyyykkkkkyyyonn",
    "nnnnnnnnnnoyyykkkkkyyyonn", "snnnnnnnnnoyyykkkkkyyyonn", "ssnnnnnnnnoyyyykkkyyyyonn",
    "ssssnnnnnnoyyyyyyyyyyyonn", "sssssnnnnnooyyyyyyyyyoons", "sssssssnnnnoyyyyyyyyyonns",
    "sssssssssnnooyyyyyyyoonns", "ssssssssssnnooyyyyyoonnss", "ssssssssssnnnooooooonnnss",
    "sssssssssssnnnooooonnnsss", "ssssssssssssnnnnnnnnnssss", "ssssssssssssssnnnnnssssss",
    "sssssssssssssssssssssssss",
};

// The loudspeaker crossed out: black lines edged with maroon. The bottom-left pixel is maroon,
// so the edging takes the transparent colour and only the black lines show on the button.
constexpr std::array<std::string_view, GlyphSize> LoudspeakerOff{
    "kmssssssssssssssssssssssm", "mkmsssssssssssnnnnnssssmk", "smkmssssssssnnnnnnnnnsmkm",
    "ssmkmssssssnnnooooonnmkms", "sssmkmssssnnnooooooomkmss", "ssssmkmsssnnooyyyyymkmnss",
    "sssssmkmsnnooyyyyymkmonns", "ssssssmkmnnoyyyyymkmyonns", "sssssnnmkmooyyyymkmyyoons",
    "ssssnnnnmkmyyyymkmyyyyonn", "ssnnnnnnnmkmyymkkkyyyyonn", "snnnnnnnnnmkmmkkkkkyyyonn",
    "nnnnnnnnnnomkkkkkkkyyyonn", "snnnnnnnnnomkkkkkkkyyyonn", "ssnnnnnnnnmkmmkkkkyyyyonn",
    "ssssnnnnnmkmyymkmyyyyyonn", "sssssnnnmkmoyyymkmyyyoons", "sssssssmkmnoyyyymkmyyonns",
    "ssssssmkmnnooyyyymkmoonns", "sssssmkmssnnooyyyymkmnnss", "ssssmkmsssnnnoooooomkmnss",
    "sssmkmsssssnnnooooonmkmss", "ssmkmsssssssnnnnnnnnnmkms", "smkmssssssssssnnnnnsssmkm",
    "mkmssssssssssssssssssssmk",
};

// Santa's head on green, drawn pixel by pixel.
constexpr std::array<std::string_view, IconSize> SantaIcon{
    " gggggggkkkkkkkkkkkkkkkggggggggg", " gggggkkrrrrrrrrrrrrrrrkkkgggggg",
    "gggggkrrrrrrrrrrrrrrrrrrrrkggggg", "ggggkrmrrrrrrrrrrrrrrrrrrrrkgggg",
    "gggkrmrrrrrrrrrrrrrrmrrrrrrrkggg", "gggkrrrrkkkrrrrrrrrrrmrrrrrrrkgg",
    "ggkrmrrkggkrrrrrrrrrrrmrrrrrrkgg", "ggkrmrkgggkrrrrrrrrrrrmrrrrrrkgg",
    "ggkrrkgggkkkkkkkkkkkkkkkkkkkkkgg", "gkrrrkggkwwwwwwwwwwwwwwwwwwwwwkg",
    "gkrrrkggkwwwwwwwwwwwwwwwwwwwwwkg", "gkrrrkggkwwwwwwwwwwwwwwwwwwwwkgg",
    "gkkkrkgggkyyykkkyyyyykkkyyykkggg", "ewwwkggggeyyywawyyyyywawyyykgggg",
    "ewwwwegeewyyywewyyyyywewyyyegggg", "wwwwweewwwyyyyyyyrrryyyyyyyweggg",
    "ewwwweewwwyyyyykyrrrykyyyyyweggg", "ewwweewwwwwyywwwkkkkkwwwyywwwegg",
    "geeeewwwwwwwwwwwwwwwwwwwwwwwwweg", "ggggewwwwwwwwwwwwssswwwwwwwwwweg",
    "ggggesswwwsswwwwwwwwwwwwwsswsseg", "ggggesswwwwwwwwwwkkkwwwwwwwwsseg",
    "ggggesswwwwwwwwkkrrrkkwwwwwwsseg", "ggggesswwwwwwwwkrrrrrkwwwwwwsseg",
    "ggggesswwwwwwwwkkrrrkkwwwwwwsseg", "ggggesswwwwwwwwwwkkkwwwwwwwwsseg",
    "gggggeswwwwwwwwwwwwwwwwwwwwwsegg", "ggggggewwwwwwwwwwwwwwwwwwwwweggg",
    "ggggggewwwwwwwwwwwwwwwwwwwwweggg", "gggggggeessssssssssssssssseegggg",
    "gggggggggesssssssssssssssegggggg", "ggggggggggeeessssssssseeeggggggg",
};

int colourIndex(char key)
{
    for (std::size_t i = 0; i < WindowsColours.size(); ++i)
        if (WindowsColours[i].key == key)
            return int(i);
    return key == Transparent ? int(WindowsColours.size()) : -1;
}

// The size QIcon::pixmap(size, ratio) asks an icon engine for, in device pixels: up to Qt 6.7
// it passes device pixels; from Qt 6.8 on, the logical size with the ratio.
QSize askedInDevicePixels(const QSize &size, qreal scale)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    return size * scale;
#else
    Q_UNUSED(scale);
    return size;
#endif
}

// Pixel art as an icon: the art itself at its own size, smoothly reduced below it, and drawn
// anew above it by redraw (a square of the side asked for), centred where the size asked
// for is not square.
class PixelArtEngine final : public QIconEngine
{
public:
    using Redraw = std::function<QImage(int side)>;

    PixelArtEngine(QImage art, Redraw redraw) : m_art(std::move(art)), m_redraw(std::move(redraw)) {}

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode, QIcon::State, qreal scale) override
    {
        return devicePixmap(askedInDevicePixels(size, scale), scale);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override { return devicePixmap(size, 1); }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        const qreal ratio = painter->device()->devicePixelRatio();
        painter->drawPixmap(rect, devicePixmap(rect.size() * ratio, ratio));
    }
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        qreal densest = 1;
        for (const QScreen *screen : QGuiApplication::screens())
            densest = std::max(densest, screen->devicePixelRatio());
        QList<QSize> sizes;
        for (int factor = 1; factor < densest + 1; ++factor)
            sizes.append(m_art.size() * factor);
        return sizes;
    }
    QString key() const override { return QStringLiteral("PixelArt"); }
    QIconEngine *clone() const override { return new PixelArtEngine(m_art, m_redraw); }

private:
    QPixmap devicePixmap(const QSize &deviceSize, qreal ratio) const
    {
        QPixmap pixmap = QPixmap::fromImage(render(deviceSize));
        pixmap.setDevicePixelRatio(ratio);
        return pixmap;
    }

    QImage render(const QSize &size) const
    {
        const int side = std::min(size.width(), size.height());
        const QImage drawn = side == m_art.width() ? m_art
                             : side < m_art.width()
                                 ? m_art.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 : m_redraw(side);
        if (drawn.size() == size)
            return drawn;
        QImage framed(size, QImage::Format_ARGB32_Premultiplied);
        framed.fill(Qt::transparent);
        QPainter painter(&framed);
        painter.drawImage((size.width() - side) / 2, (size.height() - side) / 2, drawn);
        return framed;
    }

    QImage m_art;
    Redraw m_redraw;
};

} // namespace

QIcon pixelArtIcon(const QImage &art)
{
    return QIcon(
        new PixelArtEngine(art, [art](int side) { return enlargePixelArt(art, QSize(side, side)); }));
}

QImage pixelArt(std::span<const std::string_view> rows)
{
    const int size = int(rows.size());
    QImage image(size, size, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (const PaletteEntry &entry : WindowsColours)
        colours.append(entry.colour);
    colours.append(qRgba(0, 0, 0, 0));
    image.setColorTable(colours);
    for (int y = 0; y < size; ++y) {
        const std::string_view row = rows[std::size_t(y)];
        if (int(row.size()) != size)
            return {};
        for (int x = 0; x < size; ++x) {
            const int index = colourIndex(row[std::size_t(x)]);
            if (index < 0)
                return {};
            image.setPixel(x, y, uint(index));
        }
    }
    return image;
}

namespace {

// The frame's file as the program carries it.
QByteArray frameFile(int number, int scale)
{
    if (number < 1 || number > FrameCount || (scale != 1 && scale != 2))
        return {};
    const QString name = scale == 1 ? QStringLiteral(":/artwork/image%1.bmp").arg(number)
                                    : QStringLiteral(":/artwork/image%1@2x.bmp").arg(number);
    return QResource(name).uncompressedData();
}

} // namespace

QImage frame(int number, int scale)
{
    QImage image = Bmp::readIndexed(frameFile(number, scale));
    image.setDevicePixelRatio(scale);
    return image;
}

QImage glyphTable(int number)
{
    if (number == 1)
        return pixelArt(Loudspeaker);
    if (number == 2)
        return pixelArt(LoudspeakerOff);
    return {};
}

QImage glyph(int number)
{
    const QImage table = glyphTable(number);
    if (table.isNull())
        return {};
    // Like a bitmap button: the bottom-left pixel's colour is see-through.
    const int transparent = table.pixelIndex(0, table.height() - 1);
    QImage image(table.size(), QImage::Format_ARGB32);
    for (int y = 0; y < table.height(); ++y)
        for (int x = 0; x < table.width(); ++x)
            image.setPixel(x, y,
                           table.pixelIndex(x, y) == transparent ? qRgba(0, 0, 0, 0) : table.pixel(x, y));
    return image;
}

QImage iconImage()
{
    return pixelArt(SantaIcon).convertToFormat(QImage::Format_ARGB32);
}

QIcon glyphIcon(int number)
{
    return QIcon(
        new PixelArtEngine(glyph(number), [number](int side) { return drawLoudspeaker(number == 2, side); }));
}

QIcon icon()
{
    return pixelArtIcon(iconImage());
}

} // namespace Artwork
