/*
 * Drives one libcurl easy handle through its own multi handle, so that the transfer moves only
 * when the caller pulls on it. Send, QueryDataAvailable and Read each call Pump with a condition.
 * Pump runs curl_multi_perform and polls until that condition holds, the transfer ends, the
 * deadline passes or no bytes arrive within the time-out. OnHeader collects header blocks and
 * marks the headers done at the first final one. OnBody copies bytes straight into a waiting
 * Read's buffer or appends them to body_, and pauses the transfer when a MiB is held. Failures are
 * kept as a CURLcode in result_ and turned into WinINet codes by ErrorOf; Send must come first.
 */
#include "updater/internal/internet_request.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "updater/internal/wininet.h"

namespace {

// WinINet follows at most about ten redirects; a loop ends there with an error.
constexpr long kMaxRedirects = 10;
// How long one wait for the socket lasts before the time-outs are looked at again.
constexpr int kPollSliceMs = 100;
// Consumed body bytes are dropped from the front once this many have piled up.
constexpr std::size_t kCompactAt = 1 << 20;
// The transfer pauses while this much of the body waits in the buffer.
constexpr std::size_t kHoldLimit = 1 << 20;
// libcurl's receive buffer: large pieces keep a fast download from costing a call per 16 KiB.
constexpr long kReceivePiece = 256 * 1024;

// Compares byte by byte, ignoring ASCII case; the cast to unsigned char keeps bytes above 0x7F
// from reaching tolower as negative values.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// An empty or all-blank view gives an empty view, so the length arithmetic below only runs when
// some non-blank byte exists.
std::string_view Trim(std::string_view text) {
    const char* blanks = " \t\r\n";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Splits the block on '\n', and Trim removes the '\r' left at each line's end. Names match without
// case and the first matching line wins, e.g. "content-length: 42\r\n" gives "42".
std::optional<std::string> FindHeader(std::string_view block, std::string_view name) {
    std::size_t start = 0;
    while (start < block.size()) {
        std::size_t end = block.find('\n', start);
        if (end == std::string_view::npos) end = block.size();
        std::string_view line = block.substr(start, end - start);
        std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && EqualsNoCase(Trim(line.substr(0, colon)), name)) {
            return std::string(Trim(line.substr(colon + 1)));
        }
        start = end + 1;
    }
    return std::nullopt;
}

// Reads the digits after the first blank: "HTTP/1.1 404 Not Found" gives 404. A line with no
// blank, no digits or a value above 999 gives 0, which the class treats as no status.
long StatusOfLine(std::string_view line) {
    std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return 0;
    long status = 0;
    for (std::size_t i = blank + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        status = status * 10 + (line[i] - '0');
        if (status > 999) return 0;
    }
    return status;
}

// CURLE_OK maps to 0; any code not listed becomes an internal error.
uint32_t ErrorOf(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return 0;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return ERROR_INTERNET_NAME_NOT_RESOLVED;
        case CURLE_COULDNT_CONNECT:
            return ERROR_INTERNET_CANNOT_CONNECT;
        case CURLE_OPERATION_TIMEDOUT:
            return ERROR_INTERNET_TIMEOUT;
        case CURLE_TOO_MANY_REDIRECTS:
            return ERROR_HTTP_REDIRECT_FAILED;
        case CURLE_URL_MALFORMAT:
            return ERROR_INTERNET_INVALID_URL;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
        case CURLE_SEND_ERROR:
            return ERROR_INTERNET_CONNECTION_RESET;
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
            return ERROR_INTERNET_CONNECTION_ABORTED;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
            return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
        default:
            return ERROR_INTERNET_INTERNAL_ERROR;
    }
}

}  // namespace

CInternetRequest::CInternetRequest(Setup setup)
    : setup_(std::move(setup)), easy_(curl_easy_init()), multi_(curl_multi_init()) {}

// The easy handle is taken out of the multi handle before either is cleaned up. The header list is
// freed only here because libcurl reads it for the whole transfer.
CInternetRequest::~CInternetRequest() {
    if (started_) curl_multi_remove_handle(multi_, easy_);
    curl_slist_free_all(headerList_);
    if (easy_) curl_easy_cleanup(easy_);
    if (multi_) curl_multi_cleanup(multi_);
}

std::optional<std::string> CInternetRequest::Header(std::string_view name) const {
    return FindHeader(headers_, name);
}

