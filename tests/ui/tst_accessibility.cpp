// SPDX-License-Identifier: GPL-3.0-or-later
// What screen readers are told about the window, through Qt's own accessibility interfaces:
// the roles, names, texts and states of its children, and what they hear as a visit goes on.

#include "animation/Subtitle.h"
#include "support/FormFixture.h"
#include "support/GreetingCard.h"
#include "support/PhaseTimings.h"
#include "support/Texts.h"
#include "ui/Label.h"
#include "ui/Layout.h"

#include <QAccessible>
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#include <QAccessibleAnnouncementEvent>
#endif
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

namespace {

// The window's children in reading order.
enum Child {
    // The values serve as child indexes in child(), so this order must match the one the window's
    // interface reports.
    Santa,
    Card,
    Hallo,
    Malmal,
    Restzeit,
    Countdown,
    Lassehen,
    Bewegmich,
    WithSound,
    Silent,
    Message,
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    Announcements, // a status bar whose notification says what is announced
#endif
    // Stays last, so that it equals the number of children: 11 from Qt 6.8 on, 12 before, with the
    // status bar.
    ChildCount
};

// One accessibility event as it was told. The source is not owned and is matched by address, so an
// entry is of use only while its window lives.
struct Heard {
    QAccessible::Event type;
    QAccessibleInterface *source;
    QString text; // the new name, or the text put in
};

// Global because Qt's update handler is a plain function and cannot carry a list of its own.
// init() empties it, so no test sees the events of another.
QList<Heard> heard;

// Records every event, also those of kinds it reads no text from: a focus event is kept with an
// empty text, which the focus test relies on.
void hear(QAccessibleEvent *event)
{
    QAccessibleInterface *source = event->accessibleInterface();
    QString text;
    // These events do not carry the name, so it is read from the source now, before a later step
    // changes it again.
    if (event->type() == QAccessible::NameChanged || event->type() == QAccessible::ObjectShow)
        text = source->text(QAccessible::Name);
    else if (event->type() == QAccessible::TextUpdated)
        text = static_cast<QAccessibleTextUpdateEvent *>(event)->textInserted();
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    else if (event->type() == QAccessible::Announcement)
        text = static_cast<QAccessibleAnnouncementEvent *>(event)->message();
#endif
    heard.append({event->type(), source, text});
}

// Qt keeps one interface per object, so asking again gives the same pointer and the tests can
// compare interfaces by address.
QAccessibleInterface *window(FormFixture &f)
{
    return QAccessible::queryAccessibleInterface(f.form.get());
}

QAccessibleInterface *child(FormFixture &f, Child index)
{
    return window(f)->child(index);
}

// The marker tells a child without a text interface, such as a button, from one whose text is
// merely empty, such as the message line at the start.
QString textOf(QAccessibleInterface *iface)
{
    QAccessibleTextInterface *text = iface->textInterface();
    return text ? text->text(0, text->characterCount()) : QStringLiteral("(no text)");
}

// What the source was told, in order: each new text of one kind of event.
QStringList told(QAccessibleInterface *source, QAccessible::Event type)
{
    QStringList texts;
    for (const Heard &event : std::as_const(heard))
        if (event.source == source && event.type == type)
            texts << event.text;
    return texts;
}

// What a screen reader was told to say wherever the focus is, in order: from Qt 6.8 on as
// announcements, before as the status bar's notification becoming showing.
QStringList announced()
{
    QStringList texts;
    for (const Heard &event : std::as_const(heard)) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        // Not narrowed to one source, since an announcement counts whichever object sends it.
        if (event.type == QAccessible::Announcement)
            texts << event.text;
#else
        // Other objects that become visible, such as the card, tell ObjectShow too; the role keeps
        // them out.
        if (event.type == QAccessible::ObjectShow && event.source->role() == QAccessible::Notification)
            texts << event.text;
#endif
    }
    return texts;
}

// What the countdown says through a whole phase: the time left at the start and every ten
// seconds, and each of the last five seconds.
QStringList spokenCountdown()
{
    QStringList said;
    for (int left = PhaseTimings::Seconds; left > 0; --left) {
        if (left % 10 == 0)
            said << QStringLiteral("Restzeit: %1").arg(left);
        else if (left <= 5)
            said << QString::number(left);
    }
    return said;
}

