#include "service/http_client.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <mutex>
#include <thread>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/user_agent.h"
#include "service/request_trace.h"
#include "service/text_utils.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

namespace {

// 8 MiB is 8388608 bytes. SendLarge writes pieces of at most 65536 bytes, so 128 pieces when each
// is full.
constexpr std::size_t kLargeSize = 8 * 1024 * 1024;

// A pattern depending only on the offset, so any byte of a downloaded file can be checked without
// keeping a copy. For example, offset 0 gives 7, offset 8 gives 255 and offset 9 gives 286 & 0xFF
// = 30. It repeats every 256 offsets.
char LargeByte(std::size_t offset) { return static_cast<char>((offset * 31 + 7) & 0xFF); }

// The answers the client has to cope with, on 127.0.0.1; it records the last request the
// echo, moved and large routes received.
class ClientTestServer {
public:
    // LoopbackServer calls the lambda with its httplib server to register routes. The lambda
    // captures this, so the handlers reach lock_ and last_.
    ClientTestServer()
        : server_([this](httplib::Server& server, LoopbackServer&) { AddRoutes(server); }) {}

    // The port's digits are converted with FromNativePath so the URL can be passed straight to
    // CHttpClient.
    std::u16string Url(std::u16string_view path) const {
        return u"http://127.0.0.1:" + FromNativePath(std::to_string(server_.port())) +
               std::u16string(path);
    }
    // The narrow form is what the client reports in effective_url, and it is what /moved puts in
    // its Location.
    std::string Url(const std::string& path) const { return server_.Url(path); }
    int port() const { return server_.port(); }
    // Returns a copy taken under the lock, because handlers write last_ from the server's threads.
    httplib::Request LastRequest() {
        std::lock_guard<std::mutex> lock(lock_);
        return last_;
    }

private:
    void AddRoutes(httplib::Server& server) {
        // Connections stay open as long as the client keeps them.
        server.set_keep_alive_max_count(1000);
        server.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_content(req.body, "text/plain");
        });
        // A POST answered with a 302 to the relative /final, which has only a GET route. Following
        // it lands on 200 only if the client switches to GET, as libcurl does for 302.
        server.Post("/redirect", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/final");
        });
        server.Get("/final", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("final body", "text/plain");
        });
        // Three Set-Cookie lines. The last has no ';', which tests how the client picks out cookie
        // pairs.
        server.Post("/cookies", [](const httplib::Request&, httplib::Response& res) {
            res.headers.emplace("Set-Cookie", "a=1; Path=/");
            res.headers.emplace("Set-Cookie", "b=2; HttpOnly");
            res.headers.emplace("Set-Cookie", "c=3");
            res.set_content("cookies", "text/plain");
        });
        server.Post("/error500", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            // An error status with a UTF-8 body, which must still reach the caller.
            res.set_content("服务器错误", "text/plain; charset=utf-8");
        });
        server.Get("/moved", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            // An absolute Location to /target, which has no route. QueryLocation only reads the
            // header. httplib answers HEAD through this GET handler, so the recorded method can be
            // HEAD.
            res.set_redirect(Url("/target"));
        });
        server.Get("/plain", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("plain", "text/plain");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        // 200 with no body at all, which Download has to treat as a failure.
        server.Get("/empty", [](const httplib::Request&, httplib::Response&) {});
        // Which connection the request came on: the client's port.
        server.Post("/peer", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::to_string(req.remote_port), "text/plain");
        });
        // Connection: close makes the client open a new connection for its next request, giving it
        // a new local port.
        server.Post("/peer-then-close", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("Connection", "close");
            res.set_content(std::to_string(req.remote_port), "text/plain");
        });
        server.Get("/large", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            // A provider with a known length sends Content-Length, which is why the progress total
            // can equal kLargeSize.
            res.set_content_provider(kLargeSize, "application/octet-stream", SendLarge);
        });
        // Promises 1000 bytes, writes 500, then returns false, so httplib ends the connection
        // mid-body. It is registered for GET and POST so Post and Download can both meet it.
        auto truncated = [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(1000, "text/plain",
                                     [](size_t, size_t, httplib::DataSink& sink) {
                                         sink.write(std::string(500, 'x').data(), 500);
                                         return false;
                                     });
        };
        server.Get("/truncated", truncated);
        server.Post("/truncated", truncated);
    }
    static bool SendLarge(size_t offset, size_t length, httplib::DataSink& sink) {
        std::string chunk(std::min<size_t>(length, 65536), '\0');
        for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = LargeByte(offset + i);
        // Returning the write result stops the provider once the client has gone, for example
        // after a progress abort.
        return sink.write(chunk.data(), chunk.size());
    }
    void Record(const httplib::Request& req) {
        std::lock_guard<std::mutex> lock(lock_);
        last_ = req;
    }

    std::mutex lock_;
    httplib::Request last_;
    // Last, so that it stops before what its routes use goes away.
    LoopbackServer server_;
};

