// SPDX-License-Identifier: GPL-3.0-or-later
// Handlers run one at a time: input and ticks that arrive while a sequence plays are held and
// handled afterwards, by the buttons the sequence left. A close request ends the holding: it
// takes effect when the running sequence ends, and drops what was held before it.

#include "engine/Failure.h"
#include "engine/Timer.h"
#include "support/FormFixture.h"
#include "support/PhaseTimings.h"
#include "support/Sequences.h"
#include "ui/Label.h"
#include "ui/Layout.h"

#include <QPushButton>
#include <QTest>

class DispatchTest : public QObject
{
    Q_OBJECT

private slots:
    void clickDuringTalkGoesToTheButtonsTheTalkLeft();
    void keysDuringTalkAreHandledAfterwardsInOrder();
    void heldInputKeepsItsOrderBehindLaterInput();
    void missedTicksFireOnceAfterwards();
    void phaseStartedByAHeldClickCountsTheBeatMissedMeanwhile();
    void closeDuringTalkClosesAfterIt();
    void inputHeldBehindACloseIsDropped();
    void inputHeldBeforeACloseIsDropped_data();
    void inputHeldBeforeACloseIsDropped();
    void closeWithNothingRunningClosesAtOnce_data();
    void closeWithNothingRunningClosesAtOnce();
    void secondClickOfADoubleClickGoesToTheButtonOfferedAfterwards();
    void failureIsReportedAndTheProgramGoesOn();
};

void DispatchTest::clickDuringTalkGoesToTheButtonsTheTalkLeft()
{
    FormFixture f;
    // "Mal mich!" is disabled while the talk plays; the talk enables it at its end.
    f.clock.setOnPause([&](int) {
        if (f.clock.pauses().size() == 3)
            f.click(f.form->Malmal);
    });
    f.click(f.form->Hallo);
    QVERIFY(!f.form->Malphase);
    f.settle();
    QVERIFY(f.form->Malphase);
}

void DispatchTest::keysDuringTalkAreHandledAfterwardsInOrder()
{
    FormFixture f;
    // Tab then Space: after the talk nothing has the focus, so Tab finds "Mal mich!" first.
    f.clock.setOnPause([&](int) {
        if (f.clock.pauses().size() == 10) {
            f.press(Qt::Key_Tab);
            f.press(Qt::Key_Space);
        }
    });
    f.press(Qt::Key_Space);
    QCOMPARE(f.clock.pauses().size(), Sequences::PlainTalkPauses);
    f.settle();
    QCOMPARE(QApplication::focusWidget(), f.form->Malmal);
    QVERIFY(f.form->Malphase);
}

void DispatchTest::heldInputKeepsItsOrderBehindLaterInput()
{
    FormFixture f;
    f.clock.setOnPause([&](int) {
        if (f.clock.pauses().size() == 1)
            f.moveTo({10, 10});
    });
    f.click(f.form->BitBtn2);
    // The held move is still waiting: a newer one must queue behind it.
    f.moveTo({20, 20});
    QCOMPARE(f.form->surface().penPosition(), QPoint(0, 0));
    f.settle();
    QCOMPARE(f.form->surface().penPosition(), QPoint(20, 20));
}

void DispatchTest::missedTicksFireOnceAfterwards()
{
    FormFixture f;
    f.click(f.form->Hallo);
    f.settle();
    f.click(f.form->Malmal);
    QCOMPARE(f.form->Restzeit, PhaseTimings::Seconds);
    f.clock.advance(PhaseTimings::CountdownMs);
    QCOMPARE(f.form->Label6->caption(), QString::number(PhaseTimings::Seconds - 1));
    const int slotsBefore = f.trace.Zaehler;
    // A talk of 9.8 s during the phase: nine countdown beats and many samples pass unhandled.
    f.click(f.form->BitBtn2);
    QCOMPARE(f.form->Restzeit, PhaseTimings::Seconds - 1);
    QCOMPARE(f.trace.Zaehler, slotsBefore);
    // Beats that come before the held ones are delivered (the next countdown beat is 675 ms
    // away) do not tick a second time.
    f.clock.advance(700);
    QCOMPARE(f.form->Restzeit, PhaseTimings::Seconds - 1);
    f.settle();
    QCOMPARE(f.form->Restzeit, PhaseTimings::Seconds - 2);
    QCOMPARE(f.form->Label6->caption(), QString::number(PhaseTimings::Seconds - 2));
    QCOMPARE(f.trace.Zaehler, slotsBefore + 1);
}

// The countdown rests between phases, yet a beat that falls during a talk is held as it
// always was: a click on "Mal mich!" held through the talk starts the phase first, and the
// held beat then counts its first second at once.
void DispatchTest::phaseStartedByAHeldClickCountsTheBeatMissedMeanwhile()
{
    FormFixture f;
    f.startPhase();
    f.finishPhase();
    f.clock.advance(5000);
    QVERIFY(!f.form->Timer1->isEnabled());
    int pauses = 0;
    f.clock.setOnPause([&](int) {
        if (++pauses == 3)
            f.click(f.form->Malmal);
    });
    f.click(f.form->BitBtn2);
    QVERIFY(!f.form->Malphase);
    f.settle();
    QVERIFY(f.form->Malphase);
    QCOMPARE(f.form->Restzeit, PhaseTimings::Seconds - 1);
    QCOMPARE(f.form->Label6->caption(), QString::number(PhaseTimings::Seconds - 1));
}

