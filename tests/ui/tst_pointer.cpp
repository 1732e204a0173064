// SPDX-License-Identifier: GPL-3.0-or-later
// Which pointer events reach Image1: moves over it while it is visible, and every event of
// a drag that was pressed on it, even outside the window.

#include "assets/Colours.h"
#include "support/FormFixture.h"
#include "ui/Picture.h"

#include <QTest>

// The tests follow events by their traces on the surface: the pen position gives the last point
// that reached Image1, and a black pixel shows a painted dot. A pen still at (0, 0) means that
// nothing arrived, so a drag meant to arrive should not end there.
class PointerTest : public QObject
{
    Q_OBJECT

private slots:
    void routing_data();
    void routing();
    void hiddenImage1GetsNothing();
};

void PointerTest::routing_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QList<QPoint>>("drag");
    QTest::addColumn<QPoint>("penAfter");
    QTest::addColumn<QPoint>("dot");
    QTest::addColumn<bool>("dotPainted");
    QTest::newRow("drag on the picture paints")
        << Qt::LeftButton << QList<QPoint>{{40, 100}, {60, 110}, {80, 120}} << QPoint(80, 120)
        << QPoint(60, 110) << true;
    QTest::newRow("left-button drag goes on outside the window")
        << Qt::LeftButton << QList<QPoint>{{10, 10}, {5, 5}, {-20, -5}} << QPoint(-20, -5) << QPoint(5, 5)
        << true;
    // The pen stops at (20, 10), the last point over the picture. The probe lies one pixel off
    // diagonally, inside the 3 by 3 pixels a dot there would cover, and must not be black.
    QTest::newRow("right-button drag stops at the picture's edge")
        << Qt::RightButton << QList<QPoint>{{10, 10}, {20, 10}, {-20, -5}} << QPoint(20, 10) << QPoint(21, 11)
        << false;
    QTest::newRow("press on the grey, move over the picture")
        << Qt::LeftButton << QList<QPoint>{{500, 200}, {300, 200}, {80, 200}} << QPoint(0, 0)
        << QPoint(80, 200) << false;
    QTest::newRow("press on a label, move over the picture")
        << Qt::LeftButton << QList<QPoint>{{200, 390}, {60, 300}} << QPoint(0, 0) << QPoint(60, 300) << false;
}

void PointerTest::routing()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(QList<QPoint>, drag);
    QFETCH(QPoint, penAfter);
    QFETCH(QPoint, dot);
    QFETCH(bool, dotPainted);
    FormFixture f;
    f.drag(drag, button);
    QCOMPARE(f.form->surface().penPosition(), penAfter);
    // Compares two booleans, so a row with false demands a pixel that is not black.
    QCOMPARE(f.screen().pixel(dot) == Colours::Black, dotPainted);
}

void PointerTest::hiddenImage1GetsNothing()
{
    FormFixture f;
    f.form->dispatch().run([&] { f.form->Image1->hide(); });
    f.moveTo({100, 100});
    f.drag({{100, 100}, {110, 100}});
    QCOMPARE(f.form->surface().penPosition(), QPoint(0, 0));
    // Once the picture is shown again, the move that left the pen alone carries it to (100, 100),
    // with no button pressed: hiding was what kept the events away.
    f.form->dispatch().run([&] { f.form->Image1->show(); });
    f.moveTo({100, 100});
    QCOMPARE(f.form->surface().penPosition(), QPoint(100, 100));
}

QTEST_MAIN(PointerTest)
#include "tst_pointer.moc"
