// SPDX-License-Identifier: GPL-3.0-or-later
// The step buttons: which one is raised after each step of a visit, and what raising and
// lowering do to a button.

#include "flow/Emphasis.h"
#include "support/FormFixture.h"
#include "ui/Layout.h"

#include <QMap>
#include <QPushButton>
#include <QTest>

class StepsTest : public QObject
{
    Q_OBJECT

private slots:
    void raiseAndLowerKeepLeftAndBottomEdges_data();
    void raiseAndLowerKeepLeftAndBottomEdges();
    void handOvers_data();
    void handOvers();
    void disablingTheFocusedButtonLeavesNoFocus();
    void hidingTheFocusedLoudspeakerLeavesNoFocus();

private:
    // Takes the named step; false for a name it does not know.
    [[nodiscard]] static bool act(FormFixture &f, const QString &step);
};

// Each step button against its rectangles as the layout gives them, so that a button put
// in another's place fails.
void StepsTest::raiseAndLowerKeepLeftAndBottomEdges_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QRect>("resting");
    QTest::addColumn<QRect>("raised");
    QTest::newRow("Hallo") << "Hallo" << QRect(8, 384, 75, 17) << QRect(8, 379, 80, 22);
    QTest::newRow("Malmal") << "Malmal" << QRect(96, 384, 75, 17) << QRect(96, 379, 80, 22);
    QTest::newRow("Lassehen") << "Lassehen" << QRect(297, 384, 89, 17) << QRect(297, 379, 94, 22);
    QTest::newRow("Bewegmich") << "Bewegmich" << QRect(401, 384, 89, 17) << QRect(401, 379, 94, 22);
}

void StepsTest::raiseAndLowerKeepLeftAndBottomEdges()
{
    QFETCH(QString, button);
    QFETCH(QRect, resting);
    QFETCH(QRect, raised);
    FormFixture f;
    TForm1 &form = *f.form;
    const QMap<QString, QPushButton *> stepButtons{{"Hallo", form.Hallo},
                                                   {"Malmal", form.Malmal},
                                                   {"Lassehen", form.Lassehen},
                                                   {"Bewegmich", form.Bewegmich}};
    QPushButton *const step = stepButtons.value(button);
    QMap<QString, QRect> others;
    for (auto it = stepButtons.cbegin(); it != stepButtons.cend(); ++it)
        if (it.value() != step)
            others.insert(it.key(), it.value()->geometry());
    const auto movedOthers = [&] {
        QStringList moved;
        for (auto it = others.cbegin(); it != others.cend(); ++it)
            if (stepButtons.value(it.key())->geometry() != it.value())
                moved << it.key();
        return moved;
    };

    Lower(step);
    QCOMPARE(step->geometry(), resting);
    QVERIFY(!step->isEnabled());
    QCOMPARE(movedOthers(), QStringList());
    Raise(step);
    QCOMPARE(step->geometry(), raised);
    QVERIFY(step->isEnabled());
    QCOMPARE(step->geometry().bottom(), 400);
    QCOMPARE(movedOthers(), QStringList());
    Lower(step);
    QCOMPARE(step->geometry(), resting);
    QVERIFY(!step->isEnabled());
    QCOMPARE(step->geometry().left(), raised.left());
    QCOMPARE(movedOthers(), QStringList());
}

bool StepsTest::act(FormFixture &f, const QString &step)
{
    TForm1 &form = *f.form;
    if (step == QLatin1String("countdown"))
        f.finishPhase();
    else if (step == QLatin1String("Hallo"))
        f.click(form.Hallo);
    else if (step == QLatin1String("Malmal"))
        f.click(form.Malmal);
    else if (step == QLatin1String("Lassehen"))
        f.click(form.Lassehen);
    else if (step == QLatin1String("Bewegmich"))
        f.click(form.Bewegmich);
    else if (step == QLatin1String("loudspeaker"))
        f.click(form.BitBtn1->isVisible() ? form.BitBtn1 : form.BitBtn2);
    else
        return false;
    f.settle();
    return true;
}

