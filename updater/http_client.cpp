/*
 * Makes the updater's HTTP calls on the WinINet-shaped layer. HttpRequest first walks the
 * redirects with ResolveRedirects, only to record the final URL, and then sends its request to the
 * original host and path. HttpGet splits a URL with SplitUrl and calls HttpRequest, while
 * HttpGetUrl hands the whole URL to InternetOpenUrl. HttpRequest and HttpGetUrl pass the started
 * request to ReadAnswer, which fills the status, headers and body. Each root handle they open
 * carries the caller's deadline.
 */
#include "updater/http_client.h"

#include <iterator>
#include <regex>
#include <vector>

#include "platform/ansi_text.h"
#include "platform/codepage.h"
#include "platform/diag.h"
#include "platform/regex_text.h"
#include "platform/user_agent.h"
#include "updater/format_w.h"
#include "updater/internal/internet_request.h"
#include "updater/internal/wininet.h"

std::u16string UserAgent16() {
    // The last element of kUserAgent, its terminator, is left out.
    return std::u16string(std::begin(kUserAgent), std::end(kUserAgent) - 1);
}

namespace {

constexpr std::size_t kReceiveBuffer = 4194304;
constexpr std::size_t kBodyLimit = 614400;
constexpr int kRedirectRequests = 5;
constexpr uint32_t kRequestFlags = INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_AUTH;
constexpr uint32_t kRedirectFlags = INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_AUTO_REDIRECT;
constexpr uint32_t kUrlFlags = INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_NO_CACHE_WRITE;
constexpr std::size_t kQueryBytes = 4096;

// The same millisecond bound is applied to every connect, send and receive phase of this one
// request.
void SetTimeouts(CInternetRequest& request, uint32_t ms) {
    for (uint32_t option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT,
                            INTERNET_OPTION_RECEIVE_TIMEOUT, INTERNET_OPTION_DATA_SEND_TIMEOUT,
                            INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, INTERNET_OPTION_LISTEN_TIMEOUT}) {
        InternetSetOption(request, option, ms);
    }
}

std::string ErrorLine(std::u16string_view format) {
    // GetLastError is read here, so ErrorLine must be called right after the failing call.
    return WideToAnsi(FormatW(format, GetLastError()));
}

RootHandle OpenRoot(HttpDeadline deadline) {
    RootHandle root = InternetOpen(UserAgent16(), INTERNET_OPEN_TYPE_DIRECT, 0);
    if (root) root->deadline = deadline;
    return root;
}

// The status, headers and body of a request whose answer has begun, into the reply.
void ReadAnswer(CInternetRequest& request, HttpReply* reply) {
    uint64_t status = 0;
    if (HttpQueryInfo(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status)) {
        reply->status = static_cast<int32_t>(status);
    } else {
        reply->error += ErrorLine(u"HttpQueryInfo HTTP_QUERY_STATUS_CODE error. ErrCode=[%u]");
    }
    std::u16string rawHeaders;
    if (HttpQueryInfo(request, HTTP_QUERY_RAW_HEADERS_CRLF, &rawHeaders, kQueryBytes)) {
        reply->headers = WideToAnsi(rawHeaders);
    }

    // Allocated once at full size so that the read loop never reallocates; one byte stays
    // free for the terminating zero.
    std::vector<char> buffer(kReceiveBuffer, 0);
    std::size_t total = 0;
    uint32_t available = 0;
    while (InternetQueryDataAvailable(request, &available)) {
        // For example, at total 614000 with 8192 bytes available, up to 8192 are read; total
        // 622192 then passes the limit and the loop stops.
        const std::size_t room = kReceiveBuffer - 1 - total;
        uint32_t read = 0;
        if (!InternetReadFile(request, buffer.data() + total,
                              static_cast<uint32_t>(std::min<std::size_t>(available, room)),
                              &read)) {
            // A failed read ends nothing: the loop asks again how much is available.
            continue;
        }
        total += read;
        if (read == 0 || total > kBodyLimit) break;
    }
    // The buffer was zero-filled and one byte was always kept free, so a terminator always follows
    // the last byte read.
    reply->rawBody = std::string(buffer.data());
    reply->body = Utf8ToAnsi(reply->rawBody);
}

}  // namespace

bool SplitUrl(std::u16string_view url, std::u16string* host, std::u16string* path) {
    static const std::wregex pattern(LR"((https?://)?([\w\.-]+[:\d{1,5}]*)([^"'<>;]*))",
                                     std::regex::ECMAScript);
    // std::wregex needs std::wstring, so the text is converted in and back out.
    std::wstring text = ToRegexText(url);
    std::wsmatch match;
    if (!std::regex_match(text, match, pattern)) {
        OutputDebugString(url);
        OutputDebugString(u"无法匹配域名");
        return false;
    }
    *host = FromRegexText(match.format(L"$2"));
    *path = FromRegexText(match.format(L"$3"));
    return true;
}

