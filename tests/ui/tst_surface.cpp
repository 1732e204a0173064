// SPDX-License-Identifier: GPL-3.0-or-later
// The window surface's painting rules on a bare widget, with plain coloured swatches in
// place of pictures: what showing, hiding and repainting draw, and when.

#include "assets/Colours.h"
#include "ui/Fonts.h"
#include "ui/Label.h"
#include "ui/Surface.h"

#include <QPainter>
#include <QTest>
#include <QWidget>

namespace {

constexpr QRgb Grey = Colours::WindowGrey;
constexpr QRgb Red = qRgb(255, 0, 0);
constexpr QRgb Blue = qRgb(0, 0, 255);
constexpr QRgb Yellow = Colours::Yellow;
constexpr QRgb Green = Colours::Lime;

// An opaque item of one colour that counts how often it is drawn.
class Swatch final : public SurfaceItem
{
public:
    Swatch(Surface &surface, const QRect &rect, QRgb colour) : SurfaceItem(surface, rect), m_colour(colour) {}

    void paint(QPainter &painter) const override
    {
        ++paints;
        painter.fillRect(rect(), QColor(m_colour));
    }

    mutable int paints = 0;

private:
    QRgb m_colour;
};

// Four swatches, bottom first: big, small on big, apart with nothing beneath, and top
// covering big and small.
struct Stack {
    QWidget screen;
    Surface surface{screen, {100, 100}, Grey};
    Swatch *big = surface.add<Swatch>(QRect(0, 0, 60, 60), Red);
    Swatch *small = surface.add<Swatch>(QRect(10, 10, 20, 20), Blue);
    Swatch *apart = surface.add<Swatch>(QRect(70, 70, 20, 20), Yellow);
    Swatch *top = surface.add<Swatch>(QRect(0, 0, 60, 60), Green);

    Stack() { surface.repaintAll(); }
    QRgb at(int x, int y) const { return surface.pixels().pixel(x, y); }
};

enum class Item { Big, Small, Apart, Top };

Swatch *item(Stack &stack, Item which)
{
    const std::array<Swatch *, 4> items{stack.big, stack.small, stack.apart, stack.top};
    return items[std::size_t(which)];
}

} // namespace

class SurfaceTest : public QObject
{
    Q_OBJECT

private slots:
    void itemsCoveredByAVisibleItemAreNeverDrawn();
    void showingAndHidingOnlyMark();
    void hidingShowsWhatLiesBeneath_data();
    void hidingShowsWhatLiesBeneath();
    void repaintDrawsTheItemAndTheVisibleItemsAbove();
    void formRepaintFillsTheBackgroundAndForgetsTheMarks();
    void sameCaptionMarksNothing();
    void zeroLengthLineLeavesARoundDot();
    void linesAreThreePixelsWide();
};

void SurfaceTest::itemsCoveredByAVisibleItemAreNeverDrawn()
{
    Stack stack;
    QCOMPARE(stack.top->paints, 1);
    QCOMPARE(stack.apart->paints, 1);
    QCOMPARE(stack.big->paints, 0);
    QCOMPARE(stack.small->paints, 0);
    QCOMPARE(stack.at(5, 5), Green);
    QCOMPARE(stack.at(65, 65), Grey);
}

void SurfaceTest::showingAndHidingOnlyMark()
{
    Stack stack;
    stack.top->hide();
    stack.apart->hide();
    stack.apart->show();
    QCOMPARE(stack.at(5, 5), Green);
    QCOMPARE(stack.surface.marked(), QRegion(stack.top->rect()) + stack.apart->rect());
    stack.surface.paintMarked();
    QVERIFY(stack.surface.marked().isEmpty());
    QCOMPARE(stack.at(5, 5), Red);
    QCOMPARE(stack.at(15, 15), Blue);
    QCOMPARE(stack.at(75, 75), Yellow);
}