// A function-local static: built on the first call, kept on one port for the whole run, and
// destroyed at exit.
ClientTestServer& Server() {
    static ClientTestServer server;
    return server;
}

std::u16string Url(std::u16string_view path) { return Server().Url(path); }

// Same path as the echo route but on ClosedPort(). The tests expect the connection to fail there;
// the trace test looks for libcurl's "Couldn't connect to server".
std::u16string ClosedUrl() {
    return u"http://127.0.0.1:" + FromNativePath(std::to_string(ClosedPort())) + u"/echo";
}

// With no referer or cookie given, only the fixed headers go out. The UTF-16 body arrives as
// UTF-8. effective_url stays empty because no redirect happened.
TEST(HttpClientPost, SendsTheFixedHeaderLinesAndAUtf8Body) {
    HttpResponse response;
    ASSERT_TRUE(CHttpClient().Post(Url(u"/echo"), u"name=中文&x=1", response));
    httplib::Request seen = Server().LastRequest();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.get_header_value("User-Agent"), kUserAgent);
    EXPECT_EQ(seen.get_header_value("Content-Type"),
              "application/x-www-form-urlencoded;charset=UTF-8");
    EXPECT_EQ(seen.get_header_value("Accept"), "*/*");
    EXPECT_EQ(seen.get_header_value("Cache-Control"), "no-cache");
    EXPECT_FALSE(seen.has_header("Referer"));
    EXPECT_FALSE(seen.has_header("Cookie"));
    EXPECT_EQ(seen.body, "name=\xE4\xB8\xAD\xE6\x96\x87&x=1");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.raw_body, seen.body);
    EXPECT_TRUE(response.effective_url.empty());
    EXPECT_TRUE(response.error.empty());
}

// Each row gives a different set of optional arguments. A header is sent only when its argument is
// non-empty. get_header_value returns "" when a header is absent, so the equality checks hold in
// both cases. The extra header text "X-Trace: on" is split into its name and value.
TEST(HttpClientPost, AddsRefererCookieAndExtraHeaderOnlyWhenGiven) {
    struct Row {
        std::u16string referer, cookie, extra;
        const char* extraName;
        const char* extraValue;
    } rows[] = {
        {u"http://127.0.0.1/from", u"", u"", nullptr, nullptr},
        {u"", u"sid=1; u=2", u"", nullptr, nullptr},
        {u"", u"", u"X-Trace: on", "X-Trace", "on"},
        {u"http://127.0.0.1/from", u"sid=1", u"X-Trace: on", "X-Trace", "on"},
    };
    for (const Row& row : rows) {
        // SCOPED_TRACE takes narrow text, so the row is converted to UTF-8.
        SCOPED_TRACE(
            WideToMultiByte(CodePage::Utf8, row.referer + u"|" + row.cookie + u"|" + row.extra));
        HttpResponse response;
        ASSERT_TRUE(CHttpClient().Post(Url(u"/echo"), u"a=1", row.referer, row.cookie, row.extra,
                                       response));
        httplib::Request seen = Server().LastRequest();
        EXPECT_EQ(seen.has_header("Referer"), !row.referer.empty());
        EXPECT_EQ(seen.get_header_value("Referer"), WideToMultiByte(CodePage::Utf8, row.referer));
        EXPECT_EQ(seen.has_header("Cookie"), !row.cookie.empty());
        EXPECT_EQ(seen.get_header_value("Cookie"), WideToMultiByte(CodePage::Utf8, row.cookie));
        if (row.extraName) {
            EXPECT_EQ(seen.get_header_value(row.extraName), row.extraValue);
        }
    }
}

