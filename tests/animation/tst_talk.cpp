// SPDX-License-Identifier: GPL-3.0-or-later
// Santa's talks on the virtual clock: which frame is on screen at the start of each pause,
// the subtitles, and the hand-over to "Mal mich!".

#include "animation/Subtitle.h"
#include "support/FormFixture.h"
#include "support/Sequences.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/Picture.h"

#include <QAccessible>
#include <QPushButton>
#include <QTest>

namespace {

const QRect Mouth(QPoint(264, 226), QPoint(326, 252));

struct Shown {
    int milliseconds;
    int frame;
    QString subtitle;
    bool onScreen = true; // the frame and the subtitle were painted to the screen before the pause
    bool operator==(const Shown &) const = default;
};

struct Recording {
    QList<Shown> timeline;
    QList<QImage> messages; // the message line as the surface held it at each pause
};

// Records, at the start of every pause, what the screen shows.
Recording record(FormFixture &f, const std::function<void()> &start)
{
    Recording recording;
    const PaintCounter mouthPaints(f.form.get(), Mouth);
    const PaintCounter messagePaints(f.form.get(), Layout::Label1);
    int mouthsBefore = 0;
    int messagesBefore = 0;
    f.clock.setOnPause([&](int ms) {
        const QString subtitle = f.form->Label1->caption();
        const bool onScreen = mouthPaints.count() > mouthsBefore &&
                              (subtitle.isEmpty() || messagePaints.count() > messagesBefore);
        mouthsBefore = mouthPaints.count();
        messagesBefore = messagePaints.count();
        recording.timeline << Shown{ms, f.frameOnScreen(), subtitle, onScreen};
        recording.messages << f.message();
    });
    start();
    f.clock.setOnPause(nullptr);
    return recording;
}

QList<Shown> recordTimeline(FormFixture &f, const std::function<void()> &start)
{
    return record(f, start).timeline;
}

bool showsLime(const QImage &message)
{
    for (int y = 0; y < message.height(); ++y)
        for (int x = 0; x < message.width(); ++x)
            if (message.pixel(x, y) == qRgb(0, 255, 0))
                return true;
    return false;
}

QList<Shown> plainTalk()
{
    const QList<Shown> cycle{{200, 2, {}}, {250, 3, {}}, {200, 2, {}}, {200, 4, {}},
                             {200, 3, {}}, {150, 2, {}}, {200, 1, {}}};
    QList<Shown> talk;
    for (int i = 0; i < Sequences::TalkCycles; ++i)
        talk << cycle;
    return talk;
}

// The pictures whose visible flag is set, by number: "25678" while Image2 and the four
// wobble frames are visible. Hiding only marks, so this is what the window reports (to a
// screen reader too), not what the screen shows.
QString visiblePictures(const TForm1 &form)
{
    const Picture *pictures[] = {form.Image1, form.Image2, form.Image3, form.Image4,
                                 form.Image5, form.Image6, form.Image7, form.Image8};
    QString numbers;
    for (int n = 1; n <= 8; ++n)
        if (pictures[n - 1]->isVisible())
            numbers += QString::number(n);
    return numbers;
}

struct Visibility {
    QStringList pictures;   // visiblePictures() at each pause
    QList<bool> santaShown; // whether a screen reader finds Santa's picture then
};

Visibility recordVisibility(FormFixture &f, const std::function<void()> &start)
{
    Visibility recorded;
    // The window's first accessible child, in reading order, is Santa's picture.
    QAccessibleInterface *santa = QAccessible::queryAccessibleInterface(f.form.get())->child(0);
    f.clock.setOnPause([&](int) {
        recorded.pictures << visiblePictures(*f.form);
        recorded.santaShown << !santa->state().invisible;
    });
    start();
    f.clock.setOnPause(nullptr);
    return recorded;
}

// A talk's pictures at each pause: the cycle repeated, each entry with the pictures that
// stay visible throughout.
QStringList repeated(const QStringList &cycle, int pauses, const QString &throughout)
{
    QStringList all;
    for (int i = 0; i < pauses; ++i)
        all << cycle[i % cycle.size()] + throughout;
    return all;
}

int total(const QList<Shown> &timeline)
{
    int sum = 0;
    for (const Shown &shown : timeline)
        sum += shown.milliseconds;
    return sum;
}

} // namespace

