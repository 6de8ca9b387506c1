#pragma once
// The browser's own HTTP(S) client for everything that does not pass through the web
// engine. Every operation runs one libcurl transfer to its end on the calling thread. One
// object must not be used by two threads at once; different objects may run side by side.
// Servers over https must show a certificate the trusted authorities signed for their name;
// redirects go to http and https only, a few at most; an answer held in memory is bounded.
#include <cstdint>
#include <string>
#include <string_view>

// What Post received. All texts are narrow byte strings.
struct HttpResponse {
    std::string effective_url;  // the last URL used, only when redirects changed it
    std::string body;           // raw_body converted from UTF-8 to the ANSI code page
    std::string raw_body;       // the body bytes as received
    std::string error;          // libcurl's text for a failed transfer
    std::string headers;        // every header line of every response, each with its CR LF
    std::string cookies;        // the first pair of every "Set-Cookie:" line, each + ";"
    int32_t status = 0;         // HTTP status of the last response; 0 when there was none
    // The transfer failed because the server's certificate or name did not check out.
    bool untrusted = false;

    void Clear();
};

// The authorities trusted for https, as a PEM file, instead of the system's; empty: the
// system's. Start-up sets it from the configuration; any thread may read it.
void SetTrustedCertificates(std::u16string_view caFile);

class CHttpClient {
public:
    // Called during Download with the totals and current amounts of download and
    // upload; a non-zero return stops the transfer, which then fails.
    using ProgressFunction = int (*)(void* data, double downloadTotal, double downloadNow,
                                     double uploadTotal, double uploadNow);

    static constexpr size_t kMaxAnswerBytes = 8 * 1024 * 1024;

    CHttpClient();

    // Form POST (UTF-8 body) that captures the answer. False only for an empty URL or a
    // failed transfer (an answer beyond kMaxAnswerBytes is one); an HTTP error status is a
    // success the caller judges by `status`.
    bool Post(std::u16string_view url, std::u16string_view body, std::u16string_view referer,
              std::u16string_view cookie, std::u16string_view extraHeader, HttpResponse& response);
    // The affiliate requests' form: no referer, cookie or extra header; never throws.
    bool Post(std::u16string_view url, std::u16string_view body, HttpResponse& response);

    // HEAD request that does not follow redirects; `location` receives where a redirect
    // points, or stays empty.
    bool QueryLocation(std::u16string_view url, std::u16string_view referer,
                       std::u16string& location);

    // GET into the file (created or truncated). True only when the transfer succeeded,
    // the status is below 400 and the file is not empty. A failed download leaves the
    // file as far as it was written. `timeoutSeconds` <= 0 means no overall limit.
    bool Download(std::u16string_view url, std::u16string_view filePath, int timeoutSeconds,
                  std::u16string_view referer, std::u16string_view cookie);

    // Stays set for later downloads of this client.
    void SetProgressFunction(ProgressFunction function, void* data);

    // One line of the request trace into this client's log directory.
    void Trace(std::u16string_view message) const;

private:
    std::u16string logDirectory_;
    ProgressFunction progressFunction_ = nullptr;
    void* progressData_ = nullptr;
};