void StepsTest::handOvers_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("raised");
    QTest::addColumn<QString>("loudspeaker");
    const QStringList visit{"Hallo", "Malmal", "countdown", "Lassehen", "Bewegmich"};
    QTest::newRow("start") << QStringList{} << QStringList{"Hallo"} << "BitBtn2";
    QTest::newRow("plain talk") << QStringList{"Hallo"} << QStringList{"Malmal"} << "BitBtn2";
    QTest::newRow("subtitled talk") << QStringList{"loudspeaker"} << QStringList{"Malmal"} << "BitBtn1";
    QTest::newRow("plain talk by the loudspeaker")
        << QStringList{"loudspeaker", "loudspeaker"} << QStringList{"Malmal"} << "BitBtn2";
    QTest::newRow("drawing phase") << visit.mid(0, 2) << QStringList{"Malmal"} << "BitBtn2";
    QTest::newRow("countdown reaches 0") << visit.mid(0, 3) << QStringList{"Lassehen"} << "BitBtn2";
    QTest::newRow("replay") << visit.mid(0, 4) << QStringList{"Bewegmich"} << "BitBtn2";
    QTest::newRow("wobble") << visit << QStringList{"Malmal"} << "BitBtn2";
    QTest::newRow("talk after the countdown")
        << visit.mid(0, 3) + QStringList{"loudspeaker"} << QStringList{"Malmal", "Lassehen"} << "BitBtn1";
    QTest::newRow("talk after the replay")
        << visit.mid(0, 4) + QStringList{"loudspeaker"} << QStringList{"Malmal", "Bewegmich"} << "BitBtn1";
    QTest::newRow("talk during a phase")
        << visit.mid(0, 2) + QStringList{"loudspeaker"} << QStringList{"Malmal"} << "BitBtn1";
}

void StepsTest::handOvers()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, raised);
    QFETCH(QString, loudspeaker);
    FormFixture f;
    // A misspelt step would be skipped, and the row would test a shorter visit than it says.
    for (const QString &step : steps)
        QVERIFY2(act(f, step), qPrintable(QStringLiteral("row \"%1\": no step \"%2\"")
                                              .arg(QString::fromUtf8(QTest::currentDataTag()), step)));
    TForm1 &form = *f.form;
    struct Step {
        QString name;
        QPushButton *button;
        QRect resting;
    };
    const Step buttons[] = {{"Hallo", form.Hallo, Layout::Hallo},
                            {"Malmal", form.Malmal, Layout::Malmal},
                            {"Lassehen", form.Lassehen, Layout::Lassehen},
                            {"Bewegmich", form.Bewegmich, Layout::Bewegmich}};
    for (const Step &step : buttons) {
        const bool isRaised = raised.contains(step.name);
        const QRect raisedRect(step.resting.left(), 379, step.resting.width() + 5, 22);
        QVERIFY2(step.button->isEnabled() == isRaised, qPrintable(step.name));
        QCOMPARE(step.button->geometry(), isRaised ? raisedRect : step.resting);
    }
    QCOMPARE(form.BitBtn1->isVisible(), loudspeaker == QLatin1String("BitBtn1"));
    QCOMPARE(form.BitBtn2->isVisible(), loudspeaker == QLatin1String("BitBtn2"));
    QVERIFY(form.BitBtn1->isEnabled() && form.BitBtn2->isEnabled());
}

void StepsTest::disablingTheFocusedButtonLeavesNoFocus()
{
    FormFixture f;
    f.press(Qt::Key_Space);
    QCOMPARE(QApplication::focusWidget(), nullptr);
    const std::size_t pausesAfterTalk = f.clock.pauses().size();
    f.press(Qt::Key_Space);
    f.settle();
    QCOMPARE(f.clock.pauses().size(), pausesAfterTalk);
    QVERIFY(!f.form->Malphase);
    f.press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.form->Malmal);
    f.press(Qt::Key_Space);
    QVERIFY(f.form->Malphase);
}

void StepsTest::hidingTheFocusedLoudspeakerLeavesNoFocus()
{
    FormFixture f;
    f.click(f.form->BitBtn2); // focuses it; the talk ends by hiding it
    QVERIFY(f.form->BitBtn1->isVisible());
    QCOMPARE(QApplication::focusWidget(), nullptr);
}

QTEST_MAIN(StepsTest)
#include "tst_steps.moc"
