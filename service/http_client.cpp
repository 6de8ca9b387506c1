#include "service/http_client.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "platform/codepage.h"
#include "platform/diag.h"
#include "platform/files.h"
#include "platform/user_agent.h"
#include "service/internal/curl_handle_pool.h"
#include "service/logger.h"
#include "service/request_trace.h"
#include "service/text_utils.h"

namespace {

constexpr long kConnectTimeoutSeconds = 10;
constexpr long kRequestTimeoutSeconds = 15;
constexpr long kMaxRedirects = 5;
// Header lines of all the answers of one request, redirects included.
constexpr size_t kMaxHeaderBytes = 256 * 1024;

std::mutex g_trustLock;
std::string g_caFile;

std::string TrustedCertificates() {
    std::lock_guard<std::mutex> lock(g_trustLock);
    return g_caFile;
}

struct SlistCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlHeaderList = std::unique_ptr<curl_slist, SlistCleanup>;

// The session thread and the UI thread can both make the first request of the process.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

// Protocol-relative addresses ("//host/path") are requested over plain HTTP.
std::u16string WithScheme(std::u16string_view url) {
    if (url.size() >= 4 && url.substr(0, 2) == u"//") return u"http:" + std::u16string(url);
    return std::u16string(url);
}

void Append(CurlHeaderList& list, const std::string& line) {
    curl_slist* head = curl_slist_append(list.get(), line.c_str());
    if (head) {
        list.release();
        list.reset(head);
    }
}

// The fixed header lines, then the optional ones; an empty text adds no line.
CurlHeaderList BuildHeaders(const std::string& referer, const std::string& cookie,
                            const std::string& extraHeader) {
    CurlHeaderList list;
    Append(list, std::string("User-Agent:") + kUserAgent);
    Append(list, "Content-Type:application/x-www-form-urlencoded;charset=UTF-8");
    Append(list, "Accept:*/*");
    Append(list, "Cache-Control: no-cache");
    if (!referer.empty()) Append(list, "Referer:" + referer);
    if (!cookie.empty()) Append(list, "Cookie:" + cookie);
    if (!extraHeader.empty()) Append(list, extraHeader);
    return list;
}

void SetCommonOptions(CURL* handle, const std::string& url, curl_slist* headers) {
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, kUserAgent);
}

void SetConnectionOptions(CURL* handle) {
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
}

// Certificates and host names are checked (libcurl's defaults, said here so that nobody
// turns them off unawares); only web addresses, also after a redirect.
void SetTrustOptions(CURL* handle, const std::string& caFile) {
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
}

bool IsTrustFailure(CURLcode result) {
    return result == CURLE_PEER_FAILED_VERIFICATION || result == CURLE_SSL_CACERT_BADFILE ||
           result == CURLE_SSL_PINNEDPUBKEYNOTMATCH || result == CURLE_SSL_INVALIDCERTSTATUS;
}

// A text that stops growing at its limit: a server that sends without end fails its request
// instead of using up the browser's memory.
struct BoundedText {
    std::string* text;
    size_t limit;
};

// libcurl must not see an exception; a failed append makes it abort the transfer.
size_t AppendToString(char* data, size_t size, size_t count, void* target) noexcept {
    auto* bounded = static_cast<BoundedText*>(target);
    try {
        if (bounded->text->size() + size * count > bounded->limit) return 0;
        bounded->text->append(data, size * count);
        return size * count;
    } catch (...) {
        return 0;
    }
}

// Gathers the chunks libcurl hands over (16 KiB at most) and writes them in blocks of
// 128 KiB: a write per chunk costs more than receiving it, and much larger blocks no longer
// come from the processor's cache when the kernel copies them.
class DownloadSink {
public:
    explicit DownloadSink(std::u16string_view path) : file_(path, CFile::Mode::CreateAlways) {}

    bool IsOpen() const { return file_.IsOpen(); }
    uint64_t received() const { return received_; }

    bool Append(const char* data, size_t size) {
        if (buffer_.size() + size > kBlockSize && !WriteBuffer()) return false;
        buffer_.append(data, size);
        received_ += size;
        return true;
    }
    // Everything received so far reaches the file.
    bool Flush() { return WriteBuffer() && file_.Flush(); }

private:
    static constexpr size_t kBlockSize = 128 * 1024;