// A drawing phase run out, so that "Las mal Sehen!" is offered.
void phaseRunOut(FormFixture &f)
{
    // Talks first if "Mal mich!" is still disabled, so this works on a fresh window as well as
    // after a talk.
    f.startPhase();
    f.finishPhase();
    f.settle();
}

// And its replay, so that "Beweg mich!" is offered.
void replayed(FormFixture &f)
{
    phaseRunOut(f);
    f.click(f.form->Lassehen);
    f.settle();
}

enum class Step { PlainTalk, SubtitledTalk, Phase, Replay, Wobble };

// Asks about a window the way Qt 6.8 does when a window sets its title: while the window is
// still being built. Reads everything a screen reader would read then.
class AskWhileTitled final : public QObject
{
public:
    QAccessibleInterface *asked = nullptr;
    // -1 means the window was never asked, which differs from the 0 of a window asked before it
    // had children.
    int childrenThen = -1;
    QStringList read;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Installed on the application, the filter sees the events of all objects; only a title
        // change of the form matters.
        if (event->type() != QEvent::WindowTitleChange || !qobject_cast<TForm1 *>(watched))
            return false;
        // Asking creates the interface, and Qt then keeps it for the window's whole life. It must
        // therefore look up its children when asked and not remember that there were none.
        asked = QAccessible::queryAccessibleInterface(watched);
        childrenThen = asked->childCount();
        // Appended, not replaced: a second title change would add a second name and fail the
        // comparison in the test.
        read << asked->text(QAccessible::Name);
        for (int i = 0; i < childrenThen; ++i) {
            QAccessibleInterface *each = asked->child(i);
            read << each->text(QAccessible::Name) << textOf(each);
            // The results are dropped; the point is that state and place can be asked for this
            // early at all.
            each->state();
            each->rect();
        }
        return false;
    }
};

} // namespace

// Each test builds a window of its own, drives it with real input and then reads either the
// interfaces as they stand or, through told() and announced(), the events gathered in heard. What
// holds only during a sequence is read from the clock's pause callback, because the click that
// starts a talk or a wobble returns only when it is over.
class AccessibilityTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { heard.clear(); }
    void windowIsAFrameNamedByItsCaption();
    void askedWhileTheWindowIsBuilt();
    void children_data();
    void children();
    void childAtFindsWhatIsOnTop_data();
    void childAtFindsWhatIsOnTop();
    void restzeitLabelsTheCountdown();
    void cardSpeaksOnlyWhileShown();
    void santaIsGoneWhileTheStrokesAreReplayed();
    void loudspeakerIsNamedOnlyWhileShown();
    void countdownTellsEverySecond();
    void subtitledTalkTellsTheWholeGreetingOncePerTalk();
    void plainTalkTellsNothing();
    void wobbleTellsTheTeasingOnce();
    void eachStepIsAnnounced_data();
    void eachStepIsAnnounced();
    void everyPhaseIsAnnouncedAlike();
    void focusIsNotToldForAControlThatLosesIt_data();
    void focusIsNotToldForAControlThatLosesIt();
};

void AccessibilityTest::initTestCase()
{
    // Sends Qt's accessibility events to hear(), for all tests in this executable.
    QAccessible::installUpdateHandler(hear);
    QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(platform);
    // Does what a connecting screen reader would bring about, as none runs during the tests. If a
    // check here fails, QTest skips all the tests, so none passes merely because nothing was told.
    platform->setActive(true);
    QVERIFY(QAccessible::isActive());
}

void AccessibilityTest::windowIsAFrameNamedByItsCaption()
{
    FormFixture f;
    QAccessibleInterface *frame = window(f);
    QVERIFY(frame);
    QCOMPARE(frame->role(), QAccessible::Window);
    QCOMPARE(frame->text(QAccessible::Name), QStringLiteral("Bartkringel"));
    QCOMPARE(frame->childCount(), ChildCount);
    for (int i = 0; i < ChildCount; ++i) {
        QAccessibleInterface *each = frame->child(i);
        QVERIFY(each && each->isValid());
        // The way down by index and the way back by parent and index must agree, as a screen
        // reader walks both.
        QCOMPARE(each->parent(), frame);
        QCOMPARE(frame->indexOfChild(each), i);
    }
}