// An item is filled with the background first only when no item beneath covers its
// rectangle, visible or not; otherwise what lies beneath is drawn over it, and where nothing
// visible does, it stays on the surface until a later repaint.
void SurfaceTest::hidingShowsWhatLiesBeneath_data()
{
    QTest::addColumn<QList<Item>>("hidden");
    QTest::addColumn<QPoint>("probe");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("nothing beneath") << QList<Item>{Item::Apart} << QPoint(75, 75) << Grey;
    QTest::newRow("big beneath small") << QList<Item>{Item::Top, Item::Small} << QPoint(15, 15) << Red;
    QTest::newRow("all of the stack")
        << QList<Item>{Item::Top, Item::Small, Item::Big} << QPoint(15, 15) << Grey;
}

void SurfaceTest::hidingShowsWhatLiesBeneath()
{
    QFETCH(QList<Item>, hidden);
    QFETCH(QPoint, probe);
    QFETCH(QRgb, colour);
    Stack stack;
    for (Item which : hidden)
        item(stack, which)->hide();
    stack.surface.paintMarked();
    QCOMPARE(stack.at(probe.x(), probe.y()), colour);
}

void SurfaceTest::repaintDrawsTheItemAndTheVisibleItemsAbove()
{
    Stack stack;
    stack.big->repaint();
    QCOMPARE(stack.at(5, 5), Green); // top is drawn again over big
    stack.top->hide();
    stack.big->repaint();
    QCOMPARE(stack.at(5, 5), Red);
    QCOMPARE(stack.at(15, 15), Blue);
    QCOMPARE(stack.apart->paints, 1);
    stack.small->hide();
    stack.small->repaint(); // a hidden item draws nothing
    QCOMPARE(stack.at(15, 15), Blue);
}

void SurfaceTest::formRepaintFillsTheBackgroundAndForgetsTheMarks()
{
    Stack stack;
    stack.surface.setPenWidth(3);
    stack.surface.moveTo({62, 10});
    stack.surface.lineTo({62, 90});
    stack.apart->hide();
    stack.surface.repaintAll();
    QVERIFY(stack.surface.marked().isEmpty());
    QCOMPARE(stack.at(62, 50), Grey);
    QCOMPARE(stack.at(75, 75), Grey);
    QCOMPARE(stack.at(5, 5), Green);
    QCOMPARE(stack.surface.penPosition(), QPoint(62, 90)); // the pen stays where it was
}

void SurfaceTest::sameCaptionMarksNothing()
{
    Stack stack;
    auto *label = stack.surface.add<Label>(
        QRect(0, 80, 60, 17), Label::Style{Grey, Colours::Black, Fonts::sansSerif(13)}, QStringLiteral("40"));
    label->setCaption(QStringLiteral("40"));
    QVERIFY(stack.surface.marked().isEmpty());
    label->setCaption(QStringLiteral("39"));
    QCOMPARE(stack.surface.marked(), QRegion(label->rect()));
}

void SurfaceTest::zeroLengthLineLeavesARoundDot()
{
    Stack stack;
    stack.surface.setPenWidth(3);
    stack.surface.moveTo({80, 20});
    stack.surface.lineTo({80, 20});
    for (int y = 17; y <= 23; ++y)
        for (int x = 77; x <= 83; ++x) {
            const bool inDot = std::abs(x - 80) <= 1 && std::abs(y - 20) <= 1;
            QCOMPARE(stack.at(x, y), inDot ? Colours::Black : Grey);
        }
}

void SurfaceTest::linesAreThreePixelsWide()
{
    Stack stack;
    stack.surface.setPenWidth(3);
    stack.surface.moveTo({5, 80});
    stack.surface.lineTo({65, 80});
    for (int x : {10, 30, 60}) {
        QCOMPARE(stack.at(x, 78), Grey);
        QCOMPARE(stack.at(x, 79), Colours::Black);
        QCOMPARE(stack.at(x, 80), Colours::Black);
        QCOMPARE(stack.at(x, 81), Colours::Black);
        QCOMPARE(stack.at(x, 82), Grey);
    }
}

QTEST_MAIN(SurfaceTest)
#include "tst_surface.moc"
