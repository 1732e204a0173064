// SPDX-License-Identifier: GPL-3.0-or-later
#include "Quantise.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace Santa {
namespace {

// Choosing a palette and applying it are two separate passes over rendered pictures. The first
// counts covered pixels into coarse colour bins, splits those into up to 255 boxes, settles the
// box means with k-means, then snaps them to the 32-level grid behind the backdrop at index 0. The
// second maps each covered pixel to its nearest entry and passes the leftover error on to pixels
// not yet visited. Both skip uncovered pixels and treat the right and bottom edges of a region as
// inclusive.
constexpr int Bins = 32 * 32 * 32;
constexpr int KMeansRounds = 8;
// Diffused error is limited so a lone bright pixel cannot streak across a dark area.
constexpr double MaxCarriedError = 28;
// Perceptual weights for colour distances: the eye is keenest on green, least on blue.
constexpr double WeightR = 3, WeightG = 4, WeightB = 2;

// This is itself a grid colour: level 16 gives 16 * 255 / 31 = 131. A snapped centre can therefore
// land on it, which is why choosePalette filters it out.
const Rgb BackdropRgb{0, 131, 0};

double distance(Vec3 a, Vec3 b)
{
    const Vec3 d = a - b;
    return WeightR * d.x * d.x + WeightG * d.y * d.y + WeightB * d.z * d.z;
}

Vec3 toVec(Rgb c)
{
    return {double(c.r), double(c.g), double(c.b)};
}

// Tries all 32 levels, so values outside 0..255 end at the nearest end of the grid. A tie keeps
// the lower level: 12 lies midway between 8 and 16 and becomes 8.
std::uint8_t snap(double value)
{
    int best = 0;
    for (int v = 1; v < 32; ++v)
        if (std::abs(gridLevel(v) - value) < std::abs(gridLevel(best) - value))
            best = v;
    return gridLevel(best);
}

// Packs three rounded 5-bit levels into 0..32767, always within Bins. For example (255, 0, 131)
// has levels 31, 0 and 16, giving 31 * 1024 + 16 = 31760.
int binOf(Vec3 c)
{
    auto level = [](double v) { return std::clamp(int(v * 31 / 255 + 0.5), 0, 31); };
    return (level(c.x) << 10) | (level(c.y) << 5) | level(c.z);
}

struct Bin {
    // Holds the plain sum of the colours while pixels are counted, and the mean only after the
    // division by weight.
    Vec3 mean;
    double weight;
};

struct Box {
    std::vector<int> bins;
    double error = 0;
};

// Weighted squared distance of the bins from their common mean, which is handed back through mean.
// The bins' total weight must be above zero. Two bins of weight 1 that differ by 10 in green alone
// give 2 * 4 * 25 = 200.
double boxError(const std::vector<Bin> &bins, const Box &box, Vec3 &mean)
{
    Vec3 sum;
    double w = 0;
    for (int b : box.bins) {
        sum = sum + bins[b].mean * bins[b].weight;
        w += bins[b].weight;
    }
    mean = sum * (1.0 / w);
    double e = 0;
    for (int b : box.bins)
        e += bins[b].weight * distance(bins[b].mean, mean);
    return e;
}

} // namespace

