// SPDX-License-Identifier: GPL-3.0-or-later
// Renders Santa's eight frames and writes them as image1.bmp .. image8.bmp into a folder, and
// the same at twice the size as image1@2x.bmp .. image8@2x.bmp; with --icons, his head alone
// on a transparent square as santa-16.png .. santa-256.png, every size of the menu icons, and
// santa-192.png and santa-512.png for the web page's home screen, instead.
// The pictures in assets/pictures and packaging/icons are this program's output; a test keeps
// them in step.
#include "BmpFile.h"
#include "PngFile.h"
#include "Quantise.h"
#include "SantaScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace Santa;

// Only this rectangle differs between the rest frame and the talk frames (at scale 1).
constexpr Rect MouthRect{264, 226, 326, 252};

// The talk frames, mouth opening wider frame by frame.
constexpr Mouth TalkMouths[] = {Mouth::Slit, Mouth::Open, Mouth::Round};

// The wobble frames turn the head; the floppy tip lags and swings (model pixels).
constexpr Pose WobblePoses[] = {
    {-12.5, {0, 0, 0}, Mouth::Closed},
    {-27.5, {-13, -2, 0}, Mouth::Closed},
    {9.3, {-6, 2, 0}, Mouth::Closed},
    {19.0, {-16, 12, 0}, Mouth::Closed},
};

bool writeFile(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

// Santa's eight frames at one scale, written as image<n><suffix>.bmp into folder.
bool renderFrames(const std::string &folder, int scale, const std::string &suffix)
{
    const Rect mouth{MouthRect.left * scale, MouthRect.top * scale, (MouthRect.right + 1) * scale - 1,
                     (MouthRect.bottom + 1) * scale - 1};
    bool ok = true;
    auto save = [&](int number, const Picture &picture, const std::vector<std::uint8_t> &indices,
                    const Palette &palette, Compression compression) {
        const std::string path = folder + "/image" + std::to_string(number) + suffix + ".bmp";
        if (!writeFile(path, encodeBmp(indices, picture.width, picture.height, palette, compression))) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ok = false;
        }
    };

    // Rest and talk frames: one render, the talk frames re-render only the mouth, and all
    // four share a palette, so outside the mouth they are the same pixel for pixel.
    Picture rest(scale);
    render(Pose{}, rest);
    std::vector<Picture> talk(std::size(TalkMouths), rest);
    for (std::size_t i = 0; i < talk.size(); ++i)
        render(Pose{0, {}, TalkMouths[i]}, talk[i], mouth);
    std::vector<const Picture *> shared{&rest};
    std::vector<Rect> regions{rest.whole()};
    for (const Picture &p : talk) {
        shared.push_back(&p);
        regions.push_back(mouth);
    }
    const Palette restPalette = choosePalette(shared, regions);
    std::vector<std::uint8_t> restIndices(rest.colour.size(), 0);
    quantise(rest, restPalette, rest.whole(), restIndices);
    save(1, rest, restIndices, restPalette, Compression::RunLength);
    for (std::size_t i = 0; i < talk.size(); ++i) {
        std::vector<std::uint8_t> indices = restIndices;
        quantise(talk[i], restPalette, mouth, indices);
        save(int(i) + 2, talk[i], indices, restPalette, Compression::None);
    }

    for (std::size_t i = 0; i < std::size(WobblePoses); ++i) {
        Picture picture(scale);
        render(WobblePoses[i], picture);
        const Palette palette = choosePalette({&picture}, {picture.whole()});
        std::vector<std::uint8_t> indices(picture.colour.size(), 0);
        quantise(picture, palette, picture.whole(), indices);
        save(int(i) + 5, picture, indices, palette, Compression::RunLength);
    }
    return ok;
}