// What the window told while it was being built holds once it is: the same interface then has
// every child, and the card was built last, above the other controls.
void AccessibilityTest::askedWhileTheWindowIsBuilt()
{
    AskWhileTitled early;
    qApp->installEventFilter(&early);
    FormFixture f;
    qApp->removeEventFilter(&early);
    QVERIFY(early.asked);
    QCOMPARE(early.read, QStringList({QStringLiteral("Bartkringel")}));
    QCOMPARE(early.childrenThen, 0);
    QCOMPARE(window(f), early.asked);
    QCOMPARE(early.asked->childCount(), ChildCount);
    QCOMPARE(early.asked->child(Santa)->text(QAccessible::Name), QStringLiteral("Weihnachtsmann"));
    QCOMPARE(textOf(early.asked->child(Countdown)), QString::number(PhaseTimings::Seconds));
    QCOMPARE(early.asked->child(Countdown)->rect(),
             QRect(f.form->mapToGlobal(Layout::Label6.topLeft()), Layout::Label6.size()));
    QWidget *topmost = nullptr;
    for (QObject *object : f.form->children())
        if (auto *control = qobject_cast<QWidget *>(object))
            topmost = control;
    QCOMPARE(topmost, static_cast<QWidget *>(f.form->Memo1.get()));
}

// The window as it first appears: "(no text)" where the child has no text to read.
void AccessibilityTest::children_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("showing");
    QTest::addColumn<QRect>("area");
    const QString none = QStringLiteral("(no text)");
    const QString atStart = QString::number(PhaseTimings::Seconds);
    // clang-format off
    QTest::newRow("Santa")      << int(Santa) << QAccessible::Graphic << "Weihnachtsmann" << none << true << Layout::Picture;
    QTest::newRow("hidden card") << int(Card) << QAccessible::EditableText << "" << "" << false << Layout::Memo1;
    QTest::newRow("Hallo")      << int(Hallo) << QAccessible::Button << "Hallo" << none << true << Layout::Hallo.adjusted(0, -5, 5, 0);
    QTest::newRow("Mal mich!")  << int(Malmal) << QAccessible::Button << "Mal mich!" << none << true << Layout::Malmal;
    QTest::newRow("Restzeit:")  << int(Restzeit) << QAccessible::StaticText << "Restzeit:" << "Restzeit:" << true << Layout::Label5;
    QTest::newRow("countdown")  << int(Countdown) << QAccessible::StaticText << atStart << atStart << true << Layout::Label6;
    QTest::newRow("Las mal Sehen!") << int(Lassehen) << QAccessible::Button << "Las mal Sehen!" << none << true << Layout::Lassehen;
    QTest::newRow("Beweg mich!") << int(Bewegmich) << QAccessible::Button << "Beweg mich!" << none << true << Layout::Bewegmich;
    QTest::newRow("hidden loudspeaker") << int(WithSound) << QAccessible::Button << "" << none << false << Layout::Loudspeaker;
    QTest::newRow("crossed-out loudspeaker") << int(Silent) << QAccessible::Button << "ohne Lautsprecher" << none << true << Layout::Loudspeaker;
    QTest::newRow("empty message line") << int(Message) << QAccessible::StaticText << "" << "" << true << Layout::Label1;
    // clang-format on
}

void AccessibilityTest::children()
{
    QFETCH(int, index);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(bool, showing);
    QFETCH(QRect, area);
    FormFixture f;
    QAccessibleInterface *each = child(f, Child(index));
    QCOMPARE(each->role(), role);
    QCOMPARE(each->text(QAccessible::Name), name);
    QCOMPARE(textOf(each), text);
    // The flag is a one-bit field, and the negation turns it into the bool that the comparison
    // needs.
    QCOMPARE(!each->state().invisible, showing);
    if (showing)
        QCOMPARE(each->rect(), QRect(f.form->mapToGlobal(area.topLeft()), area.size()));
}

