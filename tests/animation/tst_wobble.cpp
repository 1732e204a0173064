// SPDX-License-Identifier: GPL-3.0-or-later
// The head wobble on the virtual clock: five swings under the teasing message.

#include "support/FormFixture.h"
#include "support/Texts.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/Picture.h"

#include <QPushButton>
#include <QTest>

class WobbleTest : public QObject
{
    Q_OBJECT

private slots:
    void fiveSwingsUnderTheTeasingMessage();
    void aNewVisitCanStart();

private:
    static void visitUpToTheWobble(FormFixture &f);
};

void WobbleTest::visitUpToTheWobble(FormFixture &f)
{
    f.startPhase();
    f.finishPhase();
    f.click(f.form->Lassehen);
    f.settle();
}

void WobbleTest::fiveSwingsUnderTheTeasingMessage()
{
    FormFixture f;
    visitUpToTheWobble(f);
    using Shown = std::tuple<int, int, QString, bool>; // pause, frame, message, painted before it
    QList<Shown> timeline;
    QList<QImage> messages;
    const PaintCounter picturePaints(f.form.get(), Layout::Picture);
    int paintsBefore = 0;
    f.clock.setOnPause([&](int ms) {
        const bool painted = picturePaints.count() > paintsBefore;
        paintsBefore = picturePaints.count();
        timeline << Shown{ms, f.frameOnScreen(), f.form->Label1->caption(), painted};
        messages << f.message();
    });
    const QImage before = f.message();
    f.click(f.form->Bewegmich);
    const QString &teasing = Texts::Teasing;
    QCOMPARE(teasing.size(), 47);
    const QList<Shown> swing{{300, 5, teasing, true}, {300, 6, teasing, true}, {200, 5, teasing, true},
                             {200, 7, teasing, true}, {300, 8, teasing, true}, {200, 7, teasing, true},
                             {100, 1, teasing, true}};
    QList<Shown> expected;
    for (int i = 0; i < 5; ++i)
        expected << swing;
    QCOMPARE(timeline, expected);
    // The message is on screen from the first frame to the last.
    QVERIFY(messages.first() != before);
    QCOMPARE(messages.count(messages.first()), messages.size());
    QVERIFY(f.form->Label1->caption().isEmpty());
    QCOMPARE(f.message(), before);
    QCOMPARE(f.frameOnScreen(), 1);
    QVERIFY(!f.form->Image5->isVisible() && !f.form->Image8->isVisible());
}

void WobbleTest::aNewVisitCanStart()
{
    FormFixture f;
    visitUpToTheWobble(f);
    f.click(f.form->Bewegmich);
    f.settle();
    QVERIFY(f.form->Malmal->isEnabled());
    QVERIFY(!f.form->Bewegmich->isEnabled());
    f.click(f.form->Malmal);
    QVERIFY(f.form->Malphase);
    QCOMPARE(f.trace.Zaehler, 0);
}

QTEST_MAIN(WobbleTest)
#include "tst_wobble.moc"
