// SPDX-License-Identifier: GPL-3.0-or-later
// The greeting card is built after the window's first paint or when first used, whichever
// comes first; either way it is the same card.

#include "assets/Colours.h"
#include "drawing/Trace.h"
#include "support/FormFixture.h"
#include "support/GreetingCard.h"
#include "support/VirtualClock.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// A window that has never been shown, so it has never painted and its warm-up never ran.
struct UnpaintedForm {
    UnpaintedForm()
    {
        prepareApplication();
        form = std::make_unique<TForm1>(clock, trace, [](const QString &) {});
    }
    VirtualClock clock;
    Trace trace;
    std::unique_ptr<TForm1> form;
};

void verifyCard(TForm1 &form)
{
    QPlainTextEdit *card = form.Memo1.get();
    QCOMPARE(card->parentWidget(), &form);
    QVERIFY(card->isHidden());
    QCOMPARE(card->geometry(), QRect(8, 8, 481, 353));
    QCOMPARE(card->toPlainText().split(QLatin1Char('\n')), GreetingCardLines);
    const QFontInfo font(card->font());
    QVERIFY2(font.family().startsWith(QStringLiteral("Z003")), qPrintable(font.family()));
    QCOMPARE(font.pixelSize(), 24);
    QVERIFY(font.italic());
    QCOMPARE(card->palette().color(QPalette::Base).rgb(), Colours::Silver);
    QCOMPARE(card->palette().color(QPalette::Text).rgb(), Colours::Green);
    QCOMPARE(card->frameStyle(), QFrame::WinPanel | QFrame::Sunken);
    QCOMPARE(card->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(card->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(form.BitBtn2->nextInFocusChain(), card); // the last tab stop
    QCOMPARE(form.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).last(), card); // topmost
}

} // namespace

class CardTest : public QObject
{
    Q_OBJECT

private slots:
    void builtOnlyAfterTheFirstPaint();
    void builtOnFirstUse();
    void builtByTheWarmUp();
    void showsOnTimeBeforeTheWarmUp();
};

// Start-up leaves the card out: a window that has not painted yet has not built it.
void CardTest::builtOnlyAfterTheFirstPaint()
{
    UnpaintedForm unpainted;
    QCoreApplication::processEvents();
    QVERIFY(!unpainted.form->Memo1.isBuilt());

    FormFixture f;
    QVERIFY(f.shown);
    QCoreApplication::processEvents();
    QVERIFY(f.form->Memo1.isBuilt());
}

// First in this executable: the handwriting face is read on this first use too.
void CardTest::builtOnFirstUse()
{
    UnpaintedForm unpainted;
    verifyCard(*unpainted.form);
}

void CardTest::builtByTheWarmUp()
{
    FormFixture f;
    QCoreApplication::processEvents();
    verifyCard(*f.form);
}

// A replay on a window whose warm-up has not run builds the card when it is due: it shows
// after the 3 s pause that follows the strokes, written in its font, for 3 s.
void CardTest::showsOnTimeBeforeTheWarmUp()
{
    UnpaintedForm unpainted;
    TForm1 &form = *unpainted.form;
    QList<bool> shown;
    QImage card;
    unpainted.clock.setOnPause([&](int ms) {
        shown << (form.Memo1.isBuilt() && !form.Memo1->isHidden());
        if (ms == 3000 && shown.last())
            card = form.Memo1->grab().toImage();
    });
    form.dispatch().run([&] { form.LassehenClick(); });
    QCOMPARE(shown, (QList<bool>{false, true}));
    QVERIFY(form.Memo1->isHidden());
    QCOMPARE(card.size(), QSize(481, 353));
    QCOMPARE(card.pixel(240, 340), Colours::Silver);
    int green = 0;
    for (int y = 0; y < card.height(); ++y)
        for (int x = 0; x < card.width(); ++x)
            green += card.pixel(x, y) == Colours::Green;
    QVERIFY2(green > 500, qPrintable(QString::number(green))); // the greeting is written
}

QTEST_MAIN(CardTest)
#include "tst_card.moc"
