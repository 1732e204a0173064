// SPDX-License-Identifier: GPL-3.0-or-later
// The window's pictures and labels on its surface: how the eight frames stack, what reaches
// the screen at once and what only after the running handler has returned.

#include "assets/Colours.h"
#include "support/FormFixture.h"
#include "ui/Label.h"
#include "ui/Picture.h"

#include <QTest>

namespace {

constexpr QRgb PictureGreen = qRgb(0, 131, 0); // Santa stands right of x 110: the probes stay left of him

// Turns picture numbers into pointers, in the order given: {8, 1} yields all[7], then all[0].
// Callers hide in that order, so a row's list also sets the order of the hides. Nothing here
// checks the range, so rows must keep to 1 to 8.
QList<Picture *> pictures(TForm1 &form, const QList<int> &numbers)
{
    const QList<Picture *> all{form.Image1, form.Image2, form.Image3, form.Image4,
                               form.Image5, form.Image6, form.Image7, form.Image8};
    QList<Picture *> chosen;
    for (int n : numbers)
        chosen << all[n - 1];
    return chosen;
}

} // namespace

// Each test acts on a form of its own inside dispatch().run(), since the moment of drawing
// matters: a reading inside the lambda sees what was drawn at once, one after run() also what the
// hides left to draw. The expectations rest on one stacking order: Image1 on top, then Image4,
// Image3 and Image2, with Image8 at the bottom.
class PictureStackTest : public QObject
{
    Q_OBJECT

private slots:
    void hidingDrawsNothingUntilTheHandlerReturns();
    void pictureRepaintDrawsVisiblePicturesAbove_data();
    void pictureRepaintDrawsVisiblePicturesAbove();
    void hidingTheBottomPictureOrALabelFillsGreyFirst_data();
    void hidingTheBottomPictureOrALabelFillsGreyFirst();
    void formRepaintWipesHandPainting();
};

void PictureStackTest::hidingDrawsNothingUntilTheHandlerReturns()
{
    FormFixture f;
    // -1 matches no expected frame, so the comparison fails if the lambda never runs.
    int duringHandler = -1;
    f.form->dispatch().run([&] {
        f.form->Image1->hide();
        duringHandler = f.frameOnScreen();
    });
    QCOMPARE(duringHandler, 1);
    QCOMPARE(f.frameOnScreen(), 4); // the topmost picture still visible
}

// Each row hides some pictures, repaints one and gives the frame then expected. With 1 and 4
// hidden, repainting Image2 must show 3, as Image3 still lies over it; with 3 hidden too, 2
// appears.
void PictureStackTest::pictureRepaintDrawsVisiblePicturesAbove_data()
{
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<int>("repainted");
    QTest::addColumn<int>("onScreen");
    QTest::newRow("Image1 stays on top") << QList<int>{} << 2 << 1;
    QTest::newRow("Image4 lies above Image2") << QList<int>{1} << 2 << 4;
    QTest::newRow("Image3 lies above Image2") << QList<int>{1, 4} << 2 << 3;
    QTest::newRow("nothing above Image2") << QList<int>{1, 3, 4} << 2 << 2;
    QTest::newRow("Image1 is above all") << QList<int>{} << 8 << 1;
}

void PictureStackTest::pictureRepaintDrawsVisiblePicturesAbove()
{
    QFETCH(QList<int>, hidden);
    QFETCH(int, repainted);
    QFETCH(int, onScreen);
    FormFixture f;
    int shown = -1;
    f.form->dispatch().run([&] {
        for (Picture *picture : pictures(*f.form, hidden))
            picture->hide();
        pictures(*f.form, {repainted}).first()->repaint();
        // Read before the handler returns: the hides have drawn nothing yet, so a new frame here
        // comes from repaint().
        shown = f.frameOnScreen();
    });
    QCOMPARE(shown, onScreen);
}

void PictureStackTest::hidingTheBottomPictureOrALabelFillsGreyFirst_data()
{
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<bool>("hideLabel6");
    QTest::addColumn<QPoint>("probe");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("all pictures, Image8 among them")
        << QList<int>{1, 2, 3, 4, 5, 6, 7, 8} << false << QPoint(10, 10) << Colours::WindowGrey;
    // The same eight pictures in reverse: the grey must not depend on whether the bottom one goes
    // last or first.
    QTest::newRow("all but Image8, Image8 hidden first")
        << QList<int>{8, 7, 6, 5, 4, 3, 2, 1} << false << QPoint(10, 10) << Colours::WindowGrey;
    QTest::newRow("Image1 to Image7")
        << QList<int>{1, 2, 3, 4, 5, 6, 7} << false << QPoint(10, 10) << PictureGreen;
    QTest::newRow("Label6") << QList<int>{} << true << QPoint(288, 385) << Colours::WindowGrey;
}

void PictureStackTest::hidingTheBottomPictureOrALabelFillsGreyFirst()
{
    QFETCH(QList<int>, hidden);
    QFETCH(bool, hideLabel6);
    QFETCH(QPoint, probe);
    QFETCH(QRgb, colour);
    FormFixture f;
    f.form->dispatch().run([&] {
        for (Picture *picture : pictures(*f.form, hidden))
            picture->hide();
        if (hideLabel6)
            f.form->Label6->hide();
    });
    QCOMPARE(f.pixel(probe.x(), probe.y()), colour);
}

void PictureStackTest::formRepaintWipesHandPainting()
{
    FormFixture f;
    Surface &surface = f.form->surface();
    f.form->dispatch().run([&] {
        surface.moveTo({50, 50});
        surface.lineTo({60, 50});
    });
    QCOMPARE(f.pixel(55, 50), Colours::Black);
    QCOMPARE(f.screen().pixel(55, 50), Colours::Black);
    f.form->dispatch().run([&] { f.form->Image1->repaint(); });
    QCOMPARE(f.pixel(55, 50), PictureGreen);
    f.form->dispatch().run([&] {
        // Starts at (60, 50), where the first handler left the pen, and passes (60, 55), probed
        // below. The repaint in the same handler must wipe the line but leave the pen alone.
        surface.lineTo({60, 60});
        surface.repaintAll();
    });
    QCOMPARE(f.pixel(60, 55), PictureGreen);
    QCOMPARE(surface.penPosition(), QPoint(60, 60)); // the pen stays where it was
}

QTEST_MAIN(PictureStackTest)
#include "tst_picturestack.moc"