void AccessibilityTest::childAtFindsWhatIsOnTop_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("found");
    QTest::newRow("picture") << QPoint(250, 200) << int(Santa);
    // The card lies above the picture in the stack, so a lookup that ignored visibility would find
    // it here.
    QTest::newRow("picture, where the hidden card would be") << QPoint(20, 20) << int(Santa);
    QTest::newRow("button") << Layout::Hallo.center() << int(Hallo);
    QTest::newRow("label") << Layout::Label6.center() << int(Countdown);
    QTest::newRow("loudspeaker shown, not the hidden one") << Layout::Loudspeaker.center() << int(Silent);
}

void AccessibilityTest::childAtFindsWhatIsOnTop()
{
    QFETCH(QPoint, point);
    QFETCH(int, found);
    FormFixture f;
    // childAt() takes screen coordinates, so a point of the form has to be mapped first.
    const QPoint global = f.form->mapToGlobal(point);
    QCOMPARE(window(f)->childAt(global.x(), global.y()), child(f, Child(found)));
}

void AccessibilityTest::restzeitLabelsTheCountdown()
{
    FormFixture f;
    // Each pair holds the other object and what that object is to the one asked. Asked of
    // "Restzeit:", the answer is the countdown, as the thing labelled.
    const auto related = child(f, Restzeit)->relations(QAccessible::Labelled);
    QCOMPARE(related.size(), 1);
    QCOMPARE(related.first().first, child(f, Countdown));
    // The link is given from the label's side only.
    QVERIFY(child(f, Countdown)->relations().isEmpty());
}

void AccessibilityTest::cardSpeaksOnlyWhileShown()
{
    FormFixture f;
    QString nameShown;
    QString textShown;
    f.clock.setOnPause([&](int) {
        if (f.form->Memo1.isBuilt() && f.form->Memo1->isVisible()) {
            nameShown = child(f, Card)->text(QAccessible::Name);
            textShown = textOf(child(f, Card));
        }
    });
    replayed(f);
    QCOMPARE(nameShown, QStringLiteral("Grußkarte"));
    QCOMPARE(textShown, f.form->Memo1->toPlainText());
    QVERIFY(textShown.contains(QStringLiteral("schönes Weihnachtsfest")));
    QVERIFY(child(f, Card)->state().invisible);
    QCOMPARE(child(f, Card)->text(QAccessible::Name), QString());
    QCOMPARE(textOf(child(f, Card)), QString());
    QCOMPARE(child(f, Card)->childCount(), 0);
}

void AccessibilityTest::santaIsGoneWhileTheStrokesAreReplayed()
{
    FormFixture f;
    phaseRunOut(f);
    QList<bool> santaShowing;
    // One entry for each pause of the replay, so a single pause with Santa showing is enough to
    // fail.
    f.clock.setOnPause([&](int) { santaShowing << !child(f, Santa)->state().invisible; });
    f.click(f.form->Lassehen);
    f.settle();
    // Without this the count below would also be 0 if the replay had made no pause at all.
    QVERIFY(!santaShowing.isEmpty());
    QCOMPARE(santaShowing.count(true), 0);
    // He stays away after the replay has ended, until "Beweg mich!" brings him back.
    QVERIFY(child(f, Santa)->state().invisible);
    QCOMPARE(child(f, Santa)->text(QAccessible::Name), QString());
    f.click(f.form->Bewegmich);
    QVERIFY(!child(f, Santa)->state().invisible);
    QCOMPARE(child(f, Santa)->text(QAccessible::Name), QStringLiteral("Weihnachtsmann"));
}

void AccessibilityTest::loudspeakerIsNamedOnlyWhileShown()
{
    FormFixture f;
    QStringList namesDuringTalk;
    f.clock.setOnPause([&](int) {
        // Only the first pause is read; later ones find the list filled.
        if (namesDuringTalk.isEmpty())
            namesDuringTalk << child(f, WithSound)->text(QAccessible::Name)
                            << child(f, Silent)->text(QAccessible::Name);
    });
    f.click(f.form->BitBtn2);
    // The loudspeakers change places only after the talk: while it runs, the crossed-out one is
    // still the one named.
    QCOMPARE(namesDuringTalk, QStringList({QString(), QStringLiteral("ohne Lautsprecher")}));
    QCOMPARE(child(f, WithSound)->text(QAccessible::Name), QStringLiteral("mit Lautsprecher"));
    QVERIFY(!child(f, WithSound)->state().invisible);
    QCOMPARE(child(f, Silent)->text(QAccessible::Name), QString());
    QVERIFY(child(f, Silent)->state().invisible);
    // Lets what the talk held back go through before the next button is clicked.
    f.settle();
    f.click(f.form->BitBtn1);
    QCOMPARE(child(f, WithSound)->text(QAccessible::Name), QString());
    QCOMPARE(child(f, Silent)->text(QAccessible::Name), QStringLiteral("ohne Lautsprecher"));
}