bool ResolveRedirects(std::u16string host, std::u16string path, std::u16string* finalUrl,
                      HttpDeadline deadline) {
    RootHandle root = OpenRoot(deadline);
    if (!root) return false;
    ConnectionHandle connection;
    std::u16string connectedHost;
    for (int attempt = 0; attempt < kRedirectRequests; ++attempt) {
        // The connection is reused while the host stays the same; a redirect to another host opens
        // a new one.
        if (!connection || host != connectedHost) {
            connection = InternetConnect(*root, host, INTERNET_DEFAULT_HTTP_PORT);
            if (!connection) return false;
            connectedHost = host;
        }
        // kRedirectFlags turn off automatic redirects, so each answer's Location header can be
        // read here instead of followed.
        RequestHandle request = HttpOpenRequest(*connection, u"GET", path, kRedirectFlags);
        if (!request) return false;
        SetTimeouts(*request, 5000);
        // A failed send uses up one of the five attempts and tries the same host and path again.
        if (!HttpSendRequest(*request, u"", {})) continue;

        std::u16string location;
        // No Location header means the walk has ended, and finalUrl keeps the last value set.
        if (!HttpQueryInfo(*request, HTTP_QUERY_LOCATION, &location, kQueryBytes)) return true;
        DiagPrint(FormatW(u"有跳转：%s\n", location));
        if (location.find(u"http://") != std::u16string::npos ||
            location.find(u"https://") != std::u16string::npos) {
            *finalUrl = location;
            if (!SplitUrl(location, &host, &path)) return false;
        } else {
            // For example, Location "/dl/new.zip" on host "h" gives path "/dl/new.zip" and
            // finalUrl "h/dl/new.zip", without a scheme.
            path = location;
            *finalUrl = host + location;
        }
    }
    // After five attempts the result is true even when the last answer still redirected.
    return true;
}

bool HttpRequest(std::u16string_view verb, std::u16string_view host, std::u16string_view path,
                 std::u16string_view body, std::u16string_view referer, std::u16string_view cookie,
                 HttpReply* reply, HttpDeadline deadline) {
    // Reset first, so every failure below leaves status 0.
    reply->status = 0;

    std::u16string headers = u"Content-Type: application/x-www-form-urlencoded\r\n";
    headers += u"Accept: text/html, */*\r\n";
    headers += u"User-Agent:" + UserAgent16() + u"\r\n";
    if (!referer.empty()) headers += u"Referer:" + std::u16string(referer) + u"\r\n";
    if (!cookie.empty()) headers += u"Cookie:" + std::u16string(cookie) + u"\r\n";

    RootHandle root = OpenRoot(deadline);
    if (!root) {
        reply->error = ErrorLine(u"Open link error. ErrCode=[%u]");
        return false;
    }
    std::u16string finalUrl;
    // The result is not checked: the walk only fills reply->finalUrl, and the request below still
    // goes to the original host and path.
    ResolveRedirects(std::u16string(host), std::u16string(path), &finalUrl, deadline);
    reply->finalUrl = WideToAnsi(finalUrl);

    ConnectionHandle connection = InternetConnect(*root, host, INTERNET_DEFAULT_HTTP_PORT);
    RequestHandle request =
        connection ? HttpOpenRequest(*connection, verb, path, kRequestFlags) : nullptr;
    if (request) SetTimeouts(*request, 10000);
    // Wide text goes through the ANSI code page into UTF-8, so the body is sent as UTF-8.
    const std::string data = body.empty() ? std::string() : AnsiToUtf8(WideToAnsi(body));
    // One message covers failures of connecting, opening and sending, and the code comes from
    // whichever call failed last.
    if (!request || !HttpSendRequest(*request, headers, data)) {
        reply->error = ErrorLine(u"Send request error. ErrCode=[%u]");
        return false;
    }
    ReadAnswer(*request, reply);
    return true;
}

bool HttpGet(std::u16string_view url, std::u16string_view referer, std::u16string_view cookie,
             HttpReply* reply, HttpDeadline deadline) {
    std::u16string host;
    std::u16string path;
    // A URL that does not split fails without setting reply->error.
    if (!SplitUrl(url, &host, &path)) return false;
    return HttpRequest(u"GET", host, path, u"", referer, cookie, reply, deadline);
}

bool HttpGetUrl(std::u16string_view url, std::u16string_view caFile, HttpReply* reply,
                HttpDeadline deadline) {
    reply->status = 0;
    RootHandle root = OpenRoot(deadline);
    if (!root) {
        reply->error = ErrorLine(u"Open link error. ErrCode=[%u]");
        return false;
    }
    // Set before InternetOpenUrl, so the certificate file applies to this request.
    root->caFile = ToNativePath(caFile);
    RequestHandle request = InternetOpenUrl(*root, url, u"", kUrlFlags);
    if (!request) {
        reply->error = ErrorLine(u"Send request error. ErrCode=[%u]");
        return false;
    }
    ReadAnswer(*request, reply);
    return true;
}
