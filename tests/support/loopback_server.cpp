#include "tests/support/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

int ClosedPort() {
    // The address keeps port 0, so bind takes any free port and getsockname reports the one
    // chosen.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

LoopbackServer::LoopbackServer(const std::function<void(httplib::Server&, LoopbackServer&)>& routes,
                               const std::optional<TlsIdentity>& tls) {
    if (tls) {
        server_ = std::make_unique<httplib::SSLServer>(tls->certificateFile.c_str(),
                                                       tls->keyFile.c_str());
        scheme_ = "https";
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    if (!server_->is_valid()) throw std::runtime_error("no server");
    // Routes receive this object as well as the server, so handlers can call Count on it.
    routes(*server_, *this);
    // Returns the port the kernel chose, or a non-positive value when binding failed.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("no loopback port");
    // The socket listens already; connections wait in its backlog until the loop runs.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() only reaches a loop that has started.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Bounded at ten seconds; if the loop has still not started, the constructor returns anyway.
    while (!server_->is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
}

LoopbackServer::~LoopbackServer() {
    // listen_after_bind only returns once the loop is stopped, so stopping must come before the
    // join or the join would wait forever.
    server_->stop();
    thread_.join();
}

std::u16string LoopbackServer::HostText() const {
    std::string text = "127.0.0.1:" + std::to_string(port_);
    // Widened one byte per character, which holds because the text is only ASCII digits, dots and
    // a colon.
    return std::u16string(text.begin(), text.end());
}

std::string LoopbackServer::Url(const std::string& path) const {
    return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackServer::Count(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++hits_[path];
}

int LoopbackServer::Hits(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // operator[] inserts a zero for a path never counted, so an unseen path reads as 0.
    return hits_[path];
}

void LoopbackServer::ResetHits() {
    std::lock_guard<std::mutex> lock(mutex_);
    hits_.clear();
}
