/*
 * Lets processes of the same user find windows by class name and send or post them messages
 * through a local socket per window. Open listens on a socket named class.pid.handle in a per-user
 * directory. Serve reads one fixed-size Request from each connection and hands it to SendMessage
 * or PostMessage, writing back an 8-byte result for sends. Find scans that directory for a class.
 * It returns windows of this process directly, deletes files of dead processes, and registers
 * reachable remote sockets with WindowTable. Send is the client side of one request.
 */
#include "dui/core/internal/window_endpoint.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dui/core/internal/window_table.h"
#include "dui/core/window_api.h"

namespace dui {
namespace {

// Connect and write steps wait up to 2 s each, and a reply may take up to 10 s.
constexpr int kConnectMs = 2000;
constexpr int kReplyMs = 10000;

#pragma pack(push, 1)
// Packed, so both processes see the same 24-byte layout: 4 + 4 + 8 + 8.
struct Request {
    uint32_t msg;
    uint32_t wantsResult;
    int64_t wParam;
    int64_t lParam;
};
#pragma pack(pop)

// $XDG_RUNTIME_DIR/pellora-windows, else /tmp/pellora-windows-<uid>; made 0700 and only used
// when it belongs to this user, so no one else can reach or fake a window.
QString SocketDirectory() {
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString dir = base.isEmpty() ? QStringLiteral("/tmp/pellora-windows-%1").arg(getuid())
                                 : base + QStringLiteral("/pellora-windows");
    QByteArray native = QFile::encodeName(dir);
    // EEXIST is accepted, so an existing directory is reused and then checked below.
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return {};
    struct stat info;
    // lstat does not follow links, so a symlink in the directory's place fails S_ISDIR. Any group
    // or other permission bit also rejects it.
    if (lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != getuid() || (info.st_mode & 077) != 0) {
        std::fprintf(stderr, "window sockets: %s is not a private directory of this user\n",
                     native.constData());
        return {};
    }
    return dir;
}

// Class names become part of a file name: anything but letters, digits, '-' and '_' is escaped.
QString EscapedClass(const std::u16string& className) {
    QByteArray utf8 = QString::fromStdU16String(className).toUtf8();
    return QString::fromLatin1(utf8.toPercentEncoding());
}

// Signal 0 only checks that the process exists; EPERM means it exists but belongs to another user.
bool ProcessAlive(qint64 pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

}  // namespace

WindowEndpoint::WindowEndpoint(HWND hWnd, QObject* parent)
    : QObject(parent), m_hWnd(hWnd), m_server(new QLocalServer(this)) {}

WindowEndpoint* WindowEndpoint::Open(HWND hWnd, const std::u16string& className, QObject* parent) {
    QString dir = SocketDirectory();
    if (dir.isEmpty() || className.empty()) return nullptr;
    auto* endpoint = new WindowEndpoint(hWnd, parent);
    // A class "Main" in process 4242 with handle 0x5a0 gives a socket named "Main.4242.5a0".
    endpoint->m_path = QStringLiteral("%1/%2.%3.%4")
                           .arg(dir, EscapedClass(className))
                           .arg(getpid())
                           .arg(reinterpret_cast<quintptr>(hWnd), 0, 16);
    // Clears a leftover socket file with the same name, which would otherwise make listen fail.
    QLocalServer::removeServer(endpoint->m_path);
    // Restricts the socket file's access to the owning user.
    endpoint->m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!endpoint->m_server->listen(endpoint->m_path)) {
        std::fprintf(stderr, "window sockets: cannot listen on %s: %s\n",
                     qPrintable(endpoint->m_path), qPrintable(endpoint->m_server->errorString()));
        delete endpoint;
        return nullptr;
    }
    connect(endpoint->m_server, &QLocalServer::newConnection, endpoint,
            [endpoint] { endpoint->Serve(); });
    return endpoint;
}

WindowEndpoint::~WindowEndpoint() { Shutdown(); }

void WindowEndpoint::Shutdown() {
    // Returns early once closed, so an explicit Shutdown followed by the destructor removes the
    // file only once.
    if (!m_server->isListening()) return;
    m_server->close();
    QFile::remove(m_path);
}

void WindowEndpoint::Serve() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Each connection deletes its socket once the peer disconnects.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [socket, hWnd = m_hWnd] {
            // Waits until a whole request has arrived; a partial read returns, and the next
            // readyRead tries again.
            if (socket->bytesAvailable() < static_cast<qint64>(sizeof(Request))) return;
            Request request;
            socket->read(reinterpret_cast<char*>(&request), sizeof(request));
            // Arguments from outside are plain numbers; no pointer payload is meaningful here.
            if (request.wantsResult) {
                int64_t result = ::SendMessage(hWnd, request.msg, request.wParam, request.lParam);
                socket->write(reinterpret_cast<const char*>(&result), sizeof(result));
                socket->flush();
            } else {
                ::PostMessage(hWnd, request.msg, request.wParam, request.lParam);
            }
            // Each connection carries one request: the server disconnects after posting or
            // answering.
            socket->disconnectFromServer();
        });
    }
}

