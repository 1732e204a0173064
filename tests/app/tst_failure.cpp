// The failure box: its text, caption, icon and button, and a timer that cannot be had.

#include "app/Failure.h"
#include "ui/RealClock.h"

#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <thread>

class FailureTest : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void boxLooksAsTheProgramsOwn();
    void timerThatCannotStartIsAFailure();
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

// Timers need an event loop; a thread without one cannot have them.
void FailureTest::timerThatCannotStartIsAFailure()
{
    QString message;
    std::thread([&] {
        try {
            RealClock clock;
            delete clock.createTimer(10, nullptr);
        } catch (const Failure &failure) {
            message = QString::fromStdString(failure.what());
        }
    }).join();
    QCOMPARE(message, QStringLiteral("Nicht genügend Timer verfügbar"));
}

QTEST_MAIN(FailureTest)
#include "tst_failure.moc"
