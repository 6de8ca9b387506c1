/*
 * Keeps each routed request in two forms. Print writes a short line to standard output. Received
 * and Record bracket a route, so the count of requests in flight stays right and finished requests
 * land in a bounded in-memory list. One mutex guards the list, the running count and their
 * readers, ToJson and RunningJson, which the control routes serve. Received must run before Record
 * for the same request, because Record undoes its increment.
 */
#include "tools/request_log.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>

namespace {

// Enough for any test; a long-running demo forgets the oldest.
constexpr std::size_t kMaxEntries = 10000;
// Only the first 200 bytes of a body reach standard output, so a large POST stays one short line;
// the log entry keeps the whole body.
constexpr std::size_t kMaxPrintedBody = 200;

// True only for paths that begin with "/_control/", because rfind from position 0 can match
// nowhere but the start.
bool IsControl(const std::string& path) { return path.rfind("/_control/", 0) == 0; }

}  // namespace

// Static, so it can be handed to the server as its logger with no instance.
void RequestLog::Print(const httplib::Request& req, const httplib::Response& res) {
    std::string shown = req.body.substr(0, kMaxPrintedBody);
    std::printf("%s %s %d %s\n", req.method.c_str(), req.path.c_str(), res.status, shown.c_str());
    std::fflush(stdout);
}

// Counts the request as running and stamps it in milliseconds since start_; steady_clock keeps the
// stamps rising even if the wall clock is changed.
int64_t RequestLog::Received() {
    std::lock_guard<std::mutex> lock(lock_);
    ++running_;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start_)
        .count();
}

// The decrement comes before the control check, so a control path that reaches a wrapped route
// (such as an unknown /_control/ path caught by the catch-all) still balances the Received that
// counted it.
void RequestLog::Record(const httplib::Request& req, const httplib::Response& res,
                        int64_t receivedMs) {
    std::lock_guard<std::mutex> lock(lock_);
    --running_;
    if (IsControl(req.path)) return;
    // A route that sets no status answers 200.
    int status = res.status == -1 ? 200 : res.status;
    // At 10000 entries the oldest is dropped before the new one is added, so the list never grows
    // past the cap.
    if (entries_.size() == kMaxEntries) entries_.pop_front();
    entries_.push_back(LoggedRequest{req.method, req.path, status, req.body, receivedMs});
}

void RequestLog::Clear() {
    std::lock_guard<std::mutex> lock(lock_);
    entries_.clear();
}

// The entries come out oldest first, in the order Record appended them.
std::string RequestLog::ToJson() const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartArray();
    std::lock_guard<std::mutex> lock(lock_);
    for (const LoggedRequest& entry : entries_) {
        writer.StartObject();
        writer.Key("method");
        writer.String(entry.method.c_str());
        writer.Key("path");
        writer.String(entry.path.c_str());
        writer.Key("status");
        writer.Int(entry.status);
        writer.Key("body");
        // The body is written with its length rather than as a C string, so bytes after an
        // embedded NUL are kept.
        writer.String(entry.body.data(), static_cast<rapidjson::SizeType>(entry.body.size()));
        writer.Key("received_ms");
        writer.Int64(entry.receivedMs);
        writer.EndObject();
    }
    writer.EndArray();
    return buffer.GetString();
}

// For example, three requests received and not yet recorded give {"running":3}.
std::string RequestLog::RunningJson() const {
    std::lock_guard<std::mutex> lock(lock_);
    return "{\"running\":" + std::to_string(running_) + "}";
}

// These routes go straight to the server, not through RouteTable, so reading the log neither
// counts as running nor adds entries.
void RegisterRequestLogRoutes(httplib::Server& server, RequestLog& log) {
    server.Get("/_control/requests", [&log](const httplib::Request&, httplib::Response& res) {
        res.set_content(log.ToJson(), "application/json");
    });
    server.Get("/_control/running", [&log](const httplib::Request&, httplib::Response& res) {
        res.set_content(log.RunningJson(), "application/json");
    });
}
