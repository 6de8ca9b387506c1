/*
 * Keeps one process-wide map from handle values to WindowEntry records, guarded by a single mutex,
 * so any thread may add, look up or post. Local windows go in with their CWindowWnd and receiver;
 * remote windows go in with only a socket path. Handles come from a counter that only grows.
 */
#include "dui/core/internal/window_table.h"

#include <QCoreApplication>
#include <QEvent>
#include <map>
#include <memory>
#include <mutex>

namespace dui {
namespace {

std::mutex g_lock;
std::map<uintptr_t, WindowEntry>& Table() {
    static std::map<uintptr_t, WindowEntry> table;
    return table;
}
// Handles are never reused, so a stale one cannot reach a newer window.
uintptr_t g_nextHandle = 0x100;

// Handles start at 0x100 and step by 4, so each one is non-zero and differs from every earlier
// one.
HWND Insert(const WindowEntry& entry) {
    std::lock_guard<std::mutex> guard(g_lock);
    uintptr_t value = g_nextHandle;
    g_nextHandle += 4;
    Table()[value] = entry;
    return reinterpret_cast<HWND>(value);
}

}  // namespace

HWND WindowTable::AddLocal(CWindowWnd* window, QObject* receiver) {
    WindowEntry entry;
    entry.window = window;
    entry.receiver = receiver;
    return Insert(entry);
}

// A socket that is already in the table gets its existing handle back, so finding the same remote
// window twice yields one handle.
HWND WindowTable::AddRemote(const QString& socket) {
    {
        std::lock_guard<std::mutex> guard(g_lock);
        for (const auto& [value, known] : Table()) {
            if (known.remoteSocket == socket) return reinterpret_cast<HWND>(value);
        }
    }
    WindowEntry entry;
    entry.remoteSocket = socket;
    return Insert(entry);
}

void WindowTable::Remove(HWND hWnd) {
    std::lock_guard<std::mutex> guard(g_lock);
    Table().erase(reinterpret_cast<uintptr_t>(hWnd));
}

bool WindowTable::Find(HWND hWnd, WindowEntry* entry) {
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = Table().find(reinterpret_cast<uintptr_t>(hWnd));
    if (it == Table().end()) return false;
    if (entry) *entry = it->second;
    return true;
}

bool WindowTable::PostToReceiver(HWND hWnd, QEvent* event) {
    // The event is owned from here on: when the handle is unknown or has no receiver, the
    // unique_ptr deletes it on return; otherwise Qt's queue takes it.
    std::unique_ptr<QEvent> owned(event);
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = Table().find(reinterpret_cast<uintptr_t>(hWnd));
    if (it == Table().end() || !it->second.receiver) return false;
    QCoreApplication::postEvent(it->second.receiver, owned.release());
    return true;
}

HWND WindowTable::HandleOf(const QObject* receiver) {
    std::lock_guard<std::mutex> guard(g_lock);
    for (const auto& [value, entry] : Table()) {
        if (entry.receiver == receiver) return reinterpret_cast<HWND>(value);
    }
    return nullptr;
}

}  // namespace dui
