#pragma once
// A TCP relay on 127.0.0.1 that makes a distant server of a local one: each new connection is
// held for one round trip before anything passes (the handshake a real network would cost),
// and each chunk is held for half of one on its way in either direction. This kernel has no
// netem queueing discipline to do it.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class LatencyRelay {
public:
    LatencyRelay(int upstreamPort, std::chrono::milliseconds roundTrip);
    ~LatencyRelay();
    LatencyRelay(const LatencyRelay&) = delete;
    LatencyRelay& operator=(const LatencyRelay&) = delete;

    int port() const { return port_; }
    // Connections accepted so far.
    int connections() const { return connections_; }

private:
    void Accept();

    int upstreamPort_;
    std::chrono::milliseconds roundTrip_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::thread acceptor_;
    std::mutex lock_;
    std::vector<std::thread> relays_;
};
