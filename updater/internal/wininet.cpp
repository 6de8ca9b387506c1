/*
 * Provides the WinINet calls the updater uses, built on CInternetRequest and libcurl. A root from
 * InternetOpen carries the agent, certificates file and deadline. InternetConnect adds a host and
 * port, and HttpOpenRequest builds an http URL from them; InternetOpenUrl instead takes a full
 * http or https URL and sends at once. A failing call stores its WinINet code in a per-thread slot
 * and returns false or an empty handle, for GetLastError to report.
 */
#include "updater/internal/wininet.h"

#include <curl/curl.h>

#include <mutex>

#include "platform/ansi_text.h"
#include "platform/format.h"
#include "updater/internal/internet_request.h"

namespace {

thread_local uint32_t t_lastError = 0;

// Records the error and hands back the result, so `error == 0 || Fail(error, false)` yields true,
// or records the error and yields false.
template <typename T>
T Fail(uint32_t error, T result) {
    t_lastError = error;
    return result;
}

// Only the text is lowered, so the prefix must be written in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// Blanks, control characters and bytes beyond ASCII are escaped as a browser would;
// everything else is sent as the caller wrote it.
std::string EscapeUrlText(std::u16string_view text) {
    return PercentEscape(WideToAnsi(text),
                         [](unsigned char byte) { return byte <= 0x20 || byte >= 0x7F; });
}

// Only these two headers can be queried by level; any other level gives an invalid operation.
std::string_view HeaderNameOf(uint32_t infoLevel) {
    switch (infoLevel) {
        case HTTP_QUERY_CONTENT_LENGTH:
            return "Content-Length";
        case HTTP_QUERY_LOCATION:
            return "Location";
        default:
            return {};
    }
}

}  // namespace

// Kept per thread; successful calls leave it holding the last failure.
uint32_t GetLastError() { return t_lastError; }