// With GBK as the ANSI code page, the request body still goes out as UTF-8. response.body holds
// raw_body converted to GBK, so the two differ byte for byte.
TEST(HttpClientPost, ConvertsBetweenTheAnsiCodePageAndUtf8) {
    SetAnsiCodePage("GBK");
    HttpResponse response;
    bool ok = CHttpClient().Post(Url(u"/echo"), u"名称=中文", response);
    // The reset comes before ASSERT_TRUE, because a failing ASSERT returns at once and would leave
    // GBK set for later tests.
    SetAnsiCodePage("");
    ASSERT_TRUE(ok);
    EXPECT_EQ(Server().LastRequest().body, "\xE5\x90\x8D\xE7\xA7\xB0=\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_EQ(response.raw_body, Server().LastRequest().body);
    EXPECT_EQ(response.body, "\xC3\xFB\xB3\xC6=\xD6\xD0\xCE\xC4");
}

// The sentinel values 7 and "kept" show that an empty URL makes Post return false before it
// touches the response.
TEST(HttpClientPost, EmptyUrlSendsNothingAndLeavesTheResponse) {
    HttpResponse response;
    response.body = "kept";
    response.status = 7;
    EXPECT_FALSE(CHttpClient().Post(u"", u"a=1", response));
    EXPECT_EQ(response.body, "kept");
    EXPECT_EQ(response.status, 7);
}

TEST(HttpClientPost, SchemeLessAndProtocolRelativeUrls) {
    // "http:" is five characters, so substr(5) leaves the protocol-relative form. Each failing row
    // must leave status 0 and a non-empty error.
    std::u16string hostPath = Url(u"/echo").substr(5);  // "//127.0.0.1:port/echo"
    struct Row {
        std::u16string url;
        bool ok;
    } rows[] = {
        {hostPath, true},            // "http:" is put in front
        {hostPath.substr(2), true},  // no scheme: libcurl uses plain HTTP
        {u"//x", false},             // too short to be completed: sent as it is
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(WideToMultiByte(CodePage::Utf8, row.url));
        HttpResponse response;
        EXPECT_EQ(CHttpClient().Post(row.url, u"a=1", response), row.ok);
        EXPECT_EQ(response.status, row.ok ? 200 : 0);
        EXPECT_EQ(response.error.empty(), row.ok);
    }
}

// After a redirect, headers holds both header blocks in order: the 302 block starts at offset 0,
// and the 200 block follows the blank line. effective_url names where the transfer ended.
TEST(HttpClientPost, FollowsARedirectAndKeepsBothHeaderBlocks) {
    HttpResponse response;
    ASSERT_TRUE(CHttpClient().Post(Url(u"/redirect"), u"a=1", response));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "final body");
    EXPECT_EQ(response.effective_url, Server().Url(std::string("/final")));
    EXPECT_EQ(response.headers.find("HTTP/1.1 302"), 0u);
    EXPECT_NE(response.headers.find("\r\n\r\nHTTP/1.1 200"), std::string::npos);
}

// Each cookie pair is taken up to its ';' and stored with a space in front and the ';' after. So
// "a=1; Path=/" gives " a=1;" and "b=2; HttpOnly" gives " b=2;".
TEST(HttpClientPost, CollectsTheFirstPairOfEverySetCookieLine) {
    HttpResponse response;
    ASSERT_TRUE(CHttpClient().Post(Url(u"/cookies"), u"a=1", response));
    // "c=3" has no ";" after it and contributes nothing.
    EXPECT_EQ(response.cookies, " a=1; b=2;");
}

// Post returns true whenever the transfer completes: status carries 500, the UTF-8 body arrives
// unchanged because no code page is set, and error stays empty.
TEST(HttpClientPost, AnErrorStatusIsASuccessfulTransfer) {
    HttpResponse response;
    ASSERT_TRUE(CHttpClient().Post(Url(u"/error500"), u"a=1", response));
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.body, "服务器错误");
    EXPECT_TRUE(response.error.empty());
}

