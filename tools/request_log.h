#pragma once
// Every request the stand-in receives: one line on standard output each (Print, once the
// answer is out), and the latest ones in memory for tests (Record, before the answer leaves,
// so that a client that has its answer finds its request logged). GET /_control/requests
// answers them as a JSON array of {"method", "path", "status", "body", "received_ms"} (when the
// request came, in milliseconds since the stand-in started); POST /_control/reset empties it.
// GET /_control/running answers {"running": n}: the requests received and not yet answered.
#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

struct LoggedRequest {
    std::string method;
    std::string path;
    int status = 0;
    std::string body;
    int64_t receivedMs = 0;
};

class RequestLog {
public:
    static void Print(const httplib::Request& req, const httplib::Response& res);
    // A request has come; its time, for Record.
    int64_t Received();
    // Its answer is ready.
    void Record(const httplib::Request& req, const httplib::Response& res, int64_t receivedMs);
    void Clear();
    std::string ToJson() const;
    std::string RunningJson() const;

private:
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    mutable std::mutex lock_;
    std::deque<LoggedRequest> entries_;
    int running_ = 0;
};

void RegisterRequestLogRoutes(httplib::Server& server, RequestLog& log);
