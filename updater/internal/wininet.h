#pragma once
// A small WinINet-shaped HTTP layer over libcurl: a root handle carries the agent, a
// connection the server, a request one transfer that the caller pulls from. Handles
// close with their owners; a request copies what it needs from its connection, so it
// may outlive it. A failed call returns false (or null) and leaves its error code for
// GetLastError on the calling thread.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CInternetRequest;

constexpr uint32_t INTERNET_OPEN_TYPE_DIRECT = 1;
constexpr uint16_t INTERNET_DEFAULT_HTTP_PORT = 80;

// There is no cache, no authentication and no text mode here: those flags change nothing.
constexpr uint32_t INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000;
constexpr uint32_t INTERNET_FLAG_NO_AUTH = 0x00040000;
constexpr uint32_t INTERNET_FLAG_TRANSFER_BINARY = 0x00000002;
constexpr uint32_t INTERNET_FLAG_NO_AUTO_REDIRECT = 0x00200000;
constexpr uint32_t INTERNET_FLAG_PRAGMA_NOCACHE = 0x00000100;

constexpr uint32_t INTERNET_OPTION_CONNECT_TIMEOUT = 2;
constexpr uint32_t INTERNET_OPTION_SEND_TIMEOUT = 5;
constexpr uint32_t INTERNET_OPTION_RECEIVE_TIMEOUT = 6;
constexpr uint32_t INTERNET_OPTION_DATA_SEND_TIMEOUT = 7;
constexpr uint32_t INTERNET_OPTION_DATA_RECEIVE_TIMEOUT = 8;
constexpr uint32_t INTERNET_OPTION_LISTEN_TIMEOUT = 11;

constexpr uint32_t HTTP_QUERY_CONTENT_LENGTH = 5;
constexpr uint32_t HTTP_QUERY_STATUS_CODE = 19;
constexpr uint32_t HTTP_QUERY_RAW_HEADERS_CRLF = 22;
constexpr uint32_t HTTP_QUERY_LOCATION = 33;
constexpr uint32_t HTTP_QUERY_FLAG_NUMBER = 0x20000000;

constexpr uint32_t ERROR_INSUFFICIENT_BUFFER = 122;
constexpr uint32_t ERROR_INTERNET_TIMEOUT = 12002;
constexpr uint32_t ERROR_INTERNET_INTERNAL_ERROR = 12004;
constexpr uint32_t ERROR_INTERNET_INVALID_URL = 12005;
constexpr uint32_t ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
constexpr uint32_t ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr uint32_t ERROR_INTERNET_INVALID_OPERATION = 12016;
constexpr uint32_t ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr uint32_t ERROR_INTERNET_CONNECTION_ABORTED = 12030;
constexpr uint32_t ERROR_INTERNET_CONNECTION_RESET = 12031;
constexpr uint32_t ERROR_HTTP_HEADER_NOT_FOUND = 12150;
constexpr uint32_t ERROR_HTTP_REDIRECT_FAILED = 12156;
constexpr uint32_t ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157;

using InternetDeadline = std::chrono::steady_clock::time_point;

struct InternetRoot {
    std::string agent;
    // This layer's own: a PEM file trusted for https instead of the system's certificates.
    std::string caFile;
    // This layer's own: every request made through the handle fails with a time-out once
    // this moment has passed, however steadily its server sends.
    InternetDeadline deadline = InternetDeadline::max();
};

struct InternetConnection {
    std::string agent;
    std::string host;
    uint16_t port = INTERNET_DEFAULT_HTTP_PORT;
    InternetDeadline deadline = InternetDeadline::max();
};

using RootHandle = std::unique_ptr<InternetRoot>;
using ConnectionHandle = std::unique_ptr<InternetConnection>;
using RequestHandle = std::unique_ptr<CInternetRequest>;

// The error code of the calling thread's last failed call of this layer.
uint32_t GetLastError();

// Only direct access exists: proxies from the environment are not used.
RootHandle InternetOpen(std::u16string_view agent, uint32_t accessType, uint32_t flags);

// A server text of the form "host:port" overrides `port`, so that a server on any
// port can be named by its host text alone.
ConnectionHandle InternetConnect(const InternetRoot& root, std::u16string_view server,
                                 uint16_t port);

// Always HTTP/1.1 over plain HTTP. Redirects are followed unless
// INTERNET_FLAG_NO_AUTO_REDIRECT is given.
RequestHandle HttpOpenRequest(const InternetConnection& connection, std::u16string_view verb,
                              std::u16string_view path, uint32_t flags);

// Time-outs in milliseconds; other options are refused.
bool InternetSetOption(CInternetRequest& request, uint32_t option, uint32_t value);

// `headers` holds lines ending in "\r\n"; `optional` is sent as the body when not empty.
// Returns once the final response's headers are in.
bool HttpSendRequest(CInternetRequest& request, std::u16string_view headers,
                     std::string_view optional);

// Opens a full URL (http or https) with GET and waits for the final response's headers.
// An https URL checks the server's certificate and host name and is redirected to https
// only.
RequestHandle InternetOpenUrl(const InternetRoot& root, std::u16string_view url,
                              std::u16string_view headers, uint32_t flags);

// A numeric query: the level with HTTP_QUERY_FLAG_NUMBER.
bool HttpQueryInfo(const CInternetRequest& request, uint32_t infoLevel, uint64_t* number);
// A text query into a buffer of `bufferBytes` bytes of wide characters: the text and its
// terminator must fit, otherwise ERROR_INSUFFICIENT_BUFFER.
bool HttpQueryInfo(const CInternetRequest& request, uint32_t infoLevel, std::u16string* text,
                   std::size_t bufferBytes);

// Waits until body bytes are buffered or the body has ended (then 0).
bool InternetQueryDataAvailable(CInternetRequest& request, uint32_t* available);
// Waits until `size` bytes are read or the body has ended; 0 bytes read means the end.
bool InternetReadFile(CInternetRequest& request, void* buffer, uint32_t size, uint32_t* read);
