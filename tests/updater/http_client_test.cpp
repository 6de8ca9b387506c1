/*
 * Exercises the updater's HTTP client against a loopback server. Its routes echo request details,
 * redirect in chains and loops, and return large, zero-holding or heavily headed bodies or answer
 * late. SplitUrl is checked on its own against a table of URLs. HttpGet and HttpRequest go through
 * a server shared by the suite whose per-path hit counters are reset before each test, so a test
 * can count the requests a redirect walk sent. The lower wrappers (InternetOpen, InternetConnect,
 * HttpOpenRequest, HttpSendRequest) are driven directly where timeouts and port parsing are
 * checked.
 */
#include "updater/http_client.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/loopback_server.h"
#include "tests/updater/test_files.h"
#include "updater/internal/internet_request.h"
#include "updater/internal/wininet.h"

namespace {

void Routes(httplib::Server& server, LoopbackServer& self) {
    server.Get("/text", [](const httplib::Request& req, httplib::Response& res) {
        // The status comes from the query (200 when absent) and the body from the body parameter,
        // so one route serves both success and error cases.
        res.status = req.has_param("status") ? std::stoi(req.get_param_value("status")) : 200;
        res.set_content(req.get_param_value("body"), "text/plain");
    });
    // Reflects the request line, whichever of the five inspected headers were sent, and the raw
    // body, so a test can read back exactly what the client sent.
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
        std::string text = req.method + " " + req.target + "\n";
        for (const char* name : {"Content-Type", "Accept", "User-Agent", "Referer", "Cookie"}) {
            if (req.has_header(name))
                text += std::string(name) + "=" + req.get_header_value(name) + "\n";
        }
        res.set_content(text + req.body, "text/plain");
    };
    server.Get("/echo", echo);
    server.Post("/echo", echo);
    server.Get(R"(/hop/(\d+))", [&self](const httplib::Request& req, httplib::Response& res) {
        self.Count("/hop");
        // The number counts the hops left: /hop/3 redirects to /hop/2 and so on down to /hop/0, so
        // one pass over /hop/3 costs four requests.
        int left = std::stoi(req.matches[1]);
        if (left == 0) {
            res.set_content("arrived", "text/plain");
        } else {
            res.set_redirect("/hop/" + std::to_string(left - 1));
        }
    });
    server.Get("/loop", [&self](const httplib::Request&, httplib::Response& res) {
        self.Count("/loop");
        // Redirects to itself forever, so only the client's own limits end the walk.
        res.set_redirect("/loop");
    });
    server.Get("/away", [&self](const httplib::Request&, httplib::Response& res) {
        // Redirects to an absolute URL with scheme and port, unlike /hop, which uses relative
        // paths.
        res.set_redirect(self.Url("/hop/0"));
    });
    server.Get("/big", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(std::string(std::stoul(req.get_param_value("bytes")), 'a'), "text/plain");
    });
    server.Get("/zero", [](const httplib::Request&, httplib::Response& res) {
        // The explicit length of 12 keeps the zero byte and the text after it in the response.
        res.set_content(std::string("before\0after", 12), "text/plain");
    });
    server.Get("/fat-headers", [](const httplib::Request&, httplib::Response& res) {
        // A single 3000-byte header makes the header block longer than the client's query buffer.
        res.set_header("X-Padding", std::string(3000, 'p'));
        res.set_content("ok", "text/plain");
    });
    server.Get("/late", [](const httplib::Request&, httplib::Response& res) {
        // Sleeps 1.5 s, far past the 100 ms timeouts that SilentServerEndsInATimeout sets.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        res.set_content("late", "text/plain");
    });
}

class HttpClientTest : public testing::Test {
protected:
    static void SetUpTestSuite() { server_ = std::make_unique<LoopbackServer>(Routes); }
    static void TearDownTestSuite() { server_.reset(); }
    void SetUp() override { server_->ResetHits(); }

    // Sends to host text plus path with both optional strings empty and expects the call to
    // succeed; an HTTP error status still counts as success.
    static HttpReply Get(const std::string& path) {
        HttpReply reply;
        EXPECT_TRUE(HttpGet(server_->HostText() + U16(path), u"", u"", &reply));
        return reply;
    }

    static std::unique_ptr<LoopbackServer> server_;
};

std::unique_ptr<LoopbackServer> HttpClientTest::server_;

struct SplitRow {
    std::u16string url;
    bool ok;
    std::u16string host;
    std::u16string path;
};

