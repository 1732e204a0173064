// SPDX-License-Identifier: GPL-3.0-or-later
// The replay and the greeting card on the virtual clock.

#include "assets/Colours.h"
#include "support/FormFixture.h"
#include "support/PhaseTimings.h"
#include "ui/Layout.h"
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

// Above the raised buttons: there the window shows nothing but the surface.
const QRect AboveTheButtons(QPoint(), QSize(Layout::Client.width(), Layout::RaisedTop));

// Where a replayed line, the latest of lines, has not reached the screen as the pen draws
// it: a pixel of its footprint that is not black, or a pixel just beside it, which no line
// drawn so far covers, that is not the bare surface; empty when it arrived whole.
QString strayFromLine(const QImage &shown, const QList<QLine> &lines)
{
    const QLine &line = lines.last();
    const QRect footprint = penFootprint(line.p1(), line.p2());
    QRegion drawn;
    for (const QLine &earlier : lines)
        drawn += penFootprint(earlier.p1(), earlier.p2());
    const QRegion beside = QRegion(footprint.adjusted(-1, -1, 1, 1)) - drawn;
    const auto stray = [&](const QRect &area, bool inside) -> QString {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (shown.rect().contains(x, y) &&
                    shown.pixel(x, y) != (inside ? Colours::Black : Colours::WindowGrey))
                    return QStringLiteral("(%1, %2) is #%3 %4 the line")
                        .arg(x)
                        .arg(y)
                        .arg(shown.pixel(x, y) & RGB_MASK, 6, 16, QLatin1Char('0'))
                        .arg(inside ? QStringLiteral("inside") : QStringLiteral("beside"));
        return {};
    };
    QString found = stray(footprint, true);
    for (const QRect &rect : beside)
        if (found.isEmpty())
            found = stray(rect, false);
    return found;
}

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
    void eachLineReachesTheScreenWholeBeforeItsPause_data();
    void eachLineReachesTheScreenWholeBeforeItsPause();
    void greetingCardShowsThreeSeconds();
};

void ReplayTest::timeline_data()
{
    QTest::addColumn<QList<Sample>>("trace");
    QTest::addColumn<QList<Sample>>("leftovers");
    QTest::addColumn<QList<QPoint>>("drawn"); // pen position after each drawn sample
    QTest::newRow("all pen up: no time")
        << QList<Sample>(PhaseTimings::SamplesPerPhase, {0, 0}) << QList<Sample>{} << QList<QPoint>{};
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
        QCOMPARE(steps[i], (Step{PhaseTimings::ReplayStepMs, drawn[i]}));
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
    QCOMPARE(steps.first(), (Step{PhaseTimings::ReplayStepMs, {100, 100}}));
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

void ReplayTest::eachLineReachesTheScreenWholeBeforeItsPause_data()
{
    QTest::addColumn<QPoint>("pointer"); // where the last pointer movement leaves the pen
    QTest::addColumn<QList<Sample>>("trace");
    QTest::addColumn<QList<QLine>>("lines"); // what each drawn sample adds, pen to sample
    const QPoint away(450, 20);
    QTest::newRow("a stroke of one sample: a dot")
        << away << QList<Sample>{{0, 0}, {100, 100}, {0, 0}} << QList<QLine>{{100, 100, 100, 100}};
    QTest::newRow("a resting pointer: the dot again") << away << QList<Sample>{{0, 0}, {50, 60}, {50, 60}}
                                                      << QList<QLine>{{50, 60, 50, 60}, {50, 60, 50, 60}};
    QTest::newRow("along a row, rightwards, with its end dots")
        << away << QList<Sample>{{0, 0}, {100, 100}, {140, 100}}
        << QList<QLine>{{100, 100, 100, 100}, {100, 100, 140, 100}};
    QTest::newRow("along a column, upwards") << away << QList<Sample>{{0, 0}, {200, 250}, {200, 200}}
                                             << QList<QLine>{{200, 250, 200, 250}, {200, 250, 200, 200}};
    QTest::newRow("a turn: leftwards, then down")
        << away << QList<Sample>{{0, 0}, {300, 50}, {260, 50}, {260, 90}}
        << QList<QLine>{{300, 50, 300, 50}, {300, 50, 260, 50}, {260, 50, 260, 90}};
    QTest::newRow("one pixel long") << away << QList<Sample>{{0, 0}, {50, 50}, {51, 50}}
                                    << QList<QLine>{{50, 50, 50, 50}, {50, 50, 51, 50}};
    QTest::newRow("across the whole picture") << away << QList<Sample>{{0, 0}, {10, 300}, {490, 300}}
                                              << QList<QLine>{{10, 300, 10, 300}, {10, 300, 490, 300}};
    QTest::newRow("along the picture's right edge, onto the grey")
        << away << QList<Sample>{{0, 0}, {499, 374}, {499, 300}}
        << QList<QLine>{{499, 374, 499, 374}, {499, 374, 499, 300}};
    QTest::newRow("two strokes: the pen-up move draws nothing")
        << away << QList<Sample>{{0, 0}, {100, 200}, {0, 0}, {160, 200}, {160, 230}}
        << QList<QLine>{{100, 200, 100, 200}, {160, 200, 160, 200}, {160, 200, 160, 230}};
    QTest::newRow("a leading line from where the pointer was")
        << QPoint(50, 100) << QList<Sample>{{100, 100}, {0, 0}} << QList<QLine>{{50, 100, 100, 100}};
}

// The replay draws a sample, then waits its step: the window system must have the sample's
// line by then, the pen's width across, along all its length and with both end dots, for
// the child to watch the drawing come back.
void ReplayTest::eachLineReachesTheScreenWholeBeforeItsPause()
{
    QFETCH(QPoint, pointer);
    QFETCH(QList<Sample>, trace);
    QFETCH(QList<QLine>, lines);
    FormFixture f;
    traceOf(f, trace);
    f.moveTo(pointer);
    f.settle();
    qsizetype drawn = 0;
    QStringList faults;
    f.clock.setOnPause([&](int ms) {
        if (ms != PhaseTimings::ReplayStepMs || drawn == lines.size())
            return;
        ++drawn;
        const QImage shown = f.onScreen();
        const QLine &line = lines[drawn - 1];
        const auto where = QStringLiteral("line %1, (%2, %3) to (%4, %5): ")
                               .arg(drawn)
                               .arg(line.x1())
                               .arg(line.y1())
                               .arg(line.x2())
                               .arg(line.y2());
        if (const QString stray = strayFromLine(shown, lines.first(drawn)); !stray.isEmpty())
            faults << where + stray;
        else if (shown.copy(AboveTheButtons) != f.form->surface().pixels().copy(AboveTheButtons))
            faults << where + QStringLiteral("the screen is not what the surface holds");
    });
    f.click(f.form->Lassehen);
    f.clock.setOnPause(nullptr);
    QCOMPARE(drawn, lines.size());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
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
