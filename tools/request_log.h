#pragma once
// Every request the stand-in receives: one line on standard output each (Print, once the
// answer is out), and the latest ones in memory for tests (Record, before the answer leaves,
// so that a client that has its answer finds its request logged). GET /_control/requests
// answers them as a JSON array of {"method", "path", "status", "body"}; POST /_control/reset
// empties it.
#include <httplib.h>

#include <deque>
#include <mutex>
#include <string>

struct LoggedRequest {
    std::string method;
    std::string path;
    int status = 0;
    std::string body;
};

class RequestLog {
public:
    static void Print(const httplib::Request& req, const httplib::Response& res);
    void Record(const httplib::Request& req, const httplib::Response& res);
    void Clear();
    std::string ToJson() const;

private:
    mutable std::mutex lock_;
    std::deque<LoggedRequest> entries_;
};

void RegisterRequestLogRoutes(httplib::Server& server, RequestLog& log);
