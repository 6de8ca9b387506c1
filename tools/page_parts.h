#pragma once
// What the stand-in's sample pages share.
#include <httplib.h>

#include <optional>
#include <string>

inline constexpr char kHtmlType[] = "text/html; charset=utf-8";

// A whole HTML page with the title and the body's content.
std::string HtmlPage(const std::string& title, const std::string& content);

// A delay in milliseconds from the request's parameter (0 to 60000); `fallback` when the
// parameter is missing, nothing when it is malformed.
std::optional<int> DelayParam(const httplib::Request& req, const char* name, int fallback);

// The seed of a page's hashed class names: its letters and digits only, so that nothing of it
// can end the script element it stands in; "stand" when none is left.
std::string CleanSeed(std::string seed);

// The script that renders a page: the data it renders (a JSON object) as window.<name>, then
// what the pages share (pages/elements.js) and the page's own code.
std::string RenderScript(const char* name, const std::string& json, const char* code);
