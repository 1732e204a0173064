// SPDX-License-Identifier: GPL-3.0-or-later
// The replay and the greeting card on the virtual clock.

#include "assets/Colours.h"
#include "support/FormFixture.h"
#include "ui/Picture.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

using Sample = std::pair<int, int>;

struct Step {
    int milliseconds;
    QPoint pen;
    bool operator==(const Step &) const = default;
};

// A finished phase whose trace is the given samples, with older samples behind them.
void traceOf(FormFixture &f, const QList<Sample> &samples, const QList<Sample> &leftovers = {})
{
    f.startPhase();
    f.finishPhase();
    f.trace = Trace{};
    const QList<Sample> all = samples + leftovers;
    for (int i = 0; i < all.size(); ++i) {
        f.trace.SpurX[i] = all[i].first;
        f.trace.SpurY[i] = all[i].second;
    }
    f.trace.Zaehler = int(samples.size());
}

QList<Step> replay(FormFixture &f)
{
    QList<Step> steps;
    f.clock.setOnPause([&](int ms) { steps << Step{ms, f.form->surface().penPosition()}; });
    f.click(f.form->Lassehen);
    f.clock.setOnPause(nullptr);
    return steps;
}

const Step AfterReplay{3000, {}};

} // namespace

Q_DECLARE_METATYPE(Step)

class ReplayTest : public QObject
{
    Q_OBJECT

private slots:
    void timeline_data();
    void timeline();
    void strokesAreConnectedLinesOnTheBareSurface();
    void leadingLineFromThePenPosition();
    void greetingCardShowsThreeSeconds();
};

void ReplayTest::timeline_data()
{
    QTest::addColumn<QList<Sample>>("trace");
    QTest::addColumn<QList<Sample>>("leftovers");
    QTest::addColumn<QList<QPoint>>("drawn"); // pen position after each drawn sample
    QTest::newRow("all pen up: no time") << QList<Sample>(4000, {0, 0}) << QList<Sample>{} << QList<QPoint>{};
    QTest::newRow("a pen-up run moves to the next stroke")
        << QList<Sample>{{0, 0}, {100, 100}, {110, 100}, {0, 0}, {0, 0}, {200, 200}} << QList<Sample>{}
        << QList<QPoint>{{100, 100}, {110, 100}, {200, 200}};
    QTest::newRow("a resting pointer is a pause")
        << QList<Sample>{{0, 0}, {50, 60}, {50, 60}, {50, 60}} << QList<Sample>{}
        << QList<QPoint>{{50, 60}, {50, 60}, {50, 60}};
    QTest::newRow("x 0 is pen up though the button was held")
        << QList<Sample>{{0, 0}, {30, 30}, {0, 40}, {40, 40}} << QList<Sample>{}
        << QList<QPoint>{{30, 30}, {40, 40}};
    QTest::newRow("an earlier, longer phase's samples are not replayed")
        << QList<Sample>{{0, 0}, {100, 100}} << QList<Sample>{{300, 300}, {310, 300}}
        << QList<QPoint>{{100, 100}};
}

void ReplayTest::timeline()
{
    QFETCH(QList<Sample>, trace);
    QFETCH(QList<Sample>, leftovers);
    QFETCH(QList<QPoint>, drawn);
    FormFixture f;
    traceOf(f, trace, leftovers);
    const QList<Step> steps = replay(f);
    QCOMPARE(steps.size(), drawn.size() + 2);
    for (int i = 0; i < drawn.size(); ++i)
        QCOMPARE(steps[i], (Step{30, drawn[i]}));
    QCOMPARE(steps[drawn.size()].milliseconds, 3000);
    QCOMPARE(steps[drawn.size() + 1].milliseconds, 3000);
}

void ReplayTest::strokesAreConnectedLinesOnTheBareSurface()
{
    FormFixture f;
    traceOf(f, {{0, 0}, {100, 100}, {140, 100}, {0, 0}, {200, 200}, {0, 0}, {300, 50}});
    QImage shown;
    f.clock.setOnPause([&](int ms) {
        if (ms == 3000 && shown.isNull())
            shown = f.screen();
    });
    f.click(f.form->Lassehen);
    QCOMPARE(shown.pixel(120, 100), Colours::Black);      // joined by a line
    QCOMPARE(shown.pixel(200, 200), Colours::Black);      // a stroke of one sample is a dot
    QCOMPARE(shown.pixel(170, 150), Colours::WindowGrey); // no line to a pen-up move
    QCOMPARE(shown.pixel(250, 125), Colours::WindowGrey);
    QCOMPARE(shown.pixel(300, 50), Colours::Black);
    QCOMPARE(shown.pixel(10, 10), Colours::WindowGrey); // the pictures are gone
}

void ReplayTest::leadingLineFromThePenPosition()
{
    FormFixture f;
    traceOf(f, {{100, 100}, {0, 0}});
    f.moveTo({50, 100}); // the last pointer movement leaves the pen here
    const QList<Step> steps = replay(f);
    QCOMPARE(steps.first(), (Step{30, {100, 100}}));
    f.clock.setOnPause(nullptr);
    // The line stays on screen for the 3 s after the replay only; check it while it shows.
    FormFixture g;
    traceOf(g, {{100, 100}, {0, 0}});
    g.moveTo({50, 100});
    QRgb between = 0;
    g.clock.setOnPause([&](int ms) {
        if (ms == 3000 && between == 0)
            between = g.screen().pixel(75, 100);
    });
    g.click(g.form->Lassehen);
    QCOMPARE(between, Colours::Black);
}

void ReplayTest::greetingCardShowsThreeSeconds()
{
    FormFixture f;
    traceOf(f, {{0, 0}, {100, 330}});
    QList<bool> cardShown;
    QImage card;
    f.clock.setOnPause([&](int ms) {
        cardShown << f.form->Memo1->isVisible();
        if (ms == 3000 && f.form->Memo1->isVisible())
            card = f.screen();
    });
    f.click(f.form->Lassehen);
    QCOMPARE(cardShown, (QList<bool>{false, false, true}));
    QCOMPARE(card.pixel(100, 330), Colours::Silver); // the card hides the stroke
    QCOMPARE(f.form->Memo1->geometry(), QRect(8, 8, 481, 353));
    QCOMPARE(card.pixel(495, 100), Colours::WindowGrey);
    QVERIFY(!f.form->Memo1->isVisible());
    QCOMPARE(f.screen().pixel(100, 330), Colours::WindowGrey);
    QVERIFY(!f.form->Image1->isVisible());
    QVERIFY(f.form->Bewegmich->isEnabled());
    QVERIFY(!f.form->Lassehen->isEnabled());
}

QTEST_MAIN(ReplayTest)
#include "tst_replay.moc"