    bool WriteBuffer() {
        bool ok = buffer_.empty() || file_.Write(buffer_.data(), buffer_.size());
        buffer_.clear();
        return ok;
    }

    CFile file_;
    std::string buffer_;
    uint64_t received_ = 0;
};

size_t WriteToFile(char* data, size_t size, size_t count, void* target) noexcept {
    auto* sink = static_cast<DownloadSink*>(target);
    try {
        return sink && sink->Append(data, size * count) ? size * count : 0;
    } catch (...) {
        return 0;
    }
}

struct ProgressTarget {
    CHttpClient::ProgressFunction function;
    void* data;
};

int ReportProgress(void* target, curl_off_t downloadTotal, curl_off_t downloadNow,
                   curl_off_t uploadTotal, curl_off_t uploadNow) noexcept {
    auto* progress = static_cast<ProgressTarget*>(target);
    return progress->function(progress->data, static_cast<double>(downloadTotal),
                              static_cast<double>(downloadNow), static_cast<double>(uploadTotal),
                              static_cast<double>(uploadNow));
}

// The text after each "Set-Cookie:" up to the first ";" on the same line, each followed by
// ";". A line without ";" gives nothing. Searched by hand: std::regex recurses per
// character and a long hostile header line would exhaust the stack.
std::string CollectCookies(const std::string& headers) {
    static const std::string kPrefix = "Set-Cookie:";
    std::string cookies;
    std::size_t pos = headers.find(kPrefix);
    while (pos != std::string::npos) {
        std::size_t start = pos + kPrefix.size();
        std::size_t end = headers.find_first_of(";\r\n", start);
        if (end != std::string::npos && headers[end] == ';') {
            cookies.append(headers, start, end - start);
            cookies += ';';
            pos = headers.find(kPrefix, end + 1);
        } else {
            pos = headers.find(kPrefix, pos + 1);
        }
    }
    return cookies;
}

// Its own line in the program log: somebody may be between the browser and the server.
void LogUntrusted(const std::u16string& url, const std::string& error) {
    LogLine(u"证书校验失败，已拒绝连接：" + url + u"（" + AnsiToWide(error) + u"）");
}

long ResponseCode(CURL* handle) {
    long code = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

}  // namespace

void HttpResponse::Clear() { *this = HttpResponse(); }

void SetTrustedCertificates(std::u16string_view caFile) {
    std::string path = ToNativePath(caFile);
    std::lock_guard<std::mutex> lock(g_trustLock);
    g_caFile = std::move(path);
}

CHttpClient::CHttpClient() : logDirectory_(TraceDirectory()) { CreateDirectory(logDirectory_); }

void CHttpClient::SetProgressFunction(ProgressFunction function, void* data) {
    progressFunction_ = function;
    progressData_ = data;
}

void CHttpClient::Trace(std::u16string_view message) const { ::Trace(logDirectory_, message); }

bool CHttpClient::Post(std::u16string_view url, std::u16string_view body,
                       std::u16string_view referer, std::u16string_view cookie,
                       std::u16string_view extraHeader, HttpResponse& response) {
    if (url.empty()) return false;
    std::u16string fullUrl = WithScheme(url);
    Trace(u"本次Http请求地址：" + fullUrl);
    response.Clear();

    std::string ansiUrl = WideToAnsi(fullUrl);
    CurlHeaderList headers =
        BuildHeaders(WideToAnsi(referer), WideToAnsi(cookie), WideToAnsi(extraHeader));
    InitCurlOnce();
    // An empty body is sent as an empty form rather than read from standard input.
    std::string utf8Body = AnsiToUtf8(WideToAnsi(body));
    bool ok = false;
    {
        // The affiliate requests go to the same few hosts again and again: a kept handle
        // reuses the connection the last request left open.
        CurlHandlePool::Lease handle = CurlHandlePool::Shared().Acquire();
        if (!handle) return true;
        CURL* h = handle.get();
        SetCommonOptions(h, ansiUrl, headers.get());
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, utf8Body.c_str());
        SetConnectionOptions(h);
        curl_easy_setopt(h, CURLOPT_TIMEOUT, kRequestTimeoutSeconds);
        SetTrustOptions(h, TrustedCertificates());
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        BoundedText headerText{&response.headers, kMaxHeaderBytes};
        BoundedText bodyText{&response.raw_body, kMaxAnswerBytes};
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, AppendToString);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, &headerText);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, AppendToString);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &bodyText);

        CURLcode result = curl_easy_perform(h);
        ok = result == CURLE_OK;
        if (ok) {
            response.status = static_cast<int32_t>(ResponseCode(h));
            char* effective = nullptr;
            curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective);
            if (effective && ansiUrl != effective) response.effective_url = effective;
            response.cookies = CollectCookies(response.headers);
        } else {
            response.error = curl_easy_strerror(result);
            response.untrusted = IsTrustFailure(result);
            Trace(u"本次Http请求失败：" + AnsiToWide(response.error));
            if (response.untrusted) LogUntrusted(fullUrl, response.error);
        }
    }
    OutputDebugString(u"本次Http请求完成");
    Trace(u"本次Http请求完成");
    if (!response.raw_body.empty()) response.body = Utf8ToAnsi(response.raw_body);
    return ok;
}

