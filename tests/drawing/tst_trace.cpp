// SPDX-License-Identifier: GPL-3.0-or-later
// The trace on its own, with no window: what a sample stores, where the buffers end, and
// which slots the replay draws.

#include "drawing/Trace.h"
#include "support/PhaseTimings.h"
#include "support/TraceSize.h"

#include <QTest>

#include <memory>

class TraceTest : public QObject
{
    Q_OBJECT

private slots:
    void samplesStoreTheCapturedPointSlotBySlot();
    void aFullTraceStoresNothingMore();
    void replayDrawsTheLatestPhasesSlots_data();
    void replayDrawsTheLatestPhasesSlots();
};

void TraceTest::samplesStoreTheCapturedPointSlotBySlot()
{
    auto trace = std::make_unique<Trace>();
    trace->penAt(30, 40);
    trace->sample();
    trace->sample(); // a pointer at rest is stored again
    trace->penUp();
    trace->sample();
    trace->penAt(-5, 7); // outside the window, captured all the same
    trace->sample();
    QCOMPARE(trace->Zaehler, 4);
    const std::array<std::int32_t, 5> xs{30, 30, PenUp, -5, 0};
    const std::array<std::int32_t, 5> ys{40, 40, PenUp, 7, 0};
    for (std::size_t i = 0; i < xs.size(); ++i) {
        QCOMPARE(trace->SpurX[i], xs[i]);
        QCOMPARE(trace->SpurY[i], ys[i]);
    }
}

void TraceTest::aFullTraceStoresNothingMore()
{
    auto trace = std::make_unique<Trace>();
    QCOMPARE(int(trace->SpurX.size()), TraceSize::Slots);
    QCOMPARE(int(trace->SpurY.size()), TraceSize::Slots);
    trace->Zaehler = TraceSize::Slots - 1;
    trace->penAt(30, 40);
    trace->sample();
    trace->penAt(50, 60);
    trace->sample();
    QCOMPARE(trace->Zaehler, TraceSize::Slots);
    QCOMPARE(trace->SpurX[TraceSize::Slots - 1], 30);
    QCOMPARE(trace->SpurY[TraceSize::Slots - 1], 40);
}

void TraceTest::replayDrawsTheLatestPhasesSlots_data()
{
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("replayed");
    QTest::newRow("nothing written") << 0 << 0;
    QTest::newRow("a short phase") << 5 << 5;
    QTest::newRow("a whole phase") << PhaseTimings::SamplesPerPhase << PhaseTimings::SamplesPerPhase;
    QTest::newRow("just the replay's reach") << TraceSize::ReplayedSlots << TraceSize::ReplayedSlots;
    QTest::newRow("beyond the replay's reach") << TraceSize::ReplayedSlots + 1 << TraceSize::ReplayedSlots;
    QTest::newRow("every slot") << TraceSize::Slots << TraceSize::ReplayedSlots;
}

void TraceTest::replayDrawsTheLatestPhasesSlots()
{
    QFETCH(int, written);
    QFETCH(int, replayed);
    auto trace = std::make_unique<Trace>();
    trace->Zaehler = written;
    QCOMPARE(trace->replayCount(), replayed);
}

QTEST_APPLESS_MAIN(TraceTest)
#include "tst_trace.moc"
