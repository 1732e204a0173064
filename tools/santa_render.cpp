// Renders Santa's eight frames and writes them as image1.bmp .. image8.bmp into a folder, and
// the same at twice the size as image1@2x.bmp .. image8@2x.bmp.
// The pictures in assets/pictures are this program's output; a test keeps them in step.
#include "BmpFile.h"
#include "Quantise.h"
#include "SantaScene.h"

#include <cstdio>
#include <fstream>
#include <string>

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

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // Every frame at 1:1 and, for screens of twice the density, rendered anew at 2:1 under
    // Qt's name for it, image<n>@2x.bmp.
    const bool ok = renderFrames(folder, 1, "") && renderFrames(folder, 2, "@2x");
    return ok ? 0 : 1;
}
