/*
 * Provides Win32-style window calls on top of WindowTable. A message to a local window is handled
 * directly or queued as a Qt event to its widget, and a message to a remote window goes through
 * WindowEndpoint. Timer and quit calls made off the UI thread are queued onto it.
 */
#include "dui/core/window_api.h"

#include <QApplication>
#include <QThread>
#include <future>
#include <memory>

#include "dui/core/internal/message_event.h"
#include "dui/core/internal/modal_loop.h"
#include "dui/core/internal/task_event.h"
#include "dui/core/internal/window_endpoint.h"
#include "dui/core/internal/window_table.h"
#include "dui/core/internal/window_widget.h"
#include "dui/core/window_wnd.h"

namespace {

// Only local entries count. The static_cast relies on the receiver of a local window being its
// WindowWidget.
dui::WindowWidget* LocalWidget(HWND hWnd) {
    dui::WindowEntry entry;
    if (!dui::WindowTable::Find(hWnd, &entry) || !entry.window) return nullptr;
    return static_cast<dui::WindowWidget*>(entry.receiver);
}

HWND HandleOfWidget(QWidget* widget) {
    dui::WindowWidget* window = dui::WindowWidgetOf(widget);
    return window ? dui::WindowTable::HandleOf(window) : nullptr;
}

}  // namespace

bool PostMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    dui::WindowEntry entry;
    if (!dui::WindowTable::Find(hWnd, &entry)) return false;
    // Remote windows get the message without waiting for a result; the return value says whether
    // it was delivered.
    if (!entry.remoteSocket.isEmpty()) {
        bool delivered = false;
        dui::WindowEndpoint::Send(entry.remoteSocket, uMsg, wParam, lParam, false, &delivered);
        return delivered;
    }
    return dui::WindowTable::PostToReceiver(hWnd, new dui::MessageEvent(uMsg, wParam, lParam));
}

bool PostMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, MessageDrop drop) {
    // From here on the event owns the arguments: deleting it undelivered drops them, also when
    // the window is missing or remote and the table refuses it.
    return dui::WindowTable::PostToReceiver(
        hWnd, new dui::MessageEvent(uMsg, wParam, lParam, nullptr, drop));
}

bool PostTask(HWND hWnd, std::function<void()> task) {
    return dui::WindowTable::PostToReceiver(hWnd, new dui::TaskEvent(std::move(task)));
}

LRESULT SendMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    dui::WindowEntry entry;
    if (!dui::WindowTable::Find(hWnd, &entry)) return 0;
    if (!entry.remoteSocket.isEmpty()) {
        bool delivered = false;
        return dui::WindowEndpoint::Send(entry.remoteSocket, uMsg, wParam, lParam, true,
                                         &delivered);
    }
    // On the UI thread the handler runs at once, skipping the queue.
    if (IsUiThread()) return entry.window->HandleMessage(uMsg, wParam, lParam);
    // From another thread the message goes out with a promise, and this thread blocks until the UI
    // thread answers. A refused post returns 0 at once.
    auto reply = std::make_shared<std::promise<LRESULT>>();
    std::future<LRESULT> result = reply->get_future();
    if (!dui::WindowTable::PostToReceiver(hWnd,
                                          new dui::MessageEvent(uMsg, wParam, lParam, reply))) {
        return 0;
    }
    return result.get();
}

// A null handle is rejected before the table is locked.
bool IsWindow(HWND hWnd) { return hWnd && dui::WindowTable::Find(hWnd, nullptr); }

void PostQuitMessage(int exitCode) {
    // Queued, so the modal loops end only after the current handler has returned.
    RunOnUiThread([exitCode] { dui::QuitModalLoops(exitCode); });
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR id, UINT elapseMs) {
    if (!IsWindow(hWnd)) return 0;
    // Off the UI thread the id comes back at once, and the timer starts later on the UI thread
    // once the window is checked again.
    if (!IsUiThread()) {
        RunOnUiThread([hWnd, id, elapseMs] { SetTimer(hWnd, id, elapseMs); });
        return id;
    }
    dui::WindowWidget* widget = LocalWidget(hWnd);
    // Remote windows have no widget and cannot run timers here.
    if (!widget) return 0;
    widget->StartTimer(id, elapseMs);
    return id;
}

bool KillTimer(HWND hWnd, UINT_PTR id) {
    if (!IsUiThread()) {
        RunOnUiThread([hWnd, id] { KillTimer(hWnd, id); });
        // Off the UI thread the result says only whether the window exists, not whether a timer
        // was running.
        return IsWindow(hWnd);
    }
    dui::WindowWidget* widget = LocalWidget(hWnd);
    return widget && widget->StopTimer(id);
}

HWND FindWindow(const std::u16string& className) { return dui::WindowEndpoint::Find(className); }

// Only Shift, Control and Alt are known. A key that is down sets the high bit, so the short is
// negative; every other key reads 0.
short GetKeyState(int virtualKey) {
    Qt::KeyboardModifier modifier;
    switch (virtualKey) {
        case VK_SHIFT:
            modifier = Qt::ShiftModifier;
            break;
        case VK_CONTROL:
            modifier = Qt::ControlModifier;
            break;
        case VK_MENU:
            modifier = Qt::AltModifier;
            break;
        default:
            return 0;
    }
    return (dui::KeyModifiersOfInput() & modifier) ? static_cast<short>(0x8000) : 0;
}

HWND GetForegroundWindow() { return HandleOfWidget(QApplication::activeWindow()); }

HWND GetFocus() { return HandleOfWidget(QApplication::focusWidget()); }

HWND SetFocus(HWND hWnd) {
    // The previous focus is returned even when hWnd is not a local window and nothing changes.
    HWND previous = GetFocus();
    if (dui::WindowWidget* widget = LocalWidget(hWnd)) {
        widget->activateWindow();
        widget->setFocus(Qt::OtherFocusReason);
    }
    return previous;
}

bool ScreenToClient(HWND hWnd, POINT* pt) {
    dui::WindowWidget* widget = LocalWidget(hWnd);
    if (!widget || !pt) return false;
    // Global coordinates are mapped to the widget, and then the shadow margin is taken off to
    // reach client coordinates.
    QPoint local = widget->mapFromGlobal(QPoint(pt->x, pt->y));
    pt->x = local.x() - widget->Margin();
    pt->y = local.y() - widget->Margin();
    return true;
}

bool IsUiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void RunOnUiThread(std::function<void()> task) {
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application the task runs at once on the calling thread. Otherwise it is queued
    // to the application's thread, even when the caller is already on it.
    if (!app) {
        task();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}