// Regions pair with pictures by position, so there must be at least as many regions as pictures.
Palette choosePalette(const std::vector<const Picture *> &pictures, const std::vector<Rect> &regions)
{
    // Histogram on the grid, keeping each bin's exact mean colour.
    std::vector<Bin> bins(Bins, Bin{{}, 0});
    for (std::size_t k = 0; k < pictures.size(); ++k) {
        const Rect r = regions[k];
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = r.left; x <= r.right; ++x) {
                const std::size_t i = pictures[k]->index(x, y);
                // Edge pixels with partial coverage count in full, and the renderer has already
                // blended the backdrop into their colour.
                if (pictures[k]->coverage[i] <= 0)
                    continue;
                const Vec3 c = pictures[k]->colour[i];
                Bin &bin = bins[binOf(c)];
                bin.mean = bin.mean + c;
                bin.weight += 1;
            }
    }
    std::vector<int> used;
    for (int b = 0; b < Bins; ++b)
        if (bins[b].weight > 0) {
            bins[b].mean = bins[b].mean * (1.0 / bins[b].weight);
            used.push_back(b);
        }

    // Median cut: split the box with the largest error along its widest channel.
    constexpr std::size_t Wanted = 255;
    std::vector<Box> boxes{Box{used, 0}};
    Vec3 ignored;
    boxes[0].error = boxError(bins, boxes[0], ignored);
    while (boxes.size() < Wanted) {
        auto worst = std::max_element(boxes.begin(), boxes.end(),
                                      [](const Box &a, const Box &b) { return a.error < b.error; });
        // Too few distinct colours end the splitting early; the spare entries are filled in
        // further down.
        if (worst->bins.size() < 2 || worst->error <= 0)
            break;
        // The box is moved out first because erase invalidates worst.
        Box box = std::move(*worst);
        boxes.erase(worst);
        Vec3 lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
        for (int b : box.bins) {
            const Vec3 m = bins[b].mean;
            lo = {std::min(lo.x, m.x), std::min(lo.y, m.y), std::min(lo.z, m.z)};
            hi = {std::max(hi.x, m.x), std::max(hi.y, m.y), std::max(hi.z, m.z)};
        }
        const Vec3 range = hi - lo;
        auto channel = [&](int b) {
            const Vec3 m = bins[b].mean;
            // Ranges are compared after weighting, and ties favour green, then red.
            if (range.y * WeightG >= range.x * WeightR && range.y * WeightG >= range.z * WeightB)
                return m.y;
            return range.x * WeightR >= range.z * WeightB ? m.x : m.z;
        };
        std::stable_sort(box.bins.begin(), box.bins.end(),
                         [&](int a, int b) { return channel(a) < channel(b); });
        double total = 0;
        for (int b : box.bins)
            total += bins[b].weight;
        double run = 0;
        // Cut stays within 1..size - 1, so neither half is empty. Weights 10, 1, 1 cut after the
        // first bin, as 10 >= 6; weights 1, 1, 10 run to the limit and cut after the second.
        std::size_t cut = 1;
        for (; cut < box.bins.size() - 1; ++cut) {
            run += bins[box.bins[cut - 1]].weight;
            if (run >= total / 2)
                break;
        }
        Box a{{box.bins.begin(), box.bins.begin() + long(cut)}, 0};
        Box b{{box.bins.begin() + long(cut), box.bins.end()}, 0};
        a.error = boxError(bins, a, ignored);
        b.error = boxError(bins, b, ignored);
        boxes.push_back(std::move(a));
        boxes.push_back(std::move(b));
    }
    std::vector<Vec3> centres;
    for (const Box &box : boxes) {
        Vec3 mean;
        boxError(bins, box, mean);
        centres.push_back(mean);
    }

    // A few rounds of k-means over the bins settle the centres.
    for (int round = 0; round < KMeansRounds; ++round) {
        std::vector<Vec3> sums(centres.size());
        std::vector<double> weights(centres.size(), 0);
        for (int b : used) {
            std::size_t nearest = 0;
            for (std::size_t c = 1; c < centres.size(); ++c)
                if (distance(bins[b].mean, centres[c]) < distance(bins[b].mean, centres[nearest]))
                    nearest = c;
            sums[nearest] = sums[nearest] + bins[b].mean * bins[b].weight;
            weights[nearest] += bins[b].weight;
        }
        // A centre that attracted no bins keeps its place, which also avoids dividing by zero.
        for (std::size_t c = 0; c < centres.size(); ++c)
            if (weights[c] > 0)
                centres[c] = sums[c] * (1.0 / weights[c]);
    }

    std::vector<Rgb> colours;
    for (Vec3 c : centres) {
        const Rgb rgb{snap(c.x), snap(c.y), snap(c.z)};
        // Snapping can merge neighbouring centres, so duplicates are dropped here and the list may
        // shrink.
        if (rgb != BackdropRgb && std::find(colours.begin(), colours.end(), rgb) == colours.end())
            colours.push_back(rgb);
    }
    // Spare entries become greys, so every entry is a distinct grid colour.
    for (int v = 0; v < 32 && colours.size() < Wanted; ++v) {
        const Rgb grey{gridLevel(v), gridLevel(v), gridLevel(v)};
        if (std::find(colours.begin(), colours.end(), grey) == colours.end())
            colours.push_back(grey);
    }
    // The first 1024 tints are all different, far more than the 255 needed, so this loop ends.
    for (int v = 0; colours.size() < Wanted; ++v) {
        const Rgb tint{gridLevel(v % 32), gridLevel(31 - v % 32), gridLevel((v / 32) % 32)};
        if (tint != BackdropRgb && std::find(colours.begin(), colours.end(), tint) == colours.end())
            colours.push_back(tint);
    }
    // Orders by approximate brightness. The tie-break on the channels makes the order depend only
    // on which colours were chosen.
    std::stable_sort(colours.begin(), colours.end(), [](Rgb a, Rgb b) {
        const int la = 3 * a.r + 6 * a.g + a.b, lb = 3 * b.r + 6 * b.g + b.b;
        return la != lb ? la < lb : std::tie(a.r, a.g, a.b) < std::tie(b.r, b.g, b.b);
    });
    Palette palette{};
    palette[0] = BackdropRgb;
    // Exactly 255 colours are present by now, filling entries 1..255.
    std::copy(colours.begin(), colours.end(), palette.begin() + 1);
    return palette;
}

