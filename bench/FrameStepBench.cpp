// SPDX-License-Identifier: GPL-3.0-or-later
// The painting cost inside the sequences, on a real X connection: one frame step of a talk,
// one live-painted dot and one replayed line segment. Time does not pass on the window's
// clock, so only the painting is measured.

#include "BenchWindow.h"
#include "ZeroClock.h"
#include "ui/Picture.h"
#include "ui/Unit1.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// A frame step as the talks make it; the talk's three mouth pictures in turn.
void frameStep(benchmark::State &state)
{
    const std::array<Picture *, 3> mouths{Form1->Image2, Form1->Image3, Form1->Image4};
    std::size_t next = 0;
    for (auto _ : state) {
        Picture *picture = mouths[next];
        next = (next + 1) % mouths.size();
        picture->show();
        picture->repaint();
        picture->hide();
    }
}
BENCHMARK(frameStep);

// Points spread over the picture area, so that the dots do not all land on one spot.
std::vector<QPoint> scatteredPoints()
{
    std::vector<QPoint> points;
    for (int y = 20; y < 360; y += 37)
        for (int x = 20; x < 480; x += 41)
            points.emplace_back(x, y);
    return points;
}

// The dot that every pointer move paints while the left button is held.
void liveDot(benchmark::State &state)
{
    const std::vector<QPoint> points = scatteredPoints();
    std::size_t next = 0;
    for (auto _ : state) {
        const QPoint point = points[next];
        next = (next + 1) % points.size();
        Form1->surface().moveTo(point);
        Form1->surface().lineTo(point);
    }
}
BENCHMARK(liveDot);

// A replayed stroke: short connected segments around a circle, about as far apart as a
// brisk hand moves from one sample to the next.
void replaySegment(benchmark::State &state)
{
    constexpr int Steps = 60;
    std::vector<QPoint> circle;
    for (int i = 0; i < Steps; ++i) {
        const double angle = 2 * M_PI * i / Steps;
        circle.emplace_back(250 + int(std::lround(150 * std::cos(angle))),
                            187 + int(std::lround(150 * std::sin(angle))));
    }
    Form1->surface().moveTo(circle.back());
    std::size_t next = 0;
    for (auto _ : state) {
        Form1->surface().lineTo(circle[next]);
        next = (next + 1) % circle.size();
    }
}
BENCHMARK(replaySegment);

} // namespace

int main(int argc, char **argv)
{
    ZeroClock clock;
    return withShownWindow(argc, argv, clock, [&](TForm1 &form) {
        // As in a talk: the resting picture goes, and the mouth pictures are decoded before
        // timing starts, as they are after the first cycle of a talk.
        form.Image1->hide();
        for (Picture *picture : {form.Image2, form.Image3, form.Image4}) {
            picture->show();
            picture->repaint();
            picture->hide();
        }

        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    });
}
