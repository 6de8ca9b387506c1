#pragma once
// Handles of the windows this process knows: its own windows and windows of other processes
// found by class. Internal to the toolkit.
#include <QObject>
#include <QString>

#include "dui/core/win_types.h"

class CWindowWnd;

namespace dui {

struct WindowEntry {
    CWindowWnd* window = nullptr;  // null for a window of another process
    QObject* receiver = nullptr;   // where posted messages go; lives on the UI thread
    QString remoteSocket;          // the other process's endpoint
};

// Every member locks; a receiver stays alive while the table holds it, because windows leave the
// table before their receiver is deleted.
class WindowTable {
public:
    static HWND AddLocal(CWindowWnd* window, QObject* receiver);
    static HWND AddRemote(const QString& socket);
    static void Remove(HWND hWnd);
    static bool Find(HWND hWnd, WindowEntry* entry);
    // Posts the event to the window's receiver while holding the lock; false when it has none.
    static bool PostToReceiver(HWND hWnd, class QEvent* event);
    static HWND HandleOf(const QObject* receiver);
};

}  // namespace dui