uint32_t CInternetRequest::Send(std::string_view headerLines, std::string_view body) {
    if (!easy_ || !multi_) return ERROR_INTERNET_INTERNAL_ERROR;
    if (started_) return ERROR_INTERNET_INVALID_OPERATION;

    // Caller lines are split on "\r\n", trimmed, and blank ones dropped, e.g. "A: 1\r\n\r\nB: 2"
    // adds two entries.
    std::size_t start = 0;
    while (start < headerLines.size()) {
        std::size_t end = headerLines.find("\r\n", start);
        if (end == std::string_view::npos) end = headerLines.size();
        std::string line(Trim(headerLines.substr(start, end - start)));
        if (!line.empty()) headerList_ = curl_slist_append(headerList_, line.c_str());
        start = end + 2;
    }
    if (setup_.pragmaNoCache) headerList_ = curl_slist_append(headerList_, "Pragma: no-cache");
    // libcurl would otherwise hold a larger body back for a "100 Continue".
    headerList_ = curl_slist_append(headerList_, "Expect:");

    curl_easy_setopt(easy_, CURLOPT_URL, setup_.url.c_str());
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, setup_.agent.c_str());
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_);
    curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    // An empty proxy string makes libcurl use no proxy, even one named in the environment, in line
    // with the direct access InternetOpen insists on.
    curl_easy_setopt(easy_, CURLOPT_PROXY, "");
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, kReceivePiece);
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, setup_.followRedirects ? 1L : 0L);
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, kMaxRedirects);
    // The receive time-out is not given to libcurl; Pump enforces it by watching for progress.
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout_.count()));
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CInternetRequest::OnHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CInternetRequest::OnBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    // Certificate and host name checks are libcurl's defaults and stay on.
    if (!setup_.caFile.empty()) curl_easy_setopt(easy_, CURLOPT_CAINFO, setup_.caFile.c_str());
    // What was asked for over TLS is not handed over in plain text by a redirect.
    if (EqualsNoCase(std::string_view(setup_.url).substr(0, 8), "https://")) {
        curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    }

    // libcurl does not copy CURLOPT_POSTFIELDS, so the body lives in postBody_ for the whole
    // transfer.
    if (!body.empty()) {
        postBody_ = std::string(body);
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, postBody_.data());
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(postBody_.size()));
    }
    // libcurl picks GET or POST by whether a body was set, so only other verbs are named: "PUT"
    // with a body sets a custom request, "POST" with a body does not.
    if (setup_.verb == "HEAD") {
        curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L);
    } else if (setup_.verb != (body.empty() ? "GET" : "POST")) {
        curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, setup_.verb.c_str());
    }

    if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) return ERROR_INTERNET_INTERNAL_ERROR;
    started_ = true;
    Pump([this] { return headersDone_; });
    if (headersDone_) return 0;
    // A transfer that ended cleanly without a final response is still not a success, so it is
    // reported as a dropped connection.
    return result_ == CURLE_OK ? ERROR_INTERNET_CONNECTION_ABORTED : ErrorOf(result_);
}

// Zero bytes with a clean end returns 0, which callers take as the end of the body.
uint32_t CInternetRequest::QueryDataAvailable(std::size_t* available) {
    if (!started_) return ERROR_INTERNET_INVALID_OPERATION;
    Pump([this] { return Buffered() > 0; });
    *available = Buffered();
    return *available == 0 ? ErrorOf(result_) : 0;
}

// Serves buffered bytes first, then points OnBody at the rest of the caller's buffer and pumps
// until it is full or the transfer stops. A read that got any bytes succeeds; a failure after them
// shows on the next call, which gets 0 bytes.
uint32_t CInternetRequest::Read(char* buffer, std::size_t size, std::size_t* read) {
    *read = 0;
    if (!started_) return ERROR_INTERNET_INVALID_OPERATION;
    std::size_t n = std::min(size, Buffered());
    Consume(buffer, n);
    if (n < size) {
        direct_ = buffer + n;
        directRoom_ = size - n;
        Pump([this] { return directRoom_ == 0; });
        n = size - directRoom_;
        direct_ = nullptr;
        directRoom_ = 0;
    }
    *read = n;
    return n == 0 ? ErrorOf(result_) : 0;
}

