/*
 * Helpers shared by the page routes: an HTML wrapper, a bounded delay parameter, a seed reduced to
 * letters and digits, and the script tags. RenderScript places the page data before elements.js
 * and the page's own code, so both can read that data.
 */
#include "tools/page_parts.h"

#include <algorithm>
#include <cctype>
#include <charconv>

// tools/pages/elements.js, compiled in.
extern const unsigned char kElementsJs[];

namespace {

// Caps delay parameters at 60 s.
constexpr int kMaxDelayMs = 60000;

}  // namespace

std::string HtmlPage(const std::string& title, const std::string& content) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title +
           "</title></head>\n<body>\n" + content + "</body></html>\n";
}

std::optional<int> DelayParam(const httplib::Request& req, const char* name, int fallback) {
    // An absent field gives the fallback. A field that is present but empty, not a number, or
    // outside 0 to 60000 gives nullopt, and the callers answer 400.
    if (!req.has_param(name)) return fallback;
    const std::string text = req.get_param_value(name);
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 ||
        value > kMaxDelayMs) {
        return std::nullopt;
    }
    return value;
}

std::string CleanSeed(std::string seed) {
    seed.erase(
        std::remove_if(seed.begin(), seed.end(), [](unsigned char c) { return !std::isalnum(c); }),
        seed.end());
    // For example, "ab-12!" becomes "ab12", and a seed with no letters or digits becomes "stand".
    return seed.empty() ? "stand" : seed;
}

std::string RenderScript(const char* name, const std::string& json, const char* code) {
    // The data script comes first so window.<name> is set before elements.js and the page code
    // run; those two are joined in one script element.
    return "<script>window." + std::string(name) + " = " + json + ";</script>\n<script>\n" +
           reinterpret_cast<const char*>(kElementsJs) + code + "</script>\n";
}
