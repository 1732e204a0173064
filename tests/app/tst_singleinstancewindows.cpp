// SPDX-License-Identifier: GPL-3.0-or-later
// One Santa per session on Windows, within one process: the running one's mutex and hidden
// message window, and what a later start's call to that window does. Between two real
// processes, with a running one that does not answer, it is tested under Wine end to end
// (tests/e2e/tst_wine.cpp).

#include "app/DesktopId.h"
#include "app/SingleInstance.h"

#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

#include <windows.h>

#include <memory>

namespace {

bool mutexExists(const QString &name)
{
    const HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, reinterpret_cast<const wchar_t *>(name.utf16()));
    if (mutex)
        CloseHandle(mutex);
    return mutex != nullptr;
}

// The message-only windows a later start calls, and the processes they belong to.
QList<DWORD> messageWindowProcesses()
{
    QList<DWORD> processes;
    const auto *windowClass = reinterpret_cast<const wchar_t *>(DesktopId.utf16());
    for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, windowClass, nullptr); window;
         window = FindWindowExW(HWND_MESSAGE, window, windowClass, nullptr)) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        processes.append(process);
    }
    return processes;
}

// Santa's window and another one, each shown; the other is active, as after a click on it.
struct TwoWindows {
    QWidget santa;
    QWidget other;

    bool shownWithTheOtherActive()
    {
        santa.setGeometry(100, 100, 300, 200);
        other.setGeometry(150, 150, 300, 200);
        santa.show();
        other.show();
        return QTest::qWaitForWindowExposed(&other) && activate(other);
    }

    static bool activate(QWidget &window)
    {
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

enum class Santa { Behind, Minimised, Hidden };

// What Qt's offscreen platform says as a window is brought forward.
void expectRaise()
{
    QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
}

} // namespace

class SingleInstanceWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void theNamesAreTheDesktopIdsInThisSession();
    void aLaterStartBringsTheWindowForward_data();
    void aLaterStartBringsTheWindowForward();
    void aCallSoonAfterLeavesTheWindowClickedMeanwhile();
};

// The running one holds a mutex of the user's session ("Local\"), not of the machine
// ("Global\"), and one message window, both named after the desktop id; once it has ended,
// neither is left and the next start is the running one.
void SingleInstanceWindowsTest::theNamesAreTheDesktopIdsInThisSession()
{
    const QString local = QStringLiteral("Local\\") + DesktopId;
    const QString global = QStringLiteral("Global\\") + DesktopId;
    QVERIFY(!mutexExists(local));
    QVERIFY(messageWindowProcesses().isEmpty());
    {
        const SingleInstance running;
        QVERIFY(!running.handedOver());
        QVERIFY(mutexExists(local));
        QVERIFY(!mutexExists(global));
        QCOMPARE(messageWindowProcesses(), QList<DWORD>{GetCurrentProcessId()});
    }
    QVERIFY(!mutexExists(local));
    QVERIFY(messageWindowProcesses().isEmpty());
    const SingleInstance next;
    QVERIFY(!next.handedOver());
    QCOMPARE(messageWindowProcesses().size(), 1);
}

void SingleInstanceWindowsTest::aLaterStartBringsTheWindowForward_data()
{
    QTest::addColumn<Santa>("santa");
    QTest::newRow("behind another window") << Santa::Behind;
    QTest::newRow("minimised") << Santa::Minimised;
    QTest::newRow("hidden") << Santa::Hidden;
}

// The later start finds the running one, is answered and has nothing left to do; the running
// one's window is shown, whole and active.
void SingleInstanceWindowsTest::aLaterStartBringsTheWindowForward()
{
    QFETCH(Santa, santa);
    TwoWindows windows;
    QVERIFY(windows.shownWithTheOtherActive());
    if (santa == Santa::Minimised)
        windows.santa.showMinimized();
    else if (santa == Santa::Hidden)
        windows.santa.hide();
    SingleInstance running;
    running.setWindow(&windows.santa);

    expectRaise();
    const SingleInstance later;
    QVERIFY(later.handedOver());
    QVERIFY(QTest::qWaitForWindowActive(&windows.santa));
    QVERIFY(windows.santa.isVisible());
    QVERIFY(!windows.santa.isMinimized());
    QCOMPARE(messageWindowProcesses().size(), 1); // the later start serves none
}

// Within SingleInstance::CalmMs of a start that brought Santa forward, the person clicks
// another window and a launcher asks again: the later start is answered, and the window the
// person clicked stays active.
void SingleInstanceWindowsTest::aCallSoonAfterLeavesTheWindowClickedMeanwhile()
{
    TwoWindows windows;
    QVERIFY(windows.shownWithTheOtherActive());
    SingleInstance running;
    running.setWindow(&windows.santa);

    QElapsedTimer sinceBroughtForward;
    sinceBroughtForward.start();
    expectRaise();
    QVERIFY(std::make_unique<SingleInstance>()->handedOver());
    QVERIFY(QTest::qWaitForWindowActive(&windows.santa));
    QVERIFY(TwoWindows::activate(windows.other));
    QVERIFY(std::make_unique<SingleInstance>()->handedOver());
    QCoreApplication::processEvents();
    // Calls further apart than that bring the window forward again: this run tells nothing.
    if (sinceBroughtForward.hasExpired(SingleInstance::CalmMs))
        QSKIP("the two calls came further apart than SingleInstance::CalmMs");
    QVERIFY(windows.other.isActiveWindow());
    QVERIFY(!windows.santa.isActiveWindow());
}

QTEST_MAIN(SingleInstanceWindowsTest)
#include "tst_singleinstancewindows.moc"