void DispatchTest::closeDuringTalkClosesAfterIt()
{
    FormFixture f;
    bool visibleAtEnd = false;
    f.clock.setOnPause([&](int) {
        if (f.clock.pauses().size() == 2)
            f.requestClose();
        visibleAtEnd = f.form->isVisible();
    });
    f.click(f.form->Hallo);
    QVERIFY(visibleAtEnd);
    QCOMPARE(f.clock.pauses().size(), Sequences::PlainTalkPauses);
    QVERIFY(f.form->isVisible());
    f.settle();
    QVERIFY(!f.form->isVisible());
}

// A sequence started after the close would keep the program alive without a window.
void DispatchTest::inputHeldBehindACloseIsDropped()
{
    FormFixture f;
    f.clock.setOnPause([&](int) {
        if (f.clock.pauses().size() == 2)
            f.requestClose();
        if (f.clock.pauses().size() == 3) {
            f.clickAt(Layout::Loudspeaker.center());
            f.press(Qt::Key_Return);
        }
    });
    f.click(f.form->Hallo);
    f.settle();
    QVERIFY(!f.form->isVisible());
    QCOMPARE(f.clock.pauses().size(), Sequences::PlainTalkPauses);
}

enum class Held { LoudspeakerClick, MalmalClick, TabSpace, Drag };
Q_DECLARE_METATYPE(Held)

// What a child does while Santa talks, to be held behind the talk.
void act(FormFixture &f, Held held)
{
    switch (held) {
    case Held::LoudspeakerClick:
        f.clickAt(Layout::Loudspeaker.center());
        break;
    case Held::MalmalClick:
        f.click(f.form->Malmal);
        break;
    case Held::TabSpace: // after the talk, Tab finds "Mal mich!" and Space presses it
        f.press(Qt::Key_Tab);
        f.press(Qt::Key_Space);
        break;
    case Held::Drag:
        f.drag({{100, 100}, {140, 120}, {180, 150}});
        break;
    }
}

void DispatchTest::inputHeldBeforeACloseIsDropped_data()
{
    QTest::addColumn<Held>("held");
    QTest::newRow("a click on the loudspeaker") << Held::LoudspeakerClick;
    QTest::newRow("a click on \"Mal mich!\"") << Held::MalmalClick;
    QTest::newRow("Tab, Space") << Held::TabSpace;
}

// The person's last word was the close: what they did before it, still held behind the talk,
// is dropped, and the window closes when the talk ends, not after the talks held clicks play.
void DispatchTest::inputHeldBeforeACloseIsDropped()
{
    QFETCH(Held, held);
    FormFixture f;
    bool visibleAtEnd = false;
    f.clock.setOnPause([&](int) {
        if (f.clock.pauses().size() == 2)
            act(f, held);
        if (f.clock.pauses().size() == 3)
            f.requestClose();
        visibleAtEnd = f.form->isVisible();
    });
    f.click(f.form->Hallo);
    QVERIFY(visibleAtEnd);
    f.settle();
    QVERIFY(!f.form->isVisible());
    QCOMPARE(f.clock.pauses().size(), Sequences::PlainTalkPauses);
    QVERIFY(!f.form->Malphase);
}

void DispatchTest::closeWithNothingRunningClosesAtOnce_data()
{
    QTest::addColumn<Held>("held");
    QTest::addColumn<bool>("delivered");
    QTest::newRow("held click still on its way") << Held::LoudspeakerClick << false;
    QTest::newRow("phase started by a held click") << Held::MalmalClick << true;
    QTest::newRow("phase drawn by a held drag") << Held::Drag << true;
}

// With no sequence running the close is not held, whatever the held input left behind:
// a click still waiting for its delivery, or a drawing phase that held input started.
void DispatchTest::closeWithNothingRunningClosesAtOnce()
{
    QFETCH(Held, held);
    QFETCH(bool, delivered);
    FormFixture f;
    f.clock.setOnPause([&](int) {
        if (f.clock.pauses().size() == 3) {
            act(f, Held::MalmalClick);
            act(f, held);
        }
    });
    f.click(f.form->Hallo);
    if (delivered) {
        f.settle();
        QVERIFY(f.form->Malphase);
        f.clock.advance(20000);
    }
    const qsizetype pauses = f.clock.pauses().size();
    f.requestClose();
    QVERIFY(!f.form->isVisible());
    f.settle();
    QCOMPARE(f.clock.pauses().size(), pauses);
}

void DispatchTest::secondClickOfADoubleClickGoesToTheButtonOfferedAfterwards()
{
    FormFixture f;
    const QPoint loudspeaker = Layout::Loudspeaker.center();
    f.clock.setOnPause([&](int) {
        if (f.clock.pauses().size() == 1)
            f.finishDoubleClick(loudspeaker);
    });
    f.clickAt(loudspeaker); // the crossed-out loudspeaker: the subtitled talk
    f.settle();
    // Then the plain loudspeaker, in its place since the talk, plays the plain talk.
    QCOMPARE(f.clock.pauses().size(), Sequences::SubtitledTalkPauses + Sequences::PlainTalkPauses);
    QVERIFY(f.form->BitBtn2->isVisible());
    QVERIFY(!f.form->BitBtn1->isDown());
    QVERIFY(!f.form->BitBtn2->isDown());
}

void DispatchTest::failureIsReportedAndTheProgramGoesOn()
{
    FormFixture f;
    f.form->dispatch().run([] { throw Failure(QStringLiteral("Nicht genügend Timer verfügbar")); });
    QCOMPARE(f.failures, QStringList{QStringLiteral("Nicht genügend Timer verfügbar")});
    QVERIFY(!f.form->dispatch().isBusy());
    f.click(f.form->Hallo);
    QVERIFY(f.form->Malmal->isEnabled());
}

QTEST_MAIN(DispatchTest)
#include "tst_dispatch.moc"