HWND WindowEndpoint::Find(const std::u16string& className) {
    QString dir = SocketDirectory();
    if (dir.isEmpty() || className.empty()) return nullptr;
    QString prefix = EscapedClass(className) + QLatin1Char('.');
    const QStringList names =
        QDir(dir).entryList({prefix + QLatin1Char('*')}, QDir::System, QDir::Time | QDir::Reversed);
    for (const QString& name : names) {
        QStringList parts = name.mid(prefix.size()).split(QLatin1Char('.'));
        // After the prefix, the name must be exactly pid.handle; anything else is skipped.
        if (parts.size() != 2) continue;
        qint64 pid = parts[0].toLongLong();
        // For this process, the handle is read from the name and checked with IsWindow instead of
        // connecting.
        if (pid == getpid()) {
            HWND own = reinterpret_cast<HWND>(parts[1].toULongLong(nullptr, 16));
            if (IsWindow(own)) return own;
            continue;
        }
        QString path = dir + QLatin1Char('/') + name;
        // A file whose process is gone is stale and is removed.
        if (!ProcessAlive(pid)) {
            QFile::remove(path);
            continue;
        }
        QLocalSocket probe;
        probe.connectToServer(path);
        // Only a socket that accepts a connection within the timeout is registered as a remote
        // window.
        if (probe.waitForConnected(kConnectMs)) {
            probe.disconnectFromServer();
            return WindowTable::AddRemote(path);
        }
    }
    return nullptr;
}

LRESULT WindowEndpoint::Send(const QString& socket, UINT msg, WPARAM wParam, LPARAM lParam,
                             bool waitForResult, bool* delivered) {
    *delivered = false;
    QLocalSocket client;
    client.connectToServer(socket);
    if (!client.waitForConnected(kConnectMs)) return 0;
    Request request{msg, waitForResult ? 1u : 0u, static_cast<int64_t>(wParam),
                    static_cast<int64_t>(lParam)};
    client.write(reinterpret_cast<const char*>(&request), sizeof(request));
    // delivered turns true once the request is written, even for a post that gets no reply.
    if (!client.waitForBytesWritten(kConnectMs)) return 0;
    *delivered = true;
    if (!waitForResult) return 0;
    int64_t result = 0;
    // Reads until all 8 bytes are in, waiting up to 10 s each time. A timeout returns 0 with
    // delivered still true.
    while (client.bytesAvailable() < static_cast<qint64>(sizeof(result))) {
        if (!client.waitForReadyRead(kReplyMs)) return 0;
    }
    client.read(reinterpret_cast<char*>(&result), sizeof(result));
    return static_cast<LRESULT>(result);
}

}  // namespace dui