// The caller sizes indices for the whole picture beforehand; only the error buffer is sized to the
// region.
void quantise(const Picture &picture, const Palette &palette, Rect region, std::vector<std::uint8_t> &indices)
{
    const int w = region.right - region.left + 1, h = region.bottom - region.top + 1;
    std::vector<Vec3> error(std::size_t(w) * h);
    std::array<Vec3, 256> entries;
    for (int i = 0; i < 256; ++i)
        entries[i] = toVec(palette[i]);

    for (int y = region.top; y <= region.bottom; ++y) {
        // Serpentine order avoids the diagonal drift of one-way scanning.
        const bool forward = (y - region.top) % 2 == 0;
        for (int k = 0; k < w; ++k) {
            const int x = forward ? region.left + k : region.right - k;
            const std::size_t o = picture.index(x, y);
            // The error buffer is addressed relative to the region, while o addresses the whole
            // picture.
            const std::size_t e = std::size_t(y - region.top) * w + (x - region.left);
            if (picture.coverage[o] <= 0) {
                indices[o] = 0;
                continue;
            }
            Vec3 carried = error[e];
            carried = {std::clamp(carried.x, -MaxCarriedError, MaxCarriedError),
                       std::clamp(carried.y, -MaxCarriedError, MaxCarriedError),
                       std::clamp(carried.z, -MaxCarriedError, MaxCarriedError)};
            const Vec3 wanted = picture.colour[o] + carried;
            // The search starts at 1, so a covered pixel never receives the backdrop's index.
            int best = 1;
            double bestDistance = distance(wanted, entries[1]);
            for (int i = 2; i < 256; ++i) {
                const double d = distance(wanted, entries[i]);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = i;
                }
            }
            indices[o] = std::uint8_t(best);
            // The remainder includes the carried error, so small errors build up until they tip a
            // later pixel to another entry.
            const Vec3 rest = wanted - entries[best];
            auto spread = [&](int dx, int dy, double share) {
                // Backward rows mirror dx, so the error still goes to pixels yet to be visited.
                // Shares falling outside the region or on uncovered pixels are dropped.
                const int nx = x + (forward ? dx : -dx), ny = y + dy;
                if (nx < region.left || nx > region.right || ny > region.bottom)
                    return;
                if (picture.coverage[picture.index(nx, ny)] <= 0)
                    return;
                Vec3 &target = error[std::size_t(ny - region.top) * w + (nx - region.left)];
                target = target + rest * share;
            };
            // The shares add up to one: a remainder of 16 gives 7 to the next pixel and 3, 5 and 1
            // to the row below.
            spread(1, 0, 7.0 / 16);
            spread(-1, 1, 3.0 / 16);
            spread(0, 1, 5.0 / 16);
            spread(1, 1, 1.0 / 16);
        }
    }
}

} // namespace Santa
