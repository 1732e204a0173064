// SPDX-License-Identifier: GPL-3.0-or-later
// The window as it first appears: every control where it belongs, in its starting state.

#include "assets/Colours.h"
#include "engine/Timer.h"
#include "support/FormFixture.h"
#include "support/GreetingCard.h"
#include "support/PhaseTimings.h"
#include "support/Sequences.h"
#include "support/Texts.h"
#include "ui/Label.h"
#include "ui/Picture.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResource>
#include <QTest>
#include <QWindow>

#include <cstdlib>

// Checks the window as it stands right after it is built: geometry, colours on screen, button
// states, module values, fonts and keyboard focus. Each test function makes its own FormFixture,
// so nothing done to one form, such as a key press or a maximise request, reaches the next test or
// data row. The functions ending in _data fill tables, and Qt Test runs the function of the
// matching name once per row.
class StartStateTest : public QObject
{
    Q_OBJECT

private slots:
    void windowIsFixedAndCaptioned();
    void maximisingIsUndone();
    void titleBarColoursStandOut();
    void screenPixels_data();
    void screenPixels();
    void buttons_data();
    void buttons();
    void moduleState();
    void form1IsTheWindowWhileItLives();
    void greetingCardLines();
    void fontsAreBuiltIn();
    void focusStartsOnHallo();
    void enterAndSpaceClickHallo_data();
    void enterAndSpaceClickHallo();
    void tabMovesAmongEnabledButtons();
};

// A fixed size shows only in all three sizes together: the current size alone would also pass for
// a window the user can resize.
void StartStateTest::windowIsFixedAndCaptioned()
{
    FormFixture f;
    QVERIFY(f.shown);
    QCOMPARE(f.form->windowTitle(), QStringLiteral("Bartkringel"));
    QCOMPARE(f.form->size(), QSize(502, 447));
    QCOMPARE(f.form->minimumSize(), QSize(502, 447));
    QCOMPARE(f.form->maximumSize(), QSize(502, 447));
    const Qt::WindowFlags flags = f.form->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
}

// As the maximise button of a title bar drawn by Qt itself asks, whatever the flags say.
void StartStateTest::maximisingIsUndone()
{
    FormFixture f;
    f.form->windowHandle()->setWindowStates(Qt::WindowMaximized);
    QCoreApplication::processEvents(); // the window system's answers
    // The widget and its QWindow each keep a state of their own, so both are compared; one could
    // be back to normal while the other still says maximised.
    QCOMPARE(f.form->windowState(), Qt::WindowNoState);
    QCOMPARE(f.form->windowHandle()->windowStates(), Qt::WindowNoState);
    QCOMPARE(f.form->size(), QSize(502, 447));
}

// Qt's own title bar (Wayland) writes the title in WindowText, or in the disabled group's
// WindowText while the window is inactive, on Window.
void StartStateTest::titleBarColoursStandOut()
{
    FormFixture f;
    const QPalette palette = QGuiApplication::palette();
    // qGray weighs a colour down to one brightness from 0 to 255, so two hues of equal brightness
    // count as no contrast. With a bar at 200, text passes at 100 or darker. The absolute
    // difference lets light text on a dark bar pass too.
    const int bar = qGray(palette.color(QPalette::Active, QPalette::Window).rgb());
    QVERIFY(std::abs(qGray(palette.color(QPalette::Active, QPalette::WindowText).rgb()) - bar) >= 100);
    QVERIFY(std::abs(qGray(palette.color(QPalette::Disabled, QPalette::WindowText).rgb()) - bar) >= 100);
}

