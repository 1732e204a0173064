// SPDX-License-Identifier: GPL-3.0-or-later
// Every button fills its rectangle at every step: a raised bevel out to its edges, and on
// the default button a dark frame inside the rectangle around a bevel one pixel smaller.

#include "assets/Colours.h"
#include "support/FormFixture.h"

#include <QPushButton>
#include <QTest>

namespace {

// Drives a fresh form to one of five steps, then checks pixels of a single picture of the window
// at the corners and edges of its visible buttons. The order of the enumerators matters: reach()
// compares with >=, so a later step replays what the ones before it need. AfterReplay, for
// example, runs a talk, a phase started and finished, then a click on Lassehen. HalloHeldDown is
// matched by equality alone, so later steps don't hold the button.
enum class Step { Start, HalloHeldDown, AfterTalk, InPhase, AfterReplay };

void reach(FormFixture &f, Step step)
{
    if (step == Step::HalloHeldDown)
        f.hold({f.form->Hallo->geometry().center()});
    if (step >= Step::AfterTalk)
        f.talk();
    if (step >= Step::InPhase)
        f.startPhase();
    if (step >= Step::AfterReplay) {
        f.finishPhase();
        f.click(f.form->Lassehen);
    }
}

} // namespace

class ButtonsTest : public QObject
{
    Q_OBJECT

private slots:
    void fillTheirRectangles_data();
    void fillTheirRectangles();
};

void ButtonsTest::fillTheirRectangles_data()
{
    QTest::addColumn<Step>("step");
    QTest::newRow("start") << Step::Start;
    QTest::newRow("Hallo held down") << Step::HalloHeldDown;
    QTest::newRow("after a talk") << Step::AfterTalk;
    QTest::newRow("in a drawing phase") << Step::InPhase;
    QTest::newRow("after the replay") << Step::AfterReplay;
}

void ButtonsTest::fillTheirRectangles()
{
    QFETCH(Step, step);
    FormFixture f;
    reach(f, step);
    TForm1 &form = *f.form;
    const QImage window = form.grab().toImage();
    int defaults = 0;
    for (QPushButton *button :
         {form.Hallo, form.Malmal, form.Lassehen, form.Bewegmich, form.BitBtn1, form.BitBtn2}) {
        // A hidden button isn't painted into the grab, so its rectangle would show whatever lies
        // behind it.
        if (!button->isVisible())
            continue;
        const QRect r = button->geometry();
        const QPoint topLeft = r.topLeft();
        const QPoint leftMiddle(r.left(), r.center().y());
        const QPoint topMiddle(r.center().x(), r.top());
        // QRect's bottom right is the last pixel inside: left 10 and width 75 give x = 84, not 85.
        const QPoint bottomRight = r.bottomRight();
        const QString name = button->text().isEmpty() ? button->accessibleName() : button->text();
        const auto at = [&](const QPoint &point) { return window.pixel(point); };
        if (button->isDefault()) {
            ++defaults;
            for (const QPoint &edge : {topLeft, leftMiddle, topMiddle, bottomRight})
                QVERIFY2(at(edge) == Colours::Black, qPrintable(name + " lacks its dark frame"));
            // Raised, the bevel's light edge; held down, the pressed button's grey frame.
            const QRgb inside = button->isDown() ? Colours::DarkGrey : Colours::White;
            // One pixel in on both axes: with the frame's corner at (10, 20), the bevel's is read
            // at (11, 21).
            QVERIFY2(at(topLeft + QPoint(1, 1)) == inside, qPrintable(name + ": no bevel inside the frame"));
        } else {
            for (const QPoint &edge : {topLeft, leftMiddle, topMiddle})
                QVERIFY2(at(edge) == Colours::White, qPrintable(name + " does not reach its top left edges"));
            QVERIFY2(at(bottomRight) == Colours::Black,
                     qPrintable(name + " does not reach its bottom right"));
        }
    }
    // With a focused widget exactly one visible button must be the default; with no focus, none
    // may be.
    QCOMPARE(defaults, QApplication::focusWidget() ? 1 : 0);
}

QTEST_MAIN(ButtonsTest)
#include "tst_buttons.moc"
