// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"

#include "app/DesktopId.h"

#include <QDeadlineTimer>
#include <QThread>

#include <windows.h>

#include <string>

namespace {

// How often a later start looks for the running one's message window while that one starts.
constexpr int LookAgainMs = 50;
// What a later start sends the message window: "bring your window to the front".
constexpr UINT BringToFront = WM_APP;
// The message window's answer to it.
constexpr LRESULT Brought = 1;

// Named after the desktop id. "Local\" puts the mutex in the user's own session: another
// user's Santa, in another session, is not this one.
const std::wstring MutexName = L"Local\\" + DesktopId.toStdWString();
const std::wstring WindowClass = DesktopId.toStdWString();

LRESULT CALLBACK messageWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != BringToFront)
        return DefWindowProcW(window, message, wParam, lParam);
    if (auto *instance = reinterpret_cast<SingleInstance *>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        instance->bringToFront();
    return Brought;
}

// What the running one keeps while it runs: the mutex that says "a Santa runs in this
// session", and a hidden message-only window that later starts find by its class and call.
// The window lives on the program's main thread, so its calls arrive through Qt's event loop.
class Served final : public QObject
{
public:
    Served(SingleInstance &instance, HANDLE mutex) : QObject(&instance), m_mutex(mutex)
    {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = messageWindowProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = WindowClass.c_str();
        RegisterClassExW(&windowClass);
        m_window = CreateWindowExW(0, WindowClass.c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   windowClass.hInstance, nullptr);
        if (m_window)
            SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&instance));
    }

    ~Served() override
    {
        if (m_window)
            DestroyWindow(m_window);
        UnregisterClassW(WindowClass.c_str(), GetModuleHandleW(nullptr));
        CloseHandle(m_mutex);
    }

private:
    HANDLE m_mutex;
    HWND m_window = nullptr;
};

// Asks each running one's message window in turn until one answers. The one that answers may
// take the foreground: this start, just launched by the person, may hand that right on.
bool askRunningToActivate()
{
    const QDeadlineTimer deadline(SingleInstance::AnswerTimeoutMs);
    do {
        for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, WindowClass.c_str(), nullptr); window;
             window = FindWindowExW(HWND_MESSAGE, window, WindowClass.c_str(), nullptr)) {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            AllowSetForegroundWindow(process);
            DWORD_PTR answer = 0;
            const auto waitMs = UINT(qMax<qint64>(1, deadline.remainingTime()));
            if (SendMessageTimeoutW(window, BringToFront, 0, 0, SMTO_ABORTIFHUNG, waitMs, &answer) &&
                answer == Brought)
                return true;
        }
        // The running one may have made its mutex but not yet its window.
        QThread::msleep(LookAgainMs);
    } while (!deadline.hasExpired());
    return false;
}

} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent)
{
    HANDLE mutex = CreateMutexW(nullptr, FALSE, MutexName.c_str());
    const bool another = GetLastError() == ERROR_ALREADY_EXISTS;
    if (another)
        m_handedOver = askRunningToActivate();
    // Where the running one did not answer, this start opens a window of its own and answers
    // later starts itself.
    if (m_handedOver)
        CloseHandle(mutex);
    else if (mutex)
        new Served(*this, mutex);
}