TEST(HttpClientPost, RequestsOneAfterAnotherShareOneConnection) {
    // The server echoes the client's local port, so equal ports mean the same TCP connection. Each
    // call builds a new CHttpClient, so kept connections outlive the client object.
    auto peerOf = [](std::u16string_view path) {
        HttpResponse response;
        EXPECT_TRUE(CHttpClient().Post(Url(path), u"a=1", response));
        return response.raw_body;
    };
    const std::string first = peerOf(u"/peer");
    EXPECT_EQ(peerOf(u"/peer"), first);
    EXPECT_EQ(peerOf(u"/peer"), first);
    // A server that ends the connection after its answer gets a new one next time.
    EXPECT_EQ(peerOf(u"/peer-then-close"), first);
    const std::string next = peerOf(u"/peer");
    EXPECT_NE(next, first);
    EXPECT_FALSE(next.empty());

    // Requests at the same time each get a connection of their own, and all answer.
    std::vector<std::thread> threads;
    // Six threads, each with its own client and its own response. Only the 200 status of each
    // answer is checked.
    std::vector<HttpResponse> answers(6);
    for (HttpResponse& answer : answers) {
        threads.emplace_back([&answer] { CHttpClient().Post(Url(u"/peer"), u"a=1", answer); });
    }
    for (std::thread& thread : threads) thread.join();
    for (const HttpResponse& answer : answers) EXPECT_EQ(answer.status, 200);
}

// A refused connection, and a body cut at 500 of the promised 1000 bytes. Even though the
// truncated answer's status line said 200, a failed transfer reports status 0 and libcurl's error
// text.
TEST(HttpClientPost, FailedTransfersReportLibcurlsText) {
    for (const std::u16string& url : {ClosedUrl(), Url(u"/truncated")}) {
        SCOPED_TRACE(WideToMultiByte(CodePage::Utf8, url));
        HttpResponse response;
        EXPECT_FALSE(CHttpClient().Post(url, u"a=1", response));
        EXPECT_FALSE(response.error.empty());
        EXPECT_EQ(response.status, 0);
    }
}