TEST(SplitUrlTest, SplitsHostAndPathOrRefuses) {
    // With or without a scheme, the host ends at the first slash and the rest is the path, and a
    // bare host gives an empty path. A semicolon, angle bracket or double quote, or an empty URL,
    // is refused, and both outputs then stay empty.
    const SplitRow rows[] = {
        {u"update.example.com/pellora-explorer?v=1&t=5", true, u"update.example.com",
         u"/pellora-explorer?v=1&t=5"},
        {u"http://127.0.0.1:8080/a/b?c=d#e", true, u"127.0.0.1:8080", u"/a/b?c=d#e"},
        {u"https://pkg.example.com/pkg.zip", true, u"pkg.example.com", u"/pkg.zip"},
        {u"host-only", true, u"host-only", u""},
        {u"host/path;x", false, u"", u""},
        {u"host/a<b", false, u"", u""},
        {u"host/v=\"1\"", false, u"", u""},
        {u"", false, u"", u""},
    };
    for (const SplitRow& row : rows) {
        std::u16string host;
        std::u16string path;
        EXPECT_EQ(SplitUrl(row.url, &host, &path), row.ok)
            << std::string(row.url.begin(), row.url.end());
        EXPECT_EQ(host, row.host);
        EXPECT_EQ(path, row.path);
    }
}

TEST_F(HttpClientTest, GetReturnsStatusHeadersAndBodyWithoutRedirect) {
    HttpReply reply = Get("/text?body=hello");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "hello");
    EXPECT_EQ(reply.rawBody, "hello");
    EXPECT_EQ(reply.headers.rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_NE(reply.headers.find("Content-Length: 5\r\n"), std::string::npos);
    // finalUrl stays empty when no redirect was taken.
    EXPECT_EQ(reply.finalUrl, "");
    EXPECT_EQ(reply.error, "");
}

TEST_F(HttpClientTest, ErrorStatusIsNoFailure) {
    HttpReply reply = Get("/text?status=404&body=missing");
    EXPECT_EQ(reply.status, 404);
    EXPECT_EQ(reply.body, "missing");
}

TEST_F(HttpClientTest, SendsTheHeaderTextAndOptionalHeadersOnlyWhenGiven) {
    HttpReply plain = Get("/echo");
    EXPECT_NE(plain.body.find("Content-Type=application/x-www-form-urlencoded\n"),
              std::string::npos);
    EXPECT_NE(plain.body.find("Accept=text/html, */*\n"), std::string::npos);
    EXPECT_NE(plain.body.find("User-Agent=Mozilla/5.0 (Windows NT 6.3; WOW64)"), std::string::npos);
    EXPECT_EQ(plain.body.find("Referer="), std::string::npos);
    EXPECT_EQ(plain.body.find("Cookie="), std::string::npos);

    HttpReply reply;
    // The UTF-16 body must go out as UTF-8: the last seven raw bytes are the two three-byte
    // encodings around the equals sign.
    ASSERT_TRUE(HttpRequest(u"POST", server_->HostText(), u"/echo", u"名=值", u"http://ref/",
                            u"a=b", &reply));
    EXPECT_EQ(reply.body.rfind("POST /echo\n", 0), 0u);
    EXPECT_NE(reply.body.find("Referer=http://ref/\n"), std::string::npos);
    EXPECT_NE(reply.body.find("Cookie=a=b\n"), std::string::npos);
    EXPECT_EQ(reply.rawBody.substr(reply.rawBody.size() - 7), "\xE5\x90\x8D=\xE5\x80\xBC");
}

TEST_F(HttpClientTest, RedirectChainIsWalkedAndFollowed) {
    HttpReply reply = Get("/hop/3");
    // For the relative chain the final URL comes back as host:port plus path without a scheme; for
    // /away it equals the absolute URL the server sent.
    EXPECT_EQ(reply.finalUrl, "127.0.0.1:" + std::to_string(server_->port()) + "/hop/0");
    EXPECT_EQ(reply.body, "arrived");
    // Four by the walk, four by the request that follows on its own.
    EXPECT_EQ(server_->Hits("/hop"), 8);

    HttpReply away = Get("/away");
    EXPECT_EQ(away.finalUrl, server_->Url("/hop/0"));
    EXPECT_EQ(away.body, "arrived");
}

