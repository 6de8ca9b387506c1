#pragma once
// Lets other processes of the same user find a window by its class and send it messages: each
// window with a class listens on a local socket in a directory only the user can enter.
// Internal to the toolkit.
#include <QObject>
#include <QString>
#include <string>

#include "dui/core/win_types.h"

class QLocalServer;

namespace dui {

class WindowEndpoint : public QObject {
public:
    // Null when the socket cannot be made; the window then simply cannot be found from outside.
    static WindowEndpoint* Open(HWND hWnd, const std::u16string& className, QObject* parent);
    ~WindowEndpoint() override;
    // Stops listening and removes the socket; the object itself goes with its parent, since a
    // message it is delivering may be what closes the window.
    void Shutdown();

    // The first endpoint of the class that answers; a handle of this process comes back as it
    // is, another process's as a remote handle. Stale sockets of ended processes are removed.
    static HWND Find(const std::u16string& className);
    // Sends over the socket; waits for the result when asked to (bounded).
    static LRESULT Send(const QString& socket, UINT msg, WPARAM wParam, LPARAM lParam,
                        bool waitForResult, bool* delivered);

private:
    WindowEndpoint(HWND hWnd, QObject* parent);
    void Serve();

    HWND m_hWnd;
    QLocalServer* m_server;
    QString m_path;
};

}  // namespace dui
