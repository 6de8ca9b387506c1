#pragma once
// The test controls: how a test makes a route of the stand-in misbehave. A rule belongs to
// one exact request path and is set with POST /_control/misbehave (form fields):
//   path=/v1/get-item-info   the path the rule applies to (required)
//   status=502               answer with this HTTP status
//   body=...                 answer with this body instead of the route's
//   content_type=text/html   type of that body (default JSON)
//   delay_ms=300             wait this long before answering (at most 20 s)
//   redirect=/elsewhere      answer 302 with this Location instead of the route's answer
//   cookie=a=1; Path=/       add a Set-Cookie header (repeatable)
//   truncate=1               announce the whole body, send half of it, close the connection
//   times=1                  apply to this many requests only (default: all)
// A new rule for a path replaces the old one; POST /_control/reset drops them all.
#include <httplib.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct MisbehaviourRule {
    int status = 0;  // 0 keeps the route's
    std::optional<std::string> body;
    std::string contentType = "application/json; charset=utf-8";
    int delayMs = 0;
    std::string redirect;
    std::vector<std::string> cookies;
    bool truncate = false;
    int remaining = 0;  // requests left; 0 means every request

    // Read from a control request's fields; nullopt when a field is malformed.
    static std::optional<MisbehaviourRule> FromParams(const httplib::Params& params);
};

class Misbehaviour {
public:
    void Set(const std::string& path, const MisbehaviourRule& rule);
    void Clear();
    // Wraps a route so that the rule for the request's path, if any, shapes its answer.
    httplib::Server::Handler Guard(httplib::Server::Handler route);

private:
    std::optional<MisbehaviourRule> Take(const std::string& path);

    std::mutex lock_;
    std::map<std::string, MisbehaviourRule> rules_;
};

void RegisterMisbehaviourRoutes(httplib::Server& server, Misbehaviour& misbehaviour);
