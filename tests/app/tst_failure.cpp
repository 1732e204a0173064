// SPDX-License-Identifier: GPL-3.0-or-later
// The failure box: its text, caption, icon and button.

#include "app/Failure.h"

#include <QMessageBox>
#include <QTest>
#include <QTimer>

class FailureTest : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void boxLooksAsTheProgramsOwn();
};

void FailureTest::text_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a period is added") << "Nicht genügend Timer verfügbar"
                                       << "Nicht genügend Timer verfügbar.";
    QTest::newRow("even after one") << "Zugriffsverletzung."
                                    << "Zugriffsverletzung..";
    QTest::newRow("empty") << ""
                           << ".";
}

void FailureTest::text()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(failureText(message), shown);
}

void FailureTest::boxLooksAsTheProgramsOwn()
{
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        box->accept();
    });
    showFailure(QStringLiteral("Nicht genügend Timer verfügbar"));
    QCOMPARE(title, QStringLiteral("von Olvin"));
    QCOMPARE(text, QStringLiteral("Nicht genügend Timer verfügbar."));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

QTEST_MAIN(FailureTest)
#include "tst_failure.moc"