// The points sit at edges where an error of one pixel would show. The form is 502 by 447, so x 501
// and y 446 are its last column and row.
void StartStateTest::screenPixels_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("picture green") << QPoint(10, 10) << qRgb(0, 131, 0);
    QTest::newRow("grey right of the picture, x 500") << QPoint(500, 100) << Colours::WindowGrey;
    QTest::newRow("grey right of the picture, x 501") << QPoint(501, 374) << Colours::WindowGrey;
    QTest::newRow("grey below the picture, y 375") << QPoint(250, 375) << Colours::WindowGrey;
    QTest::newRow("grey at the bottom right") << QPoint(501, 446) << Colours::WindowGrey;
    QTest::newRow("Label5 green") << QPoint(182, 399) << Colours::Green;
    QTest::newRow("Label6 yellow") << QPoint(288, 385) << Colours::Yellow;
    QTest::newRow("Label6 ends at y 399") << QPoint(288, 400) << Colours::WindowGrey;
    QTest::newRow("Label1 black") << QPoint(495, 440) << Colours::Black;
    QTest::newRow("grey left of Label1") << QPoint(87, 420) << Colours::WindowGrey;
}

void StartStateTest::screenPixels()
{
    QFETCH(QPoint, point);
    QFETCH(QRgb, colour);
    FormFixture f;
    QCOMPARE(f.screen().pixel(point), colour);
}

void StartStateTest::buttons_data()
{
    // The column types must match the values streamed into the rows exactly; only a plain string
    // literal is turned into a QString on the way.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("caption");
    // Raised and resting buttons share a bottom edge: 379 + 22 and 384 + 17 both give 401, so
    // Hallo stands 5 pixels taller than its neighbours.
    QTest::newRow("Hallo raised") << "Hallo" << QRect(8, 379, 80, 22) << true << true << "Hallo";
    QTest::newRow("Malmal resting") << "Malmal" << QRect(96, 384, 75, 17) << false << true << "Mal mich!";
    QTest::newRow("Lassehen resting")
        << "Lassehen" << QRect(297, 384, 89, 17) << false << true << "Las mal Sehen!";
    QTest::newRow("Bewegmich resting")
        << "Bewegmich" << QRect(401, 384, 89, 17) << false << true << "Beweg mich!";
    // BitBtn1 and BitBtn2 lie on the same rectangle, and just one of them may be visible at the
    // start.
    QTest::newRow("BitBtn1 hidden") << "BitBtn1" << QRect(8, 408, 73, 33) << true << false << "";
    QTest::newRow("BitBtn2 shown") << "BitBtn2" << QRect(8, 408, 73, 33) << true << true << "";
}

void StartStateTest::buttons()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(bool, enabled);
    QFETCH(bool, visible);
    QFETCH(QString, caption);
    FormFixture f;
    TForm1 &form = *f.form;
    const QMap<QString, QPushButton *> buttons{{"Hallo", form.Hallo},       {"Malmal", form.Malmal},
                                               {"Lassehen", form.Lassehen}, {"Bewegmich", form.Bewegmich},
                                               {"BitBtn1", form.BitBtn1},   {"BitBtn2", form.BitBtn2}};
    // A name missing from the map yields a null pointer, which the next line would dereference, so
    // a new data row needs its entry above.
    QPushButton *button = buttons.value(name);
    QCOMPARE(button->geometry(), geometry);
    QCOMPARE(button->isEnabled(), enabled);
    // isVisible is true only when the parents are shown as well, so this relies on the fixture
    // having shown the form.
    QCOMPARE(button->isVisible(), visible);
    QCOMPARE(button->text(), caption);
#if QT_CONFIG(tooltip) // a Qt built without tooltips (the Windows and web builds') has none to show
    QVERIFY(button->toolTip().isEmpty());
#endif
}