// The icons show the rest pose's head, cap tip and bobble included, in a square of the model
// centred on it: the head spans model pixels 118..396 across and 5..361 down, so the square
// leaves it about a twentieth of the side above and below.
constexpr double IconCentreX = 257;
constexpr double IconCentreY = 183;
constexpr double IconSide = 392;
// Rendered once this large, with the renderer's own anti-aliasing at the edges, and reduced by
// whole factors to each size. 512 is the web page's home-screen icon.
constexpr int IconMaster = 1024;
constexpr int IconSizes[] = {64, 128, 256, 512};
// The web page's other home-screen icon, 192, from a master of its own: five master pixels to
// each of its pixels, as 1024 has no whole factor for it.
constexpr int WebIconMaster = 960;
constexpr int WebIconSize = 192;
// No part of Santa may come nearer the border than this share of the side (8 pixels at 256).
constexpr double IconMarginShare = 1.0 / 32;

bool marginClear(const Picture &master)
{
    const int margin = int(std::lround(master.width * IconMarginShare));
    for (int y = 0; y < master.height; ++y)
        for (int x = 0; x < master.width; ++x) {
            const bool inMargin = std::min({x, y, master.width - 1 - x, master.height - 1 - y}) < margin;
            if (inMargin && master.coverage[master.index(x, y)] > 0)
                return false;
        }
    return true;
}

std::uint8_t toByte(double v)
{
    return std::uint8_t(std::lround(std::clamp(v, 0.0, 255.0)));
}

// The small icons are Santa at a few pixels, each size framed by eye. At 16, 22 and 24 the
// square is tighter, on the face under the cap, the brim and the top of the beard, so that
// these read: the floppy tip and the beard's point go over the edge. At 32 and 48 the whole
// head fits as in the large icons, half a pixel higher, where each eye falls on a pixel of its
// own instead of two half-dark ones. Each is rendered anew at its own size, averaged without
// rounding, sharpened and its outline snapped to the pixel grid.
struct SmallIcon {
    int size;
    double centreX, centreY, side; // the square, in model pixels
    double sharpen;                // how much of a pixel's difference from its neighbours is added again
};
constexpr SmallIcon SmallIcons[] = {
    {16, 300, 150, 260, 1.5},
    {22, 298, 153, 270, 1.2},
    {24, 298, 155, 280, 1.1},
    {32, IconCentreX, IconCentreY - IconSide / 64, IconSide, 0.8},
    {48, IconCentreX, IconCentreY - IconSide / 96, IconSide, 0.5},
};
// Each small icon pixel averages this many by this many master pixels.
constexpr int SmallOversample = 16;
// Outline pixels covered less than this vanish, more than SolidCoverage become opaque.
constexpr double EmptyCoverage = 0.35;
constexpr double SolidCoverage = 0.65;

struct IconPixel {
    Vec3 colour;
    double alpha;
};

// Each icon pixel is the mean of factor x factor master pixels. Colour is weighted by
// coverage, so Santa's edges fade out in his own colour, not the frames' green.
std::vector<IconPixel> average(const Picture &master, int factor)
{
    const int size = master.width / factor;
    std::vector<IconPixel> pixels;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Vec3 colour;
            double coverage = 0;
            for (int sy = y * factor; sy < (y + 1) * factor; ++sy)
                for (int sx = x * factor; sx < (x + 1) * factor; ++sx) {
                    const std::size_t i = master.index(sx, sy);
                    colour = colour + master.surface[i] * master.coverage[i];
                    coverage += master.coverage[i];
                }
            pixels.push_back(
                {coverage > 0 ? colour * (1.0 / coverage) : Vec3{}, coverage / (factor * factor)});
        }
    return pixels;
}

// Icon pixels as RGBA bytes, not premultiplied; a pixel that rounds to transparent is black.
std::vector<std::uint8_t> toRgba(const std::vector<IconPixel> &pixels)
{
    std::vector<std::uint8_t> rgba;
    for (const IconPixel &p : pixels) {
        const std::uint8_t alpha = toByte(255 * p.alpha);
        const Vec3 c = alpha == 0 ? Vec3{} : p.colour;
        rgba.insert(rgba.end(), {toByte(c.x), toByte(c.y), toByte(c.z), alpha});
    }
    return rgba;
}