// No open flag applies without a cache or asynchronous mode.
RootHandle InternetOpen(std::u16string_view agent, uint32_t accessType, uint32_t) {
    // curl_global_init runs once per process and its failure is remembered, so every later
    // InternetOpen fails the same way.
    static std::once_flag once;
    static CURLcode initResult = CURLE_OK;
    std::call_once(once, [] { initResult = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (initResult != CURLE_OK) return Fail(ERROR_INTERNET_INTERNAL_ERROR, RootHandle());
    if (accessType != INTERNET_OPEN_TYPE_DIRECT) {
        return Fail(ERROR_INTERNET_INVALID_OPERATION, RootHandle());
    }
    auto root = std::make_unique<InternetRoot>();
    root->agent = WideToAnsi(agent);
    return root;
}

ConnectionHandle InternetConnect(const InternetRoot& root, std::u16string_view server,
                                 uint16_t port) {
    // A ":port" suffix overrides the port argument: "host:8080" gives host "host" and port 8080,
    // while "host:", "host:0" or "host:70000" fail. The five-digit limit keeps stoul from
    // throwing.
    std::string host = WideToAnsi(server);
    std::size_t colon = host.rfind(':');
    if (colon != std::string::npos) {
        std::string digits = host.substr(colon + 1);
        host.resize(colon);
        if (digits.empty() || digits.size() > 5 ||
            digits.find_first_not_of("0123456789") != std::string::npos ||
            std::stoul(digits) == 0 || std::stoul(digits) > 65535) {
            return Fail(ERROR_INTERNET_INVALID_URL, ConnectionHandle());
        }
        port = static_cast<uint16_t>(std::stoul(digits));
    }
    // A host with a blank, "/", "?", "#" or "@" could carry a path, query, fragment or user part
    // into the built URL, so it is refused.
    if (host.empty() || host.find_first_of(" /?#@") != std::string::npos) {
        return Fail(ERROR_INTERNET_INVALID_URL, ConnectionHandle());
    }
    return std::make_unique<InternetConnection>(
        InternetConnection{root.agent, host, port, root.deadline});
}

RequestHandle HttpOpenRequest(const InternetConnection& connection, std::u16string_view verb,
                              std::u16string_view path, uint32_t flags) {
    // The path is escaped and gets a leading "/" when it lacks one, e.g. "files/a" becomes
    // "/files/a".
    std::string object = EscapeUrlText(path);
    if (object.empty() || object[0] != '/') object.insert(0, "/");
    CInternetRequest::Setup setup;
    setup.url = "http://" + connection.host + ":" + std::to_string(connection.port) + object;
    setup.verb = WideToAnsi(verb);
    setup.agent = connection.agent;
    setup.deadline = connection.deadline;
    setup.followRedirects = (flags & INTERNET_FLAG_NO_AUTO_REDIRECT) == 0;
    setup.pragmaNoCache = (flags & INTERNET_FLAG_PRAGMA_NOCACHE) != 0;
    if (setup.verb.empty()) return Fail(ERROR_INTERNET_INVALID_OPERATION, RequestHandle());
    return std::make_unique<CInternetRequest>(std::move(setup));
}

bool InternetSetOption(CInternetRequest& request, uint32_t option, uint32_t value) {
    // Values are milliseconds.
    const std::chrono::milliseconds ms(value);
    switch (option) {
        case INTERNET_OPTION_CONNECT_TIMEOUT:
            request.SetConnectTimeout(ms);
            return true;
        case INTERNET_OPTION_RECEIVE_TIMEOUT:
        case INTERNET_OPTION_DATA_RECEIVE_TIMEOUT:
            request.SetReceiveTimeout(ms);
            return true;
        // Sending a request of a few hundred bytes does not stall apart from receiving;
        // a silent peer is caught by the receive time-out.
        case INTERNET_OPTION_SEND_TIMEOUT:
        case INTERNET_OPTION_DATA_SEND_TIMEOUT:
        case INTERNET_OPTION_LISTEN_TIMEOUT:
            return true;
        default:
            return Fail(ERROR_INTERNET_INVALID_OPERATION, false);
    }
}

// Headers are converted to ANSI; the optional data is sent unchanged as the body, and an empty one
// means no body.
bool HttpSendRequest(CInternetRequest& request, std::u16string_view headers,
                     std::string_view optional) {
    uint32_t error = request.Send(WideToAnsi(headers), optional);
    return error == 0 || Fail(error, false);
}

RequestHandle InternetOpenUrl(const InternetRoot& root, std::u16string_view url,
                              std::u16string_view headers, uint32_t flags) {
    CInternetRequest::Setup setup;
    // The URL is escaped before the scheme check, which accepts only http and https in any case.
    setup.url = EscapeUrlText(url);
    if (!StartsWithNoCase(setup.url, "http://") && !StartsWithNoCase(setup.url, "https://")) {
        return Fail(ERROR_INTERNET_UNRECOGNIZED_SCHEME, RequestHandle());
    }
    setup.verb = "GET";
    setup.agent = root.agent;
    setup.caFile = root.caFile;
    setup.deadline = root.deadline;
    setup.followRedirects = (flags & INTERNET_FLAG_NO_AUTO_REDIRECT) == 0;
    setup.pragmaNoCache = (flags & INTERNET_FLAG_PRAGMA_NOCACHE) != 0;
    auto request = std::make_unique<CInternetRequest>(std::move(setup));
    // The request is sent before the handle is returned, so its status and headers can be queried
    // at once; on failure it is destroyed.
    uint32_t error = request->Send(WideToAnsi(headers), {});
    return error == 0 ? std::move(request) : Fail(error, RequestHandle());
}

// Numeric queries need HTTP_QUERY_FLAG_NUMBER. A header value must be 1 to 19 digits, which always
// fits 64 bits, so stoull cannot throw or overflow; "-1" or "1e3" are refused.
bool HttpQueryInfo(const CInternetRequest& request, uint32_t infoLevel, uint64_t* number) {
    if ((infoLevel & HTTP_QUERY_FLAG_NUMBER) == 0) {
        return Fail(ERROR_INTERNET_INVALID_OPERATION, false);
    }
    const uint32_t level = infoLevel & ~HTTP_QUERY_FLAG_NUMBER;
    if (level == HTTP_QUERY_STATUS_CODE) {
        if (request.Status() == 0) return Fail(ERROR_HTTP_HEADER_NOT_FOUND, false);
        *number = static_cast<uint64_t>(request.Status());
        return true;
    }
    std::string_view name = HeaderNameOf(level);
    if (name.empty()) return Fail(ERROR_INTERNET_INVALID_OPERATION, false);
    std::optional<std::string> value = request.Header(name);
    if (!value) return Fail(ERROR_HTTP_HEADER_NOT_FOUND, false);
    if (value->empty() || value->size() > 19 ||
        value->find_first_not_of("0123456789") != std::string::npos) {
        return Fail(ERROR_INTERNET_INVALID_OPERATION, false);
    }
    *number = std::stoull(*value);
    return true;
}

// Room is counted in bytes with a terminator: a 10-character value needs 22 bytes, and less fails
// with ERROR_INSUFFICIENT_BUFFER.
bool HttpQueryInfo(const CInternetRequest& request, uint32_t infoLevel, std::u16string* text,
                   std::size_t bufferBytes) {
    std::u16string value;
    if (infoLevel == HTTP_QUERY_RAW_HEADERS_CRLF) {
        if (request.Status() == 0) return Fail(ERROR_HTTP_HEADER_NOT_FOUND, false);
        value = AnsiToWide(request.RawHeaders());
    } else {
        std::string_view name = HeaderNameOf(infoLevel);
        if (name.empty()) return Fail(ERROR_INTERNET_INVALID_OPERATION, false);
        std::optional<std::string> header = request.Header(name);
        if (!header) return Fail(ERROR_HTTP_HEADER_NOT_FOUND, false);
        value = AnsiToWide(*header);
    }
    if ((value.size() + 1) * sizeof(char16_t) > bufferBytes) {
        return Fail(ERROR_INSUFFICIENT_BUFFER, false);
    }
    *text = std::move(value);
    return true;
}

// Zero available with success means the body has ended; the count is clamped to 32 bits.
bool InternetQueryDataAvailable(CInternetRequest& request, uint32_t* available) {
    std::size_t buffered = 0;
    uint32_t error = request.QueryDataAvailable(&buffered);
    if (error != 0) return Fail(error, false);
    *available = static_cast<uint32_t>(std::min<std::size_t>(buffered, UINT32_MAX));
    return true;
}

// On failure *read is 0, since Read reports an error only when it delivered nothing.
bool InternetReadFile(CInternetRequest& request, void* buffer, uint32_t size, uint32_t* read) {
    std::size_t n = 0;
    uint32_t error = request.Read(static_cast<char*>(buffer), size, &n);
    *read = static_cast<uint32_t>(n);
    return error == 0 || Fail(error, false);
}
