// The head wobble on the virtual clock: five swings under the teasing message.

#include "support/FormFixture.h"
#include "ui/Label.h"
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
    using Shown = std::tuple<int, int, QString>;
    QList<Shown> timeline;
    f.clock.setOnPause([&](int ms) { timeline << Shown{ms, f.frameOnScreen(), f.form->Label1->caption()}; });
    f.click(f.form->Bewegmich);
    const QString teasing = QStringLiteral("Übe nochmal, Du hast die Linen nicht getroffen!");
    QCOMPARE(teasing.size(), 47);
    const QList<Shown> swing{{300, 5, teasing}, {300, 6, teasing}, {200, 5, teasing}, {200, 7, teasing},
                             {300, 8, teasing}, {200, 7, teasing}, {100, 1, teasing}};
    QList<Shown> expected;
    for (int i = 0; i < 5; ++i)
        expected << swing;
    QCOMPARE(timeline, expected);
    QVERIFY(f.form->Label1->caption().isEmpty());
    QCOMPARE(f.screen().pixel(300, 420), qRgb(0, 0, 0));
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
    QCOMPARE(f.form->Zaehler, 0);
}

QTEST_MAIN(WobbleTest)
#include "tst_wobble.moc"