class TalkTest : public QObject
{
    Q_OBJECT

private slots:
    void plainTalkTimeline();
    void firstTalkShowsTheStackedPicturesAbove();
    void loudspeakerPlaysThePlainTalkLikeHallo();
    void subtitledTalkTimeline();
    void subtitles_data();
    void subtitles();
    void subtitledTalkEndsWithAnEmptyMessageLine();
    void visiblePicturesAtEachPause_data();
    void visiblePicturesAtEachPause();
};

void TalkTest::plainTalkTimeline()
{
    FormFixture f;
    f.talk(); // the first talk leaves every talk frame hidden
    const QList<Shown> timeline = recordTimeline(f, [&] {
        f.click(f.form->BitBtn2);
        f.settle();
        f.click(f.form->BitBtn1);
    });
    QCOMPARE(timeline.mid(Sequences::SubtitledTalkPauses), plainTalk());
    QCOMPARE(total(timeline.mid(Sequences::SubtitledTalkPauses)), 9800);
    QVERIFY(f.form->Image1->isVisible());
    QCOMPARE(f.frameOnScreen(), 1);
}

// At start all eight pictures are visible, stacked under Image1. A repainted talk frame
// brings the visible frames above it along, so the first cycle shows the wide-open mouth
// until the frames above have been hidden once.
void TalkTest::firstTalkShowsTheStackedPicturesAbove()
{
    FormFixture f;
    const QList<Shown> timeline = recordTimeline(f, [&] { f.talk(); });
    QList<Shown> expected = plainTalk();
    expected[0].frame = 4;
    expected[1].frame = 4;
    expected[2].frame = 4;
    QCOMPARE(timeline, expected);
}

void TalkTest::loudspeakerPlaysThePlainTalkLikeHallo()
{
    FormFixture f;
    f.click(f.form->BitBtn2);
    f.settle();
    QVERIFY(f.form->BitBtn1->isVisible());
    const QList<Shown> timeline = recordTimeline(f, [&] { f.click(f.form->BitBtn1); });
    QCOMPARE(timeline, plainTalk());
    QVERIFY(f.form->BitBtn2->isVisible());
    QVERIFY(!f.form->BitBtn1->isVisible());
    QVERIFY(!f.form->Hallo->isEnabled());
    QVERIFY(f.form->Malmal->isEnabled());
}

void TalkTest::subtitledTalkTimeline()
{
    FormFixture f;
    f.talk();
    const Recording recording = record(f, [&] { f.click(f.form->BitBtn2); });
    const QList<Shown> &timeline = recording.timeline;
    QCOMPARE(timeline.size(), Sequences::SubtitledTalkPauses);
    QCOMPARE(total(timeline), 18525);
    const int frames[] = {3, 2, 4};
    const int pauses[] = {100, 125, 75};
    for (int i = 0; i < Sequences::SubtitledTalkPauses; ++i) {
        QCOMPARE(timeline[i].milliseconds, pauses[i % 3]);
        // Image4 is hidden before its pause, yet nothing draws over it until the next frame.
        QCOMPARE(timeline[i].frame, frames[i % 3]);
        QVERIFY(timeline[i].onScreen);
        QVERIFY(showsLime(recording.messages[i]));
        if (i > 0 && timeline[i].subtitle != timeline[i - 1].subtitle)
            QVERIFY(recording.messages[i] != recording.messages[i - 1]);
    }
    QCOMPARE(f.frameOnScreen(), 1);
}

