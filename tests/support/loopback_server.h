#pragma once
// Servers for tests on 127.0.0.1: a cpp-httplib server on a free port, running on its own
// thread for the lifetime of the object, over plain HTTP or over TLS (routes are registered
// before it starts), and a port on which nothing listens.
#include <httplib.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// The PEM files a server over TLS presents.
struct TlsIdentity {
    std::string certificateFile;
    std::string keyFile;
};

// A port on 127.0.0.1 that nothing listens on (bound once, then released).
int ClosedPort();

class LoopbackServer {
public:
    explicit LoopbackServer(const std::function<void(httplib::Server&, LoopbackServer&)>& routes,
                            const std::optional<TlsIdentity>& tls = std::nullopt);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    // "127.0.0.1:<port>", the form the updater's host texts take.
    std::u16string HostText() const;
    // With the scheme the server speaks.
    std::string Url(const std::string& path) const;

    // Requests seen per path since the last reset; handlers call Count themselves.
    void Count(const std::string& path);
    int Hits(const std::string& path);
    void ResetHits();

private:
    std::unique_ptr<httplib::Server> server_;
    std::string scheme_ = "http";
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, int> hits_;
};
