#pragma once
// One HTTP transfer that its caller pulls from: sending returns once the final
// response's headers are in, reads wait for body bytes. The transfer advances only while
// a call waits for bytes that are not buffered yet, so a download holds no more than a
// read's worth of its body. One thread drives a request at a time.
#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CInternetRequest {
public:
    struct Setup {
        std::string url;  // scheme included, already escaped
        std::string verb;
        std::string agent;
        bool followRedirects = true;
        bool pragmaNoCache = false;
        std::string caFile;  // trusted certificates instead of the system's; empty: the system's
        // The transfer fails with a time-out at this moment, whatever else it is doing.
        std::chrono::steady_clock::time_point deadline =
            std::chrono::steady_clock::time_point::max();
    };

    explicit CInternetRequest(Setup setup);
    ~CInternetRequest();
    CInternetRequest(const CInternetRequest&) = delete;
    CInternetRequest& operator=(const CInternetRequest&) = delete;

    void SetConnectTimeout(std::chrono::milliseconds timeout) { connectTimeout_ = timeout; }
    void SetReceiveTimeout(std::chrono::milliseconds timeout) { receiveTimeout_ = timeout; }

    // The functions below return 0 or a WinINet error code.
    uint32_t Send(std::string_view headerLines, std::string_view body);
    uint32_t QueryDataAvailable(std::size_t* available);
    uint32_t Read(char* buffer, std::size_t size, std::size_t* read);

    // 0 before the headers are in.
    long Status() const { return status_; }
    // The final response's header block, status line first, lines ending in "\r\n".
    const std::string& RawHeaders() const { return headers_; }
    std::optional<std::string> Header(std::string_view name) const;

private:
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static size_t OnBody(char* data, size_t size, size_t count, void* self);
    void TakeHeaderLine(std::string_view line);
    bool IsFollowedRedirect() const;
    // Advances the transfer until `ready` holds or the transfer has ended.
    template <typename Ready>
    void Pump(Ready ready);
    void Consume(char* buffer, std::size_t n);
    std::size_t Buffered() const { return body_.size() - bodyPos_; }

    Setup setup_;
    CURL* easy_ = nullptr;
    CURLM* multi_ = nullptr;
    curl_slist* headerList_ = nullptr;
    std::string postBody_;
    std::chrono::milliseconds connectTimeout_{60000};
    std::chrono::milliseconds receiveTimeout_{60000};

    bool started_ = false;
    bool headersDone_ = false;
    bool finished_ = false;
    CURLcode result_ = CURLE_OK;
    long status_ = 0;
    long blockStatus_ = 0;
    std::string block_;    // header block being received
    std::string headers_;  // last complete block
    std::string body_;
    std::size_t bodyPos_ = 0;
    std::size_t received_ = 0;  // header and body bytes, to notice progress
    bool paused_ = false;
    // Where a waiting read wants its bytes: they skip the buffer.
    char* direct_ = nullptr;
    std::size_t directRoom_ = 0;
};
