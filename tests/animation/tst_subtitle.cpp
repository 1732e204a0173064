// SPDX-License-Identifier: GPL-3.0-or-later
// The subtitle rule on its own, with no window: a window of at most forty characters that
// moves one character a frame, the first two frames alike.

#include "animation/Subtitle.h"

#include <QTest>

namespace {

// Forty-five characters, each telling its own position.
const QString Text = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRS");

} // namespace

class SubtitleTest : public QObject
{
    Q_OBJECT

private slots:
    void window_data();
    void window();
};

void SubtitleTest::window_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<QString>("shown");
    QTest::newRow("first frame") << 0 << Text.left(40);
    QTest::newRow("second, the same") << 1 << Text.left(40);
    QTest::newRow("third, one on") << 2 << Text.mid(1, 40);
    QTest::newRow("the last whole window") << 6 << Text.mid(5);
    QTest::newRow("shorter towards the end") << 44 << QStringLiteral("RS");
    QTest::newRow("the last character") << 45 << QStringLiteral("S");
    QTest::newRow("past the end") << 46 << QString();
}

void SubtitleTest::window()
{
    QFETCH(int, frame);
    QFETCH(QString, shown);
    QCOMPARE(subtitle(Text, frame), shown);
    QVERIFY(subtitle(Text, frame).size() <= 40);
}

QTEST_APPLESS_MAIN(SubtitleTest)
#include "tst_subtitle.moc"