TEST_F(HttpClientTest, RedirectLoopEndsAfterFiveWalkRequestsAndTheRequestStillGoesOut) {
    std::u16string finalUrl;
    // The walk stops after five requests yet still reports success, with the last location as the
    // final URL.
    EXPECT_TRUE(ResolveRedirects(server_->HostText(), u"/loop", &finalUrl));
    EXPECT_EQ(server_->Hits("/loop"), 5);
    EXPECT_EQ(finalUrl, server_->HostText() + u"/loop");

    server_->ResetHits();
    HttpReply reply;
    // The request after the walk follows redirects by itself and fails with code 12156, so the
    // loop costs more than five but at most sixteen requests.
    EXPECT_FALSE(HttpGet(server_->HostText() + u"/loop", u"", u"", &reply));
    EXPECT_EQ(reply.error, "Send request error. ErrCode=[12156]");
    EXPECT_GT(server_->Hits("/loop"), 5);
    EXPECT_LE(server_->Hits("/loop"), 16);
}

TEST_F(HttpClientTest, LargeBodyIsCutAfterTheReadThatPassesTheLimit) {
    // Asks for 10 MiB; reading is expected to stop somewhere between 600 KiB and 4 MiB, and what
    // was kept must be only 'a' bytes.
    HttpReply reply = Get("/big?bytes=10485760");
    EXPECT_GT(reply.rawBody.size(), 614400u);
    EXPECT_LT(reply.rawBody.size(), 4194304u);
    EXPECT_EQ(reply.rawBody.find_first_not_of('a'), std::string::npos);
}

// The six bytes after the zero are dropped.
TEST_F(HttpClientTest, BodyEndsAtItsFirstZeroByte) { EXPECT_EQ(Get("/zero").rawBody, "before"); }

TEST_F(HttpClientTest, HeadersTooLongForTheQueryBufferAreLeftEmpty) {
    HttpReply reply = Get("/fat-headers");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.headers, "");
    EXPECT_EQ(reply.body, "ok");
}

TEST_F(HttpClientTest, UnsplittableUrlFailsWithoutTraffic) {
    HttpReply reply;
    // The semicolon makes SplitUrl refuse, so the call fails before any request and leaves the
    // error text empty.
    EXPECT_FALSE(HttpGet(server_->HostText() + u"/echo?v=1;2", u"", u"", &reply));
    EXPECT_EQ(reply.error, "");
}

TEST(HttpClientFailureTest, NothingListeningIsASendError) {
    std::string host = "127.0.0.1:" + std::to_string(ClosedPort());
    HttpReply reply;
    // With no listener the send fails, the error text carries code 12029, and the status stays 0.
    EXPECT_FALSE(HttpRequest(u"GET", U16(host), u"/", u"", u"", u"", &reply));
    EXPECT_EQ(reply.error, "Send request error. ErrCode=[12029]");
    EXPECT_EQ(reply.status, 0);
}

TEST_F(HttpClientTest, SilentServerEndsInATimeout) {
    // The request is built by hand so that the connect and receive timeouts can be cut to 100 ms
    // before sending.
    RootHandle root = InternetOpen(UserAgent16(), INTERNET_OPEN_TYPE_DIRECT, 0);
    // The port argument 80 is overridden by the port in the host text, as the next test checks.
    ConnectionHandle connection = InternetConnect(*root, server_->HostText(), 80);
    RequestHandle request = HttpOpenRequest(*connection, u"GET", u"/late", 0);
    ASSERT_TRUE(request);
    InternetSetOption(*request, INTERNET_OPTION_CONNECT_TIMEOUT, 100);
    InternetSetOption(*request, INTERNET_OPTION_RECEIVE_TIMEOUT, 100);
    EXPECT_FALSE(HttpSendRequest(*request, u"", {}));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
}

TEST(InternetConnectTest, PortInTheServerTextWinsAndBadPortsAreRefused) {
    RootHandle root = InternetOpen(UserAgent16(), INTERNET_OPEN_TYPE_DIRECT, 0);
    ASSERT_TRUE(root);
    ConnectionHandle plain = InternetConnect(*root, u"example.test", 80);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->port, 80);
    ConnectionHandle ported = InternetConnect(*root, u"example.test:8081", 80);
    ASSERT_TRUE(ported);
    EXPECT_EQ(ported->host, "example.test");
    EXPECT_EQ(ported->port, 8081);
    // A missing, zero, above-65535 or non-numeric port, or an empty host, each fail with
    // ERROR_INTERNET_INVALID_URL set as the last error.
    for (const char16_t* bad : {u"host:", u"host:0", u"host:65536", u"host:12a", u":80", u""}) {
        EXPECT_FALSE(InternetConnect(*root, bad, 80));
        EXPECT_EQ(GetLastError(), ERROR_INTERNET_INVALID_URL);
    }
}

}  // namespace