bool CHttpClient::Post(std::u16string_view url, std::u16string_view body, HttpResponse& response) {
    try {
        return Post(url, body, {}, {}, {}, response);
    } catch (...) {
        Trace(u"Post请求时发生异常");
        return false;
    }
}

bool CHttpClient::QueryLocation(std::u16string_view url, std::u16string_view referer,
                                std::u16string& location) {
    location.clear();
    if (url.empty()) return false;
    std::u16string fullUrl = WithScheme(url);
    Trace(u"本次QueryLocation请求地址：" + fullUrl);

    std::string ansiUrl = WideToAnsi(fullUrl);
    CurlHeaderList headers = BuildHeaders(WideToAnsi(referer), {}, {});
    InitCurlOnce();
    bool ok = true;
    if (CurlHandle handle{curl_easy_init()}) {
        CURL* h = handle.get();
        SetCommonOptions(h, ansiUrl, headers.get());
        SetConnectionOptions(h);
        curl_easy_setopt(h, CURLOPT_TIMEOUT, kRequestTimeoutSeconds);
        SetTrustOptions(h, TrustedCertificates());
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);

        CURLcode result = curl_easy_perform(h);
        if (result == CURLE_OK) {
            char* redirect = nullptr;
            curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &redirect);
            if (redirect && ansiUrl != redirect) location = AnsiToWide(redirect);
        } else {
            ok = false;
            Trace(u"本次QueryLocation请求失败：" + AnsiToWide(curl_easy_strerror(result)));
            if (IsTrustFailure(result)) LogUntrusted(fullUrl, curl_easy_strerror(result));
        }
        OutputDebugString(u"本次QueryLocation请求完成");
        Trace(u"本次QueryLocation请求完成");
    }
    OutputDebugString(u"QueryLocation-Over");
    return ok;
}

bool CHttpClient::Download(std::u16string_view url, std::u16string_view filePath,
                           int timeoutSeconds, std::u16string_view referer,
                           std::u16string_view cookie) {
    if (url.empty() || filePath.empty()) return false;
    std::u16string fullUrl = WithScheme(url);
    DownloadSink sink(filePath);
    if (!sink.IsOpen()) return false;

    Trace(u"本次Download请求地址：" + fullUrl);
    std::string ansiUrl = WideToAnsi(fullUrl);
    CurlHeaderList headers = BuildHeaders(WideToAnsi(referer), WideToAnsi(cookie), {});
    InitCurlOnce();
    CurlHandle handle(curl_easy_init());
    if (!handle) return false;

    CURL* h = handle.get();
    SetCommonOptions(h, ansiUrl, headers.get());
    SetConnectionOptions(h);
    if (timeoutSeconds > 0) curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds));
    SetTrustOptions(h, TrustedCertificates());
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteToFile);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    ProgressTarget progress{progressFunction_, progressData_};
    if (progress.function) {
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, ReportProgress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &progress);
    }

    CURLcode result = curl_easy_perform(h);
    // A failed download keeps what arrived; a finished one counts only once it is on disk.
    bool flushed = sink.Flush();
    bool ok = result == CURLE_OK && ResponseCode(h) < 400 && sink.received() > 0 && flushed;
    if (!ok) Trace(u"本次Download请求失败：" + AnsiToWide(curl_easy_strerror(result)));
    if (IsTrustFailure(result)) LogUntrusted(fullUrl, curl_easy_strerror(result));
    OutputDebugString(u"本次Download请求完成");
    Trace(u"本次Download请求完成");
    return ok;
}
