#pragma once
// The updater's HTTP requests over the WinINet-shaped layer: one request with its
// answer, the redirect walk that learns the final address, and GET of a whole URL.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

// kUserAgent as the WinINet layer takes it.
std::u16string UserAgent16();

// Narrow texts are in the ANSI code page.
struct HttpReply {
    std::string finalUrl;  // where the redirect walk ended; empty without a redirect
    std::string body;      // converted from UTF-8
    std::string rawBody;   // as received, up to its first zero byte
    std::string error;
    std::string headers;  // raw, lines ending in "\r\n"
    int32_t status = 0;
};

// Splits "[http[s]://]host[:port]/path?query" into host (port kept) and path; the
// scheme is dropped. False, with the URL and "无法匹配域名" on the debug output, when
// the whole text does not match.
bool SplitUrl(std::u16string_view url, std::u16string* host, std::u16string* path);

// The moment by which a request and everything it waits for must have ended; a request
// still running then fails with a time-out. None by default.
using HttpDeadline = std::chrono::steady_clock::time_point;
constexpr HttpDeadline kNoDeadline = HttpDeadline::max();

// Plain HTTP to the host (on port 80 unless the host names one). True once the request
// was sent, whatever the status; the body is cut after the read that passes 614400 bytes,
// or where the deadline stopped it.
bool HttpRequest(std::u16string_view verb, std::u16string_view host, std::u16string_view path,
                 std::u16string_view body, std::u16string_view referer, std::u16string_view cookie,
                 HttpReply* reply, HttpDeadline deadline = kNoDeadline);

// Follows Location headers by hand for at most five requests; `finalUrl` is left as it
// was when the first answer is no redirect.
bool ResolveRedirects(std::u16string host, std::u16string path, std::u16string* finalUrl,
                      HttpDeadline deadline = kNoDeadline);

bool HttpGet(std::u16string_view url, std::u16string_view referer, std::u16string_view cookie,
             HttpReply* reply, HttpDeadline deadline = kNoDeadline);

// GET of a whole URL with its scheme, as HttpGet reads it: an https URL is fetched over TLS
// with the server's certificate and host name checked (against `caFile`, PEM, instead of the
// system's certificates when it is not empty) and is never redirected to plain http. False
// when no answer came.
bool HttpGetUrl(std::u16string_view url, std::u16string_view caFile, HttpReply* reply,
                HttpDeadline deadline = kNoDeadline);
