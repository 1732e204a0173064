// SPDX-License-Identifier: GPL-3.0-or-later
// Renders Santa's eight frames and writes them as image1.bmp .. image8.bmp into a folder, and
// the same at twice the size as image1@2x.bmp .. image8@2x.bmp; with --icons, his head alone
// on a transparent square as santa-64.png, santa-128.png and santa-256.png instead.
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
// whole factors to each size, so that every icon pixel averages at least 4 x 4 rays.
constexpr int IconMaster = 1024;
constexpr int IconSizes[] = {64, 128, 256};
// No part of Santa may come nearer the border than this, in master pixels (8 at 256).
constexpr int IconMargin = 32;

bool marginClear(const Picture &master)
{
    for (int y = 0; y < master.height; ++y)
        for (int x = 0; x < master.width; ++x) {
            const bool inMargin = std::min({x, y, master.width - 1 - x, master.height - 1 - y}) < IconMargin;
            if (inMargin && master.coverage[master.index(x, y)] > 0)
                return false;
        }
    return true;
}

std::uint8_t toByte(double v)
{
    return std::uint8_t(std::lround(std::clamp(v, 0.0, 255.0)));
}

// Each icon pixel is the mean of factor x factor master pixels. Colour is weighted by
// coverage, so Santa's edges fade out in his own colour, not the frames' green.
std::vector<std::uint8_t> reduce(const Picture &master, int factor)
{
    const int size = master.width / factor;
    std::vector<std::uint8_t> rgba;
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
            const std::uint8_t alpha = toByte(255 * coverage / (factor * factor));
            if (alpha == 0)
                colour = Vec3{};
            else
                colour = colour * (1.0 / coverage);
            rgba.insert(rgba.end(), {toByte(colour.x), toByte(colour.y), toByte(colour.z), alpha});
        }
    return rgba;
}

bool renderIcons(const std::string &folder)
{
    const double step = IconSide / IconMaster;
    Picture master(IconMaster, IconMaster, IconCentreX - IconSide / 2, IconCentreY - IconSide / 2, step);
    render(Pose{}, master);
    if (!marginClear(master)) {
        std::fprintf(stderr, "Santa reaches into the icon's margin; widen IconSide\n");
        return false;
    }
    bool ok = true;
    for (const int size : IconSizes) {
        const std::string path = folder + "/santa-" + std::to_string(size) + ".png";
        if (!writeFile(path, encodePng(reduce(master, IconMaster / size), size, size))) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ok = false;
        }
    }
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
