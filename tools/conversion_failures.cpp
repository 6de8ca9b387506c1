/*
 * Turns a named cause of a failed link conversion into a misbehaviour rule and installs it on both
 * get-privilege paths. RuleFor maps the cause to a rule, Times reads the optional count, and the
 * control handler answers 400 if either is missing. Otherwise it stores a copy of the same rule
 * under each path, so each base counts down its own copy. Because Misbehaviour::Set replaces
 * whatever rule a path had, a new cause overrides the previous one.
 */
#include "tools/conversion_failures.h"

#include <charconv>
#include <map>
#include <optional>
#include <string>

namespace {

// Both API bases get the rule, so a fallback from /v1 to /v2 fails in the same way.
constexpr const char* kConversionPaths[] = {"/v1/get-privilege", "/v2/get-privilege"};

// The message is pasted into the JSON without escaping, so it must not contain a quote or a
// backslash. The HTTP status stays 0, so only the JSON "status" field carries the refusal code.
MisbehaviourRule Refusal(int status, const std::string& message) {
    MisbehaviourRule rule;
    rule.body = "{\"status\":" + std::to_string(status) + ",\"msg\":\"" + message + "\"}";
    return rule;
}

std::optional<MisbehaviourRule> RuleFor(const std::string& cause) {
    // Each of these four rules carries a body, so Guard does not run the real route, and they
    // differ only in their message.
    if (cause == "session") return Refusal(500, "授权已失效：invalid-sessionkey");
    if (cause == "item") return Refusal(500, "商品不存在：item-not-exist");
    if (cause == "slot") return Refusal(500, "推广位无效：pid-not-correct");
    if (cause == "other") return Refusal(500, "本商品暂停推广，原因请咨询客服");
    // Sets the JSON field and also the HTTP status to 429.
    if (cause == "busy") {
        MisbehaviourRule rule = Refusal(429, "请求过于频繁：too-many-requests");
        rule.status = 429;
        return rule;
    }
    // Sets no body, so the real route still answers and Shape then sends only the first half of
    // that answer.
    if (cause == "offline") {
        MisbehaviourRule rule;
        rule.truncate = true;
        return rule;
    }
    if (cause == "garbage") {
        MisbehaviourRule rule;
        rule.body = "<html><body>服务维护中</body></html>";
        rule.contentType = "text/html; charset=utf-8";
        return rule;
    }
    // An unknown or missing cause gives nullopt, and the handler answers 400.
    return std::nullopt;
}

// 0 (every conversion) without the field.
std::optional<int> Times(const httplib::Request& req) {
    if (!req.has_param("times")) return 0;
    const std::string text = req.get_param_value("times");
    int times = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), times);
    // Empty text, "0", "-2" and "3x" are all rejected here, while "3" gives 3.
    if (error != std::errc() || end != text.data() + text.size() || times < 1) return std::nullopt;
    return times;
}

}  // namespace

void RegisterConversionFailureRoutes(httplib::Server& server, Misbehaviour& misbehaviour) {
    server.Post("/_control/fail-conversion",
                [&misbehaviour](const httplib::Request& req, httplib::Response& res) {
                    std::optional<MisbehaviourRule> rule = RuleFor(req.get_param_value("cause"));
                    const std::optional<int> times = Times(req);
                    if (!rule || !times) {
                        res.status = 400;
                        res.set_content("unknown cause or times\n", "text/plain");
                        return;
                    }
                    // With times=2, each path answers badly twice. After that, Take erases the
                    // rule and the path answers normally again.
                    rule->remaining = *times;
                    for (const char* path : kConversionPaths) misbehaviour.Set(path, *rule);
                    res.set_content("ok\n", "text/plain");
                });
}