// The "stale" starting value shows location is overwritten in every case: the redirect target, an
// empty string for a plain page, and an empty string with false when the connection fails.
TEST(HttpClientQueryLocation, ReportsWhereARedirectPoints) {
    struct Row {
        std::u16string url;
        bool ok;
        std::u16string location;
    } rows[] = {
        {Url(u"/moved"), true, Url(u"/target")},
        {Url(u"/plain"), true, u""},
        {ClosedUrl(), false, u""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(WideToMultiByte(CodePage::Utf8, row.url));
        std::u16string location = u"stale";
        EXPECT_EQ(CHttpClient().QueryLocation(row.url, u"http://127.0.0.1/", location), row.ok);
        EXPECT_EQ(location, row.location);
    }
    // Among these rows only /moved records, so the last request is its HEAD, and the referer
    // argument arrives as the Referer header.
    EXPECT_EQ(Server().LastRequest().method, "HEAD");
    EXPECT_EQ(Server().LastRequest().get_header_value("Referer"), "http://127.0.0.1/");
}

// What the progress callback saw last. stopOnData tells it to abort once data flows.
struct ProgressLog {
    int reports = 0;
    double lastTotal = 0;
    double lastNow = 0;
    bool stopOnData = false;
};

// Has the shape of libcurl's progress callback: download total, download so far, then the two
// upload values, which are ignored. A non-zero return asks for an abort, here as soon as any byte
// has arrived.
int RecordProgress(void* data, double total, double now, double, double) {
    auto* log = static_cast<ProgressLog*>(data);
    ++log->reports;
    log->lastTotal = total;
    log->lastNow = now;
    return log->stopOnData && now > 0 ? 1 : 0;
}

// A download with a cookie. Every 4099th byte is compared, about 2047 samples. Since 4099 = 16 ×
// 256 + 3, the samples step through every position of LargeByte's 256-byte cycle.
TEST(HttpClientDownload, WritesALargeFileAndReportsProgress) {
    TempDir dir;
    std::u16string file = dir.wide() + u"large.bin";
    ProgressLog progress;
    CHttpClient client;
    client.SetProgressFunction(RecordProgress, &progress);
    ASSERT_TRUE(client.Download(Url(u"/large"), file, 0, u"", u"sid=9"));
    EXPECT_EQ(Server().LastRequest().get_header_value("Cookie"), "sid=9");
    std::optional<std::string> data = ReadWholeFile(file);
    ASSERT_TRUE(data);
    ASSERT_EQ(data->size(), kLargeSize);
    for (std::size_t i = 0; i < kLargeSize; i += 4099) ASSERT_EQ((*data)[i], LargeByte(i)) << i;
    EXPECT_GT(progress.reports, 0);
    // The last report carries the full size both as total and as bytes so far, so progress is
    // reported after the final byte.
    EXPECT_EQ(progress.lastTotal, static_cast<double>(kLargeSize));
    EXPECT_EQ(progress.lastNow, static_cast<double>(kLargeSize));
}

// The callback aborts on the first data, so Download fails and the last progress report falls
// short of the full size.
TEST(HttpClientDownload, TheProgressFunctionCanStopIt) {
    TempDir dir;
    ProgressLog progress;
    progress.stopOnData = true;
    CHttpClient client;
    client.SetProgressFunction(RecordProgress, &progress);
    EXPECT_FALSE(client.Download(Url(u"/large"), dir.wide() + u"stopped.bin", 0, u"", u""));
    EXPECT_LT(progress.lastNow, static_cast<double>(kLargeSize));
}

// The rows split failures by whether a file is left. Failures after the file is opened keep it,
// even a 404 page or a refused connection. A missing directory, an empty path or an empty URL
// leave none. On Linux, /dev/full refuses writes with "no space", and as a device it always
// exists.
TEST(HttpClientDownload, FailsForErrorsEmptyResourcesAndBadTargets) {
    TempDir dir;
    struct Row {
        std::u16string url;
        std::u16string file;
        bool fileLeft;
    } rows[] = {
        {Url(u"/missing"), dir.wide() + u"missing.html", true},  // 404: the error page stays
        {Url(u"/empty"), dir.wide() + u"empty.bin", true},       // 200 with nothing in it
        {Url(u"/truncated"), dir.wide() + u"cut.bin", true},     // connection closed mid-body
        {ClosedUrl(), dir.wide() + u"refused.bin", true},
        {Url(u"/large"), u"/dev/full", true},  // the disk refuses the bytes...
        {Url(u"/final"), u"/dev/full", true},  // ...also the last ones, written at the end
        {Url(u"/large"), dir.wide() + u"no/such/dir.bin", false},
        {Url(u"/large"), u"", false},
        {u"", dir.wide() + u"no-url.bin", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(WideToMultiByte(CodePage::Utf8, row.url + u" -> " + row.file));
        EXPECT_FALSE(CHttpClient().Download(row.url, row.file, 5, u"", u""));
        // PathExists is never asked about an empty path; the && stops first.
        EXPECT_EQ(!row.file.empty() && PathExists(row.file), row.fileLeft);
    }
}

// The old file is 10 bytes longer than the download. Its final size of exactly kLargeSize shows
// Download truncates rather than overwriting in place.
TEST(HttpClientDownload, TruncatesAnExistingFile) {
    TempDir dir;
    std::u16string file = dir.wide() + u"old.bin";
    ASSERT_TRUE(WriteWholeFile(file, std::string(kLargeSize + 10, 'o')));
    ASSERT_TRUE(CHttpClient().Download(Url(u"/large"), file, 0, u"", u""));
    EXPECT_EQ(ReadWholeFile(file)->size(), kLargeSize);
}

// With debug mode "Debug" and a trace directory set, each Post adds lines to request_<date>.txt:
// the address, then either completion or failure with libcurl's text. Both settings are reset
// before reading so later tests do not trace.
TEST(HttpClientTrace, DebugModeTracesEveryRequest) {
    TempDir dir;
    SetTraceDirectory(dir.wide());
    SetDebugMode(u"Debug");
    HttpResponse response;
    CHttpClient client;
    client.Post(Url(u"/echo"), u"a=1", response);
    client.Post(ClosedUrl(), u"a=1", response);
    SetDebugMode(u"");
    SetTraceDirectory(u"");
    std::optional<std::string> trace =
        ReadWholeFile(dir.wide() + u"request_" + DateText() + u".txt");
    ASSERT_TRUE(trace);
    for (const char* text : {"本次Http请求地址：http://127.0.0.1:", "本次Http请求完成\r\n",
                             "本次Http请求失败：Couldn't connect to server\r\n"}) {
        EXPECT_NE(trace->find(text), std::string::npos) << text;
    }
}

}  // namespace