void TalkTest::subtitles_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<QString>("text");
    QTest::newRow("first") << 0 << "Hallo liebe Freunde, ich will mal sehen ";
    QTest::newRow("second, the same") << 1 << "Hallo liebe Freunde, ich will mal sehen ";
    QTest::newRow("third, one on") << 2 << "allo liebe Freunde, ich will mal sehen w";
    QTest::newRow("middle") << 100 << "f und die Uhr startet. Malen mit linker ";
    QTest::newRow("last of 40") << 183 << "eichnung ohne Vorlage ansehen. Viel Spaß";
    QTest::newRow("last, 39 characters") << 184 << "ichnung ohne Vorlage ansehen. Viel Spaß";
}

void TalkTest::subtitles()
{
    QFETCH(int, frame);
    QFETCH(QString, text);
    FormFixture f;
    const QList<Shown> timeline = recordTimeline(f, [&] { f.click(f.form->BitBtn2); });
    QCOMPARE(timeline[frame].subtitle, text);
    QCOMPARE(subtitle(f.form->Begruessung, frame), text);
}

void TalkTest::subtitledTalkEndsWithAnEmptyMessageLine()
{
    FormFixture f;
    f.click(f.form->BitBtn2);
    QVERIFY(f.form->Label1->caption().isEmpty());
    QVERIFY(f.form->BitBtn1->isVisible());
    QVERIFY(!f.form->BitBtn2->isVisible());
    QCOMPARE(f.screen().pixel(300, 420), qRgb(0, 0, 0));
}

// Written out by hand from the frame lists, not taken from the code. Only Image1 and the
// frame of the moment are visible, and the wobble frames 5 to 8 while the window has not
// wobbled yet (they start visible, stacked under Image1). In the subtitled talk the third
// frame, Image4, is hidden before its pause: it stays on screen, but for those 75 ms the
// window reports no mouth picture, and after a visit no picture at all.
void TalkTest::visiblePicturesAtEachPause_data()
{
    QTest::addColumn<bool>("afterAVisit");
    QTest::addColumn<bool>("subtitled");
    QTest::addColumn<QStringList>("pictures");
    const QStringList plain{"2", "3", "2", "4", "3", "2", "1"};
    const QStringList subtitled{"3", "2", ""};
    const int plainPauses = int(Sequences::PlainTalkPauses);
    const int subtitledPauses = Sequences::SubtitledTalkPauses;
    QTest::newRow("plain, before any wobble")
        << false << false << repeated(plain, plainPauses, QStringLiteral("5678"));
    QTest::newRow("plain, after a visit") << true << false << repeated(plain, plainPauses, QString());
    QTest::newRow("subtitled, before any wobble")
        << false << true << repeated(subtitled, subtitledPauses, QStringLiteral("5678"));
    QTest::newRow("subtitled, after a visit")
        << true << true << repeated(subtitled, subtitledPauses, QString());
}

void TalkTest::visiblePicturesAtEachPause()
{
    QFETCH(bool, afterAVisit);
    QFETCH(bool, subtitled);
    QFETCH(QStringList, pictures);
    FormFixture f;
    f.talk(); // the first talk leaves the mouth frames hidden
    if (afterAVisit) {
        f.startPhase();
        f.finishPhase();
        f.click(f.form->Lassehen);
        f.settle();
        f.click(f.form->Bewegmich);
        f.settle();
    }
    if (!subtitled) { // the loudspeaker offers the plain talk after a subtitled one
        f.click(f.form->BitBtn2);
        f.settle();
    }
    const Visibility recorded =
        recordVisibility(f, [&] { f.click(subtitled ? f.form->BitBtn2 : f.form->BitBtn1); });
    QCOMPARE(recorded.pictures, pictures);
    for (int i = 0; i < pictures.size(); ++i)
        QCOMPARE(recorded.santaShown[i], !pictures[i].isEmpty());
    QCOMPARE(visiblePictures(*f.form), afterAVisit ? QStringLiteral("1") : QStringLiteral("15678"));
}

QTEST_MAIN(TalkTest)
#include "tst_talk.moc"
