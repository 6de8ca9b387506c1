/*
 * Keeps test rules per exact request path under a mutex, fills them from control requests, and
 * applies them around routes. The control handler parses the form itself, FromParams builds a rule
 * from the fields, and Set stores it under its path. Guard wraps a route: Take fetches and counts
 * down the rule, the wrapper sleeps if the rule asks for it, and the route runs unless the rule
 * supplies a body or a redirect. Shape then applies the rule to the answer.
 */
#include "tools/misbehaviour.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// Caps delay_ms, so for example 90000 becomes 20000.
constexpr int kMaxDelayMs = 20000;

// The whole text must be a number. Empty text and "3x" give nullopt.
std::optional<int> ToInt(const std::string& text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Announces the whole body but sends only its first half, then gives up the connection.
void Truncate(httplib::Response& res) {
    // The body moves into a shared string that the provider lambda keeps alive after this function
    // returns.
    auto body = std::make_shared<std::string>(std::move(res.body));
    res.body.clear();
    std::string type = res.get_header_value("Content-Type");
    res.headers.erase("Content-Type");
    res.headers.erase("Content-Length");
    // The full size is announced, then half is written. A 7-byte body sends 3 bytes. Returning
    // false stops the provider, so the client receives fewer bytes than Content-Length promised.
    res.set_content_provider(body->size(), type, [body](size_t, size_t, httplib::DataSink& sink) {
        sink.write(body->data(), body->size() / 2);
        return false;
    });
}

// Fields split at their first "=" (httplib's own parser cuts a value like "sid=1; Path=/").
httplib::Params ParseForm(const std::string& body) {
    // Params can hold repeated names, so every cookie field is kept. A field without '=' is
    // dropped, and an empty body gives no fields.
    httplib::Params params;
    std::size_t start = 0;
    while (start < body.size()) {
        std::size_t end = std::min(body.find('&', start), body.size());
        std::string field = body.substr(start, end - start);
        std::size_t equals = field.find('=');
        if (equals != std::string::npos) {
            params.emplace(httplib::detail::decode_url(field.substr(0, equals), true),
                           httplib::detail::decode_url(field.substr(equals + 1), true));
        }
        start = end + 1;
    }
    return params;
}

void Shape(const MisbehaviourRule& rule, httplib::Response& res) {
    // Cookies are added even when the rule redirects.
    for (const std::string& cookie : rule.cookies) res.headers.emplace("Set-Cookie", cookie);
    // A redirect wins over the rule's body, status and truncate.
    if (!rule.redirect.empty()) {
        res.set_redirect(rule.redirect);
        return;
    }
    if (rule.body) res.set_content(*rule.body, rule.contentType);
    // Applied after set_content, so the rule's status is the one that stays.
    if (rule.status != 0) res.status = rule.status;
    // Runs last, so it cuts whichever body is now in place, from the rule or from the route.
    if (rule.truncate) Truncate(res);
}

}  // namespace

std::optional<MisbehaviourRule> MisbehaviourRule::FromParams(const httplib::Params& params) {
    MisbehaviourRule rule;
    for (const auto& [name, value] : params) {
        // Skipped here because the control handler checks path itself.
        if (name == "path") continue;
        if (name == "body") {
            rule.body = value;
        } else if (name == "content_type") {
            rule.contentType = value;
        } else if (name == "redirect") {
            rule.redirect = value;
        } else if (name == "cookie") {
            rule.cookies.push_back(value);
        } else if (name == "truncate") {
            // Only "1" turns truncation on; any other value turns it off.
            rule.truncate = value == "1";
        } else {
            // Every other field must be a non-negative integer; a bad number or an unknown field
            // name makes the whole rule invalid. A repeated field keeps its last value.
            std::optional<int> number = ToInt(value);
            if (!number || *number < 0) return std::nullopt;
            if (name == "status") {
                rule.status = *number;
            } else if (name == "delay_ms") {
                rule.delayMs = std::min(*number, kMaxDelayMs);
            } else if (name == "times") {
                rule.remaining = *number;
            } else {
                return std::nullopt;
            }
        }
    }
    return rule;
}

void Misbehaviour::Set(const std::string& path, const MisbehaviourRule& rule) {
    std::lock_guard<std::mutex> lock(lock_);
    // Replaces any earlier rule for the path, including its remaining count.
    rules_[path] = rule;
}

void Misbehaviour::Clear() {
    std::lock_guard<std::mutex> lock(lock_);
    rules_.clear();
}

std::optional<MisbehaviourRule> Misbehaviour::Take(const std::string& path) {
    std::lock_guard<std::mutex> lock(lock_);
    auto it = rules_.find(path);
    if (it == rules_.end()) return std::nullopt;
    // The copy is taken before the count drops. With times=2, the first call takes remaining from
    // 2 to 1 and the second takes it to 0 and erases the rule. A rule with remaining 0 is never
    // erased here.
    MisbehaviourRule rule = it->second;
    if (it->second.remaining > 0 && --it->second.remaining == 0) rules_.erase(it);
    return rule;
}

// Captures this, so the Misbehaviour must outlive the server that holds the handler.
httplib::Server::Handler Misbehaviour::Guard(httplib::Server::Handler route) {
    return [this, route](const httplib::Request& req, httplib::Response& res) {
        std::optional<MisbehaviourRule> rule = Take(req.path);
        // The sleep happens after Take has released the lock, so it does not hold up other
        // requests.
        if (rule && rule->delayMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(rule->delayMs));
        }
        // Rules with only a status, delay, cookies or truncate still let the real route answer,
        // and Shape then alters that answer.
        if (!rule || (rule->redirect.empty() && !rule->body)) route(req, res);
        if (rule) Shape(*rule, res);
    };
}

void RegisterMisbehaviourRoutes(httplib::Server& server, Misbehaviour& misbehaviour) {
    server.Post("/_control/misbehave",
                [&misbehaviour](const httplib::Request& req, httplib::Response& res) {
                    // Reads the raw form body with ParseForm rather than the server's parsed
                    // fields.
                    httplib::Params params = ParseForm(req.body);
                    auto path = params.find("path");
                    std::optional<MisbehaviourRule> rule = MisbehaviourRule::FromParams(params);
                    // The path must start with '/'; rfind from position 0 is a prefix test.
                    if (path == params.end() || path->second.rfind('/', 0) != 0 || !rule) {
                        res.status = 400;
                        res.set_content("bad rule\n", "text/plain");
                        return;
                    }
                    misbehaviour.Set(path->second, *rule);
                    res.set_content("ok\n", "text/plain");
                });
}