// Callers pass n no larger than Buffered(). An emptied buffer is reset, otherwise the consumed
// front is erased once it reaches kCompactAt: after 1 MiB is read from 1.5 MiB, the last half MiB
// moves to the front.
void CInternetRequest::Consume(char* buffer, std::size_t n) {
    std::memcpy(buffer, body_.data() + bodyPos_, n);
    bodyPos_ += n;
    if (bodyPos_ == body_.size()) {
        body_.clear();
        bodyPos_ = 0;
    } else if (bodyPos_ >= kCompactAt) {
        body_.erase(0, bodyPos_);
        bodyPos_ = 0;
    }
}

// Each round resumes a paused transfer, lets libcurl work, then checks for an end, the deadline
// and a stall, and finally sleeps in curl_multi_poll for at most kPollSliceMs.
template <typename Ready>
void CInternetRequest::Pump(Ready ready) {
    using Clock = std::chrono::steady_clock;
    // Before the headers the connection is still being made and the request sent.
    const auto limit = headersDone_ ? receiveTimeout_ : connectTimeout_ + receiveTimeout_;
    // The stall clock restarts whenever received_ changes, so a slow but steady download never
    // times out. With both time-outs at 60 s, 120 s may pass with no byte before the headers, and
    // 60 s between bytes after them.
    auto lastProgress = Clock::now();
    std::size_t seen = received_;
    while (!ready() && !finished_) {
        // A piece refused while the buffer was full is held by libcurl. Resuming only here, when a
        // caller wants more, is what caps the buffer.
        if (paused_) {
            paused_ = false;
            // May hand over the held-back piece at once, through OnBody.
            curl_easy_pause(easy_, CURLPAUSE_CONT);
            if (ready()) break;
        }
        int running = 0;
        if (curl_multi_perform(multi_, &running) != CURLM_OK) {
            finished_ = true;
            result_ = CURLE_FAILED_INIT;
            break;
        }
        // A clean end after any header block also marks the headers done, so Send succeeds with
        // the last block seen.
        if (running == 0) {
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
                if (message->msg == CURLMSG_DONE) result_ = message->data.result;
            }
            finished_ = true;
            if (result_ == CURLE_OK && status_ != 0) headersDone_ = true;
            break;
        }
        if (ready()) break;
        const auto now = Clock::now();
        if (now >= setup_.deadline) {
            finished_ = true;
            result_ = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        if (received_ != seen) {
            seen = received_;
            lastProgress = now;
        } else if (now - lastProgress >= limit) {
            finished_ = true;
            result_ = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        curl_multi_poll(multi_, nullptr, 0, kPollSliceMs, nullptr);
    }
}

// A 3xx block with a Location header is taken to be followed when following is on, so it is not
// reported as final.
bool CInternetRequest::IsFollowedRedirect() const {
    return setup_.followRedirects && blockStatus_ >= 300 && blockStatus_ < 400 &&
           FindHeader(block_, "Location").has_value();
}

// An "HTTP/" line opens a new block and sets its status. The blank line closing a block publishes
// it, so Status() can show a 100 or 302 before the final block. Only a block that is neither
// interim nor a followed redirect ends Send's wait.
void CInternetRequest::TakeHeaderLine(std::string_view line) {
    if (line.rfind("HTTP/", 0) == 0) {
        block_.clear();
        blockStatus_ = StatusOfLine(Trim(line));
    }
    block_ += line;
    if (!Trim(line).empty()) return;
    headers_ = block_;
    status_ = blockStatus_;
    const bool interim = blockStatus_ >= 100 && blockStatus_ < 200;
    if (!interim && !IsFollowedRedirect()) headersDone_ = true;
}

size_t CInternetRequest::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<CInternetRequest*>(self);
    request->received_ += size * count;
    request->TakeHeaderLine(std::string_view(data, size * count));
    return size * count;
}

// With no Read waiting and kHoldLimit bytes buffered, the piece is refused by pausing; it is not
// counted, and libcurl delivers it again once Pump resumes.
size_t CInternetRequest::OnBody(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<CInternetRequest*>(self);
    const std::size_t n = size * count;
    // The body of a redirect that is being followed belongs to no one.
    if (!request->headersDone_) {
        request->received_ += n;
        return n;
    }
    if (request->directRoom_ == 0 && request->Buffered() >= kHoldLimit) {
        request->paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    request->received_ += n;
    const std::size_t direct = std::min(n, request->directRoom_);
    if (direct > 0) {
        std::memcpy(request->direct_, data, direct);
        request->direct_ += direct;
        request->directRoom_ -= direct;
    }
    request->body_.append(data + direct, n - direct);
    return n;
}
