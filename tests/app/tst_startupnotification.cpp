// SPDX-License-Identifier: GPL-3.0-or-later
// The "remove:" message that ends a launcher's startup sequence, in the pieces it travels in:
// whole for every length of id, with its closing NUL in a piece of its own where the message
// fills its last piece, and the id written so that a launcher reads it back as it was.

#include "app/StartupNotificationX11.h"

#include <QTest>

#include <algorithm>

class StartupNotificationTest : public QObject
{
    Q_OBJECT

private slots:
    void piecesHoldTheWholeMessage_data();
    void piecesHoldTheWholeMessage();
    void idIsQuotedWhereALauncherWouldSplitIt_data();
    void idIsQuotedWhereALauncherWouldSplitIt();
};

namespace {

constexpr qsizetype PieceBytes = 20; // a client message's data

// The message as a launcher reassembles it: the pieces' bytes up to the first NUL; nothing
// where no piece has one.
QByteArray reassembled(const QList<QByteArray> &pieces)
{
    const QByteArray all = pieces.join();
    const qsizetype end = all.indexOf('\0');
    return end < 0 ? QByteArray() : all.left(end);
}

} // namespace

// Ids from 1 to 100 bytes long: every message length around a multiple of 20 bytes.
void StartupNotificationTest::piecesHoldTheWholeMessage_data()
{
    QTest::addColumn<QByteArray>("id");
    for (qsizetype length = 1; length <= 100; ++length) {
        const QByteArray id(length, 'n');
        QTest::addRow("a message of %d bytes", int(("remove: ID=" + id).size())) << id;
    }
}

void StartupNotificationTest::piecesHoldTheWholeMessage()
{
    QFETCH(QByteArray, id);
    const QByteArray message = "remove: ID=" + id;
    const QList<QByteArray> pieces = removeMessagePieces(id);
    QVERIFY(std::all_of(pieces.begin(), pieces.end(),
                        [](const QByteArray &piece) { return piece.size() == PieceBytes; }));
    // Just as many pieces as the message and its NUL need.
    QCOMPARE(pieces.size(), message.size() / PieceBytes + 1);
    QCOMPARE(reassembled(pieces), message);
}

void StartupNotificationTest::idIsQuotedWhereALauncherWouldSplitIt_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("as it is") << QByteArray("Bartkringel-42_TIME7")
                              << QByteArray("remove: ID=Bartkringel-42_TIME7");
    QTest::newRow("a space") << QByteArray("Knecht Ruprecht")
                             << QByteArray(R"(remove: ID="Knecht Ruprecht")");
    QTest::newRow("a quote") << QByteArray(R"(der "Sack")") << QByteArray(R"(remove: ID="der \"Sack\"")");
    QTest::newRow("a backslash") << QByteArray(R"(C:\Rute)") << QByteArray(R"(remove: ID="C:\\Rute")");
    QTest::newRow("an apostrophe, as it is")
        << QByteArray("Ruprecht's") << QByteArray("remove: ID=Ruprecht's");
    QTest::newRow("UTF-8, as it is") << QByteArray("Nikolaus-Müller")
                                     << QByteArray("remove: ID=Nikolaus-Müller");
}

void StartupNotificationTest::idIsQuotedWhereALauncherWouldSplitIt()
{
    QFETCH(QByteArray, id);
    QFETCH(QByteArray, message);
    QCOMPARE(reassembled(removeMessagePieces(id)), message);
}

QTEST_GUILESS_MAIN(StartupNotificationTest)
#include "tst_startupnotification.moc"