void StartStateTest::moduleState()
{
    FormFixture f;
    TForm1 &form = *f.form;
    QVERIFY(!form.Malphase);
    QCOMPARE(form.Restzeit, 0);
    QCOMPARE(form.Spur.Zaehler, 0);
    QCOMPARE(form.surface().penPosition(), QPoint(0, 0));
    QVERIFY(std::all_of(form.Spur.SpurX.begin(), form.Spur.SpurX.end(), [](int x) { return x == 0; }));
    // Length and ending are written out here as well, so a slip in Texts::Greeting itself is
    // noticed even if the form takes its text from there.
    QCOMPARE(form.Begruessung.size(), 222);
    QVERIFY(form.Begruessung.endsWith(QStringLiteral("Viel Spaß")));
    QCOMPARE(form.Begruessung, Texts::Greeting);
    QVERIFY(form.Image1->isVisible());
    QVERIFY(form.Image8->isVisible());
    QCOMPARE(form.Label5->caption(), QStringLiteral("Restzeit:"));
    // The label already shows the full time while Restzeit is still 0.
    QCOMPARE(form.Label6->caption(), QString::number(PhaseTimings::Seconds));
    QVERIFY(form.Label1->caption().isEmpty());
    QVERIFY(!form.Memo1->isVisible());
    QVERIFY(form.Timer1->isEnabled());
    QCOMPARE(form.Timer1->interval(), PhaseTimings::CountdownMs);
    QCOMPARE(form.Timer2->interval(), PhaseTimings::SamplerMs);
}

void StartStateTest::form1IsTheWindowWhileItLives()
{
    {
        // The inner block ends the fixture's life, and the form's with it, before Form1 is looked
        // at again; it must then be null, not left pointing at a destroyed form.
        FormFixture f;
        QCOMPARE(Form1, f.form.get());
    }
    QCOMPARE(Form1, nullptr);
}

void StartStateTest::greetingCardLines()
{
    FormFixture f;
    // Splitting keeps empty parts, so blank lines of the card count in the comparison.
    const QStringList lines = f.form->Memo1->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines, GreetingCardLines);
}

// The typefaces come with the program, stored so that they can be used where they lie.
void StartStateTest::fontsAreBuiltIn()
{
    FormFixture f;
    for (const char *file : {":/fonts/LiberationSans-Regular.ttf", ":/fonts/LiberationSans-Bold.ttf",
                             ":/fonts/LiberationSans-Italic.ttf", ":/fonts/Z003-MediumItalic.t1"}) {
        const QResource font(QString::fromLatin1(file));
        QVERIFY2(font.isValid(), file);
        QCOMPARE(font.compressionAlgorithm(), QResource::NoCompression);
    }
    // QFontInfo names the font really in use; QFont would repeat the requested family even if
    // another had been substituted.
    QCOMPARE(QFontInfo(f.form->Hallo->font()).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(QFontInfo(f.form->Hallo->font()).pixelSize(), 11);
    QVERIFY(QFontInfo(f.form->Memo1->font()).family().startsWith(QStringLiteral("Z003")));
}

void StartStateTest::focusStartsOnHallo()
{
    FormFixture f;
    QCOMPARE(QApplication::focusWidget(), f.form->Hallo);
    QVERIFY(f.form->Hallo->isDefault());
}

void StartStateTest::enterAndSpaceClickHallo_data()
{
    QTest::addColumn<Qt::Key>("key");
    // Qt has separate codes for the two Enter keys. A QPushButton takes Space by itself, but Enter
    // only as a default or auto-default button.
    QTest::newRow("Enter") << Qt::Key_Return;
    QTest::newRow("keypad Enter") << Qt::Key_Enter;
    QTest::newRow("Space") << Qt::Key_Space;
}

void StartStateTest::enterAndSpaceClickHallo()
{
    QFETCH(Qt::Key, key);
    FormFixture f;
    f.press(key);
    // The exact number of pauses shows that the talk ran once and to its end. Malmal starts
    // disabled, so its being enabled is the click's doing.
    QCOMPARE(f.clock.pauses().size(), Sequences::PlainTalkPauses);
    QVERIFY(f.form->Malmal->isEnabled());
}

void StartStateTest::tabMovesAmongEnabledButtons()
{
    FormFixture f;
    // Tab passes over the three disabled buttons and the hidden BitBtn1, so BitBtn2 is the next
    // stop after Hallo.
    f.press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.form->BitBtn2);
    f.press(Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), f.form->Hallo);
}

QTEST_MAIN(StartStateTest)
#include "tst_startstate.moc"