// Unsharp masking over Santa alone: each pixel moves away from the mean of its eight
// neighbours, weighted by their alpha, so the eyes and nose stand out against the skin and
// no dark seam comes in from the transparent border.
std::vector<IconPixel> sharpened(const std::vector<IconPixel> &pixels, int size, double amount)
{
    std::vector<IconPixel> out = pixels;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Vec3 sum;
            double weight = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= size || ny >= size)
                        continue;
                    const IconPixel &n = pixels[std::size_t(ny) * size + nx];
                    sum = sum + n.colour * n.alpha;
                    weight += n.alpha;
                }
            IconPixel &p = out[std::size_t(y) * size + x];
            if (weight > 0 && p.alpha > 0)
                p.colour = p.colour + (p.colour - sum * (1.0 / weight)) * amount;
        }
    return out;
}

// The outline snapped to whole pixels: mostly covered pixels become opaque, mostly empty ones
// vanish, and only the ones in between keep a part.
double crispAlpha(double alpha)
{
    return std::clamp((alpha - EmptyCoverage) / (SolidCoverage - EmptyCoverage), 0.0, 1.0);
}

std::vector<std::uint8_t> smallIcon(const SmallIcon &icon)
{
    const int masterSide = icon.size * SmallOversample;
    Picture master(masterSide, masterSide, icon.centreX - icon.side / 2, icon.centreY - icon.side / 2,
                   icon.side / masterSide);
    render(Pose{}, master);
    std::vector<IconPixel> pixels = sharpened(average(master, SmallOversample), icon.size, icon.sharpen);
    for (IconPixel &p : pixels)
        p.alpha = crispAlpha(p.alpha);
    return toRgba(pixels);
}

// The rest pose's head in the icons' square, side x side pixels; empty where Santa reaches into
// the margin.
std::optional<Picture> iconMaster(int side)
{
    Picture master(side, side, IconCentreX - IconSide / 2, IconCentreY - IconSide / 2, IconSide / side);
    render(Pose{}, master);
    if (!marginClear(master)) {
        std::fprintf(stderr, "Santa reaches into the icon's margin; widen IconSide\n");
        return std::nullopt;
    }
    return master;
}

bool renderIcons(const std::string &folder)
{
    const std::optional<Picture> master = iconMaster(IconMaster);
    const std::optional<Picture> webMaster = iconMaster(WebIconMaster);
    if (!master || !webMaster)
        return false;
    bool ok = true;
    auto save = [&](int size, const std::vector<std::uint8_t> &rgba) {
        const std::string path = folder + "/santa-" + std::to_string(size) + ".png";
        if (!writeFile(path, encodePng(rgba, size, size))) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ok = false;
        }
    };
    for (const int size : IconSizes)
        save(size, toRgba(average(*master, IconMaster / size)));
    save(WebIconSize, toRgba(average(*webMaster, WebIconMaster / WebIconSize)));
    for (const SmallIcon &icon : SmallIcons)
        save(icon.size, smallIcon(icon));
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    const bool icons = argc == 3 && std::string_view(argv[1]) == "--icons";
    if (argc != 2 && !icons) {
        std::fprintf(stderr, "usage: %s <output folder>\n       %s --icons <output folder>\n", argv[0],
                     argv[0]);
        return 2;
    }
    if (icons)
        return renderIcons(argv[2]) ? 0 : 1;
    const std::string folder = argv[1];
    // Every frame at 1:1 and, for screens of twice the density, rendered anew at 2:1 under
    // Qt's name for it, image<n>@2x.bmp.
    const bool ok = renderFrames(folder, 1, "") && renderFrames(folder, 2, "@2x");
    return ok ? 0 : 1;
}
