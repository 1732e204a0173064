// SPDX-License-Identifier: GPL-3.0-or-later
// One Santa per desktop session: two real starts on one session bus (the test runs under
// dbus-run-session) and a window manager. The second start brings the first one's window
// to the front and ends with 0, also while Santa talks; with no session bus, each start
// opens its own window. The Windows program, under Wine, is brought to the front alike.

#include "Visit.h"
#include "XDisplay.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

namespace {

const QString Title = QStringLiteral("Bartkringel");

QString xdotoolSays(const QStringList &arguments)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    xdotool.waitForFinished();
    return QString::fromLatin1(xdotool.readAllStandardOutput()).trimmed();
}

// The mapped windows titled "Bartkringel".
QStringList santaWindows()
{
    return xdotoolSays({"search", "--onlyvisible", "--name", "^Bartkringel$"})
        .split(u'\n', Qt::SkipEmptyParts);
}

QString activeWindow()
{
    return xdotoolSays({"getactivewindow"});
}

bool start(QProcess &program, bool sessionBus)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (!sessionBus) // not even one started for the display
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    startProgram(program, environment);
    return program.waitForStarted();
}

// Until its window is gone too, so that the next case cannot find it.
void end(QProcess &program)
{
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished();
    }
    waitUntil([] { return santaWindows().isEmpty(); }, 5000);
}

enum class Before { Nothing, Minimised, Talking };

} // namespace

class OneInstanceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void secondStartBringsTheFirstToTheFront_data();
    void secondStartBringsTheFirstToTheFront();
    void withoutASessionBusEachStartHasItsWindow();

private:
    XDisplay m_x;
    QProcess m_windowManager;
};

void OneInstanceTest::initTestCase()
{
    QVERIFY2(m_x.isOpen(), "no X display");
    // The Windows program (under Wine) finds the running one by Windows' own means.
    QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
                 !qEnvironmentVariableIsEmpty("BARTKRINGEL_RUNNER"),
             "no session bus: run under dbus-run-session");
    m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_windowManager.waitForStarted())
        QSKIP("openbox is not installed");
    QVERIFY(waitUntil([&] { return m_x.hasWindowManager(); }, 10000));
}

void OneInstanceTest::cleanupTestCase()
{
    m_windowManager.terminate();
    m_windowManager.waitForFinished();
}

void OneInstanceTest::secondStartBringsTheFirstToTheFront_data()
{
    QTest::addColumn<Before>("before");
    QTest::newRow("at rest") << Before::Nothing;
    QTest::newRow("minimised") << Before::Minimised;
    QTest::newRow("during a talk") << Before::Talking;
}

void OneInstanceTest::secondStartBringsTheFirstToTheFront()
{
    QFETCH(Before, before);
    QProcess first, second;
    QVERIFY(start(first, true));
    const unsigned long window = m_x.findWindow(Title, 10000);
    QVERIFY(window);
    const QString id = QString::number(window);
    QVERIFY(waitUntil([&] { return activeWindow() == id; }, 5000));
    if (before == Before::Minimised) {
        xdotool({"windowminimize", "--sync", id});
        QVERIFY(santaWindows().isEmpty());
    }
    ClientArea client(m_x);
    client.setGeometry(m_x.clientGeometry(window));
    if (before == Before::Talking) {
        QTest::qWait(300); // the first paint
        client.click(Hallo);
        QTest::qWait(500);
        QVERIFY(!client.isRaised(Malmal)); // talking
    }

    QElapsedTimer clock;
    clock.start();
    QVERIFY(start(second, true));
    QVERIFY(second.waitForFinished(10000));
    qInfo("the second start ended after %lld ms", clock.elapsed());
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(waitUntil([&] { return santaWindows() == QStringList{id} && activeWindow() == id; }, 5000));
    QCOMPARE(first.state(), QProcess::Running);
    if (before == Before::Talking) { // the talk goes on to its end
        QVERIFY(!client.isRaised(Malmal));
        QVERIFY(waitUntil([&] { return client.isRaised(Malmal); }, 15000));
    }
    end(first);
}

void OneInstanceTest::withoutASessionBusEachStartHasItsWindow()
{
    QProcess first, second;
    QVERIFY(start(first, false));
    QVERIFY(m_x.findWindow(Title, 10000));
    QVERIFY(start(second, false));
    QVERIFY(waitUntil([] { return santaWindows().size() == 2; }, 10000));
    QCOMPARE(second.state(), QProcess::Running);
    end(second);
    end(first);
}

QTEST_GUILESS_MAIN(OneInstanceTest)
#include "tst_oneinstance.moc"