void AccessibilityTest::countdownTellsEverySecond()
{
    FormFixture f;
    f.startPhase();
    heard.clear();
    f.clock.advance(PhaseTimings::CountdownMs);
    QAccessibleInterface *countdown = child(f, Countdown);
    const QString afterOne = QString::number(PhaseTimings::Seconds - 1);
    QCOMPARE(told(countdown, QAccessible::NameChanged), QStringList({afterOne}));
    QCOMPARE(told(countdown, QAccessible::TextUpdated), QStringList({afterOne}));
    QCOMPARE(textOf(countdown), afterOne);
    f.finishPhase();
    QStringList seconds;
    for (int left = PhaseTimings::Seconds - 1; left >= 0; --left)
        seconds << QString::number(left);
    QCOMPARE(told(countdown, QAccessible::TextUpdated), seconds);
    QCOMPARE(told(countdown, QAccessible::NameChanged), seconds);
    QVERIFY(told(child(f, Restzeit), QAccessible::TextUpdated).isEmpty());
}

// The subtitles run the greeting through the message line a piece at a time; a screen reader
// is told the whole greeting as the talk begins and the empty line as it ends, each talk.
void AccessibilityTest::subtitledTalkTellsTheWholeGreetingOncePerTalk()
{
    FormFixture f;
    QAccessibleInterface *message = child(f, Message);
    QStringList readDuringTalk;
    // Reads the line at each pause, to show that it holds the whole greeting throughout while the
    // events came only twice.
    f.clock.setOnPause([&](int) { readDuringTalk << textOf(message); });
    f.click(f.form->BitBtn2);
    // Two events for each talk: the greeting as it begins and the empty line as it ends.
    const QStringList once = {Texts::Greeting, QString()};
    QCOMPARE(told(message, QAccessible::TextUpdated), once);
    QCOMPARE(told(message, QAccessible::NameChanged), once);
    f.settle();
    f.click(f.form->BitBtn1); // the plain talk, which offers the crossed-out loudspeaker again
    f.settle();
    f.click(f.form->BitBtn2);
    QCOMPARE(told(message, QAccessible::TextUpdated), once + once);
    QCOMPARE(told(message, QAccessible::NameChanged), once + once);
    // Two subtitled talks with the greeting readable at every subtitle frame. The plain talk in
    // between adds readings too, but none of the greeting.
    QCOMPARE(readDuringTalk.count(Texts::Greeting), 2 * SubtitleFrames);
    QCOMPARE(textOf(message), QString());
}

void AccessibilityTest::plainTalkTellsNothing()
{
    FormFixture f;
    f.talk();
    // heard still holds everything since before the window was built, so building it must not tell
    // these texts either.
    QVERIFY(told(child(f, Message), QAccessible::TextUpdated).isEmpty());
    QVERIFY(told(child(f, Countdown), QAccessible::TextUpdated).isEmpty());
}

void AccessibilityTest::wobbleTellsTheTeasingOnce()
{
    FormFixture f;
    replayed(f);
    QAccessibleInterface *message = child(f, Message);
    QStringList readDuringWobble;
    f.clock.setOnPause([&](int) { readDuringWobble << textOf(message); });
    // The talk and replay that lead up to the wobble are not part of what is checked.
    heard.clear();
    f.click(f.form->Bewegmich);
    QCOMPARE(told(message, QAccessible::TextUpdated), QStringList({Texts::Teasing, QString()}));
    QCOMPARE(told(message, QAccessible::NameChanged), QStringList({Texts::Teasing, QString()}));
    // Guards the next check, which would also hold for an empty list.
    QVERIFY(!readDuringWobble.isEmpty());
    QCOMPARE(readDuringWobble.count(Texts::Teasing), readDuringWobble.size());
}

