/*
 * Makes a local server look distant by relaying loopback TCP connections to its port with added
 * delay. The constructor opens a listener on a kernel-chosen loopback port and starts an accept
 * thread. For each client, that thread counts the connection and starts a Relay thread, which
 * waits one round trip, connects upstream, and pumps both directions, each delayed by half a round
 * trip. The destructor stops accepting and detaches relays still running.
 */
#include "bench/latency_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Binding port 0 lets the kernel pick a free port, which getsockname reads back into `port`; any
// failure closes the socket and returns -1.
int Listen(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(fd, 64) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

int Connect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    const int on = 1;
    // Without TCP_NODELAY, small chunks could wait for Nagle batching and add delay beyond the
    // chosen one.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// One direction of a connection: chunks read from `from` reach `to` half a round trip later;
// the end of `from` reaches `to` after the last chunk.
void Pump(int from, int to, std::chrono::milliseconds delay) {
    struct Chunk {
        Clock::time_point due;
        std::string bytes;  // empty: the end
    };
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<Chunk> chunks;
    std::thread writer([&] {
        for (;;) {
            std::unique_lock<std::mutex> guard(lock);
            arrived.wait(guard, [&] { return !chunks.empty(); });
            Chunk chunk = std::move(chunks.front());
            chunks.pop_front();
            guard.unlock();
            // Chunks leave in read order, each at its read time plus the delay: with 20 ms, chunks
            // read at 0 and 5 ms are sent at 20 and 25 ms.
            std::this_thread::sleep_until(chunk.due);
            // The empty chunk is the end marker; shutting down only the write half passes
            // end-of-stream on after the last real chunk.
            if (chunk.bytes.empty()) {
                shutdown(to, SHUT_WR);
                return;
            }
            for (std::size_t sent = 0; sent < chunk.bytes.size();) {
                const ssize_t n =
                    send(to, chunk.bytes.data() + sent, chunk.bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
        }
    });
    char buffer[65536];
    for (;;) {
        const ssize_t n = recv(from, buffer, sizeof buffer, 0);
        std::lock_guard<std::mutex> guard(lock);
        // A recv result of zero or an error queues the end marker, so the writer finishes and can
        // be joined.
        chunks.push_back({Clock::now() + delay, n > 0 ? std::string(buffer, n) : std::string()});
        arrived.notify_one();
        if (n <= 0) break;
    }
    writer.join();
}

// Relays one connection to the upstream port until both sides have ended.
void Relay(int client, int upstreamPort, std::chrono::milliseconds roundTrip) {
    // The handshake a distant server would cost.
    std::this_thread::sleep_for(roundTrip);
    const int upstream = Connect(upstreamPort);
    if (upstream >= 0) {
        const auto half = roundTrip / 2;
        // The reply direction gets its own thread; Relay returns only after both directions have
        // ended.
        std::thread back([=] { Pump(upstream, client, half); });
        Pump(client, upstream, half);
        back.join();
        close(upstream);
    }
    close(client);
}

}  // namespace

LatencyRelay::LatencyRelay(int upstreamPort, std::chrono::milliseconds roundTrip)
    : upstreamPort_(upstreamPort), roundTrip_(roundTrip) {
    listener_ = Listen(port_);
    acceptor_ = std::thread([this] { Accept(); });
}

LatencyRelay::~LatencyRelay() {
    // Setting stopping_ before the shutdown makes Accept leave its loop when the blocked accept
    // fails, instead of retrying.
    stopping_ = true;
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    acceptor_.join();
    // Connections still open end with the process.
    std::lock_guard<std::mutex> guard(lock_);
    for (std::thread& relay : relays_) relay.detach();
}

void LatencyRelay::Accept() {
    while (!stopping_) {
        const int client = accept(listener_, nullptr, nullptr);
        if (client < 0) continue;
        ++connections_;
        const int on = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // lock_ keeps the destructor from detaching relays_ while a new relay is added.
        std::lock_guard<std::mutex> guard(lock_);
        relays_.emplace_back(Relay, client, upstreamPort_, roundTrip_);
    }
}