// Each step says what a listener would miss: Santa's words, the card, the time left, and
// which step is offered when it ends. The countdown speaks at the start, every ten seconds
// and each of the last five seconds; the offered step follows its zero at once.
void AccessibilityTest::eachStepIsAnnounced_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QStringList>("said");
    const QString card = GreetingCardLines.join(u' ').simplified();
    QTest::newRow("plain talk") << int(Step::PlainTalk) << QStringList{"Mal mich!"};
    QTest::newRow("subtitled talk") << int(Step::SubtitledTalk) << QStringList{Texts::Greeting, "Mal mich!"};
    QTest::newRow("drawing phase") << int(Step::Phase) << spokenCountdown() + QStringList{"Las mal Sehen!"};
    QTest::newRow("replay") << int(Step::Replay) << QStringList{card, "Beweg mich!"};
    QTest::newRow("wobble") << int(Step::Wobble) << QStringList{Texts::Teasing, "Mal mich!"};
}

void AccessibilityTest::eachStepIsAnnounced()
{
    QFETCH(int, step);
    QFETCH(QStringList, said);
    FormFixture f;
    // Each later step needs the ones before it, so the preparation adds up: a phase needs the
    // talk, the replay also a phase run out, and the wobble also the replay. The talk comes first
    // even for the phase, or startPhase() would talk by itself and "Mal mich!" would be heard in
    // the wrong row.
    if (step == int(Step::Phase) || step == int(Step::Replay) || step == int(Step::Wobble))
        f.talk();
    if (step == int(Step::Replay) || step == int(Step::Wobble))
        phaseRunOut(f);
    if (step == int(Step::Wobble))
        f.click(f.form->Lassehen);
    // Whatever the preparation left queued must be told before the list is cleared, or it would
    // count towards the step.
    f.settle();
    heard.clear();
    switch (Step(step)) {
    case Step::PlainTalk:
        f.talk();
        break;
    case Step::SubtitledTalk:
        f.click(f.form->BitBtn2);
        break;
    case Step::Phase:
        f.startPhase();
        f.finishPhase();
        break;
    case Step::Replay:
        f.click(f.form->Lassehen);
        break;
    case Step::Wobble:
        f.click(f.form->Bewegmich);
        break;
    }
    // Lets through what the step left queued, so that the comparison sees all it announces.
    f.settle();
    QCOMPARE(announced(), said);
}

// The second phase starts from zero: the same cadence again.
void AccessibilityTest::everyPhaseIsAnnouncedAlike()
{
    FormFixture f;
    phaseRunOut(f);
    f.click(f.form->Lassehen);
    f.click(f.form->Bewegmich);
    f.settle();
    heard.clear();
    f.startPhase();
    f.clock.advance(10 * PhaseTimings::CountdownMs);
    QCOMPARE(announced(), spokenCountdown().first(2));
}

// A button that loses the focus as it is disabled or hidden is not said to have it: Qt's
// clearFocus() tells a focus event for it, and a screen reader would move there.
void AccessibilityTest::focusIsNotToldForAControlThatLosesIt_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("a loudspeaker hidden after the subtitled talk") << int(Qt::Key_Tab);
    // 0 stands for no key: the focus stays on "Hallo", where it is when the window opens.
    QTest::newRow("a step button disabled after the plain talk") << 0;
}

void AccessibilityTest::focusIsNotToldForAControlThatLosesIt()
{
    QFETCH(int, key);
    FormFixture f;
    if (key)
        f.press(Qt::Key(key)); // from "Hallo" to the crossed-out loudspeaker
    QPushButton *started = key ? f.form->BitBtn2 : f.form->Hallo;
    // Makes sure that the button has the focus to lose; otherwise the checks below would prove
    // nothing.
    QVERIFY(started->hasFocus());
    // Drops the focus event that was rightly told when the button gained the focus.
    heard.clear();
    // Space works the focused button from the keyboard, so the focus is on it when it is hidden or
    // disabled.
    f.press(Qt::Key_Space);
    f.settle();
    QVERIFY(!started->hasFocus());
    // The focus must not pass to another control either, so no widget has it afterwards.
    QVERIFY(!QApplication::focusWidget());
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(started);
    // told() gives one entry, with an empty text, for each focus event of this button, so an empty
    // list means there was none.
    QVERIFY(told(button, QAccessible::Focus).isEmpty());
}

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
