// What the client refuses at its boundaries: servers whose certificate does not check out,
// redirects to other schemes or without end, answers without end.
#include <gtest/gtest.h>
#include <httplib.h>

#include <optional>

#include "platform/codepage.h"
#include "platform/files.h"
#include "service/http_client.h"
#include "service/logger.h"
#include "service/text_utils.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificate.h"

namespace {

// Converts the narrow URLs and file paths from LoopbackServer and the certificate helper to the
// UTF-16 the client takes.
std::u16string Wide(const std::string& text) { return FromNativePath(text); }

// A server over TLS on 127.0.0.1 with a certificate of its own authority.
class TlsServer {
public:
    explicit TlsServer(const std::string& subjectAltName)
        : identity_(MakeTestCertificate(dir_.path(), "server", subjectAltName)),
          server_(
              [](httplib::Server& server, LoopbackServer&) {
                  // The client keeps its connections; they must not hold up the server's end.
                  server.set_keep_alive_timeout(1);
                  server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
                      res.set_content(req.body, "text/plain");
                  });
                  server.Get("/file", [](const httplib::Request&, httplib::Response& res) {
                      res.set_content("file body", "application/octet-stream");
                  });
              },
              identity_) {}

    std::u16string Url(const std::string& path) const { return Wide(server_.Url(path)); }
    // The certificate file handed to SetTrustedCertificates so the client accepts this server.
    std::u16string Authority() const { return Wide(identity_.certificateFile); }

private:
    TempDir dir_;
    TlsIdentity identity_;
    LoopbackServer server_;
};

// The program log in a folder of the test's, for as long as the object lives.
class ProgramLog {
public:
    // Points the global g_pLogger at this logger for the object's lifetime. The destructor body
    // runs before members are destroyed, so the pointer is cleared while logger_ still exists.
    ProgramLog() : logger_(dir_.wide()) { g_pLogger = &logger_; }
    ~ProgramLog() { g_pLogger = nullptr; }
    std::string Text() const {
        // Reads the day's output_<date>.txt from this object's folder, or "" if nothing was
        // logged.
        return ReadWholeFile(dir_.wide() + u"output_" + DateText() + u".txt").value_or("");
    }

private:
    TempDir dir_;
    CLogger logger_;
};

// Installs a CA file for the object's lifetime, then passes an empty path on destruction so later
// rows and tests see only the default authorities again.
class TrustedAuthorities {
public:
    explicit TrustedAuthorities(std::u16string_view caFile) { SetTrustedCertificates(caFile); }
    ~TrustedAuthorities() { SetTrustedCertificates(u""); }
};

TEST(HttpClientTrust, AnHttpsServerMustShowACertificateForItsNameFromATrustedAuthority) {
    TlsServer server("IP:127.0.0.1");
    TlsServer otherName("DNS:shop.example.com");
    ProgramLog log;
    struct Row {
        const char* what;
        const TlsServer& server;
        bool trusted;
        bool works;
    } rows[] = {
        {"the system's authorities do not know it", server, false, false},
        {"its authority trusted", server, true, true},
        {"a certificate for another name", otherName, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // An optional, so trust is installed only for trusted rows and removed at the end of each
        // pass.
        std::optional<TrustedAuthorities> trust;
        if (row.trusted) trust.emplace(row.server.Authority());
        HttpResponse response;
        EXPECT_EQ(CHttpClient().Post(row.server.Url("/echo"), u"a=1", response), row.works);
        // untrusted is set exactly when the request fails here, and a refused request yields no
        // body.
        EXPECT_EQ(response.untrusted, !row.works);
        EXPECT_EQ(response.raw_body, row.works ? "a=1" : "");

        TempDir dir;
        const std::u16string file = dir.wide() + u"file";
        EXPECT_EQ(CHttpClient().Download(row.server.Url("/file"), file, 10, u"", u""), row.works);
        // value_or("") treats a missing file and an empty one alike; a refused download must leave
        // neither body text.
        EXPECT_EQ(ReadWholeFile(file).value_or(""), row.works ? "file body" : "");
    }
    // Each refusal has its line in the program log.
    const std::string text = log.Text();
    std::size_t lines = 0;
    for (std::size_t at = text.find("证书校验失败"); at != std::string::npos;
         at = text.find("证书校验失败", at + 1)) {
        ++lines;
    }
    // Two rows fail, and each fails once in Post and once in Download, so 2 × 2 = 4 lines.
    EXPECT_EQ(lines, 4u) << text;
}

// Redirects and endless answers, on plain http.
class BoundaryServer {
public:
    // The routes capture the LoopbackServer so redirects can name absolute URLs on its own port.
    BoundaryServer()
        : server_([](httplib::Server& server, LoopbackServer& self) {
              server.Post(
                  R"(/hop/(\d+))", [&self](const httplib::Request& req, httplib::Response& res) {
                      // /hop/N answers 307 to /hop/N-1 until N reaches 0, which answers "arrived".
                      // 307 keeps the POST method, needed because only POST routes exist. So
                      // /hop/5 takes five redirects and /hop/6 takes six.
                      const int left = std::stoi(req.matches[1].str());
                      if (left == 0) {
                          res.set_content("arrived", "text/plain");
                      } else {
                          res.status = 307;
                          res.set_header("Location", self.Url("/hop/" + std::to_string(left - 1)));
                      }
                  });
              server.Post("/to-file", [](const httplib::Request&, httplib::Response& res) {
                  res.status = 307;
                  // Redirects that leave http, which the test expects the client to refuse.
                  res.set_header("Location", "file:///etc/passwd");
              });
              server.Post("/to-ftp", [](const httplib::Request&, httplib::Response& res) {
                  res.status = 307;
                  res.set_header("Location", "ftp://127.0.0.1/x");
              });
              server.Post("/endless", [](const httplib::Request&, httplib::Response& res) {
                  // Chunked with no length, writing 64 KiB per call forever; only the client's
                  // limit can end the transfer.
                  res.set_chunked_content_provider(
                      "text/plain", [](size_t, httplib::DataSink& sink) {
                          const std::string chunk(65536, 'x');
                          return sink.write(chunk.data(), chunk.size());
                      });
              });
          }) {}

    std::u16string Url(const std::string& path) const { return Wide(server_.Url(path)); }

private:
    LoopbackServer server_;
};

TEST(HttpClientBoundaries, RedirectsOnlyToTheWebAndAFewAtMostAndBoundedAnswers) {
    BoundaryServer server;
    struct Row {
        const char* path;
        bool works;
    } rows[] = {
        {"/hop/5", true},    {"/hop/6", false},  // one redirect more than the client follows
        {"/to-file", false}, {"/to-ftp", false}, {"/endless", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        HttpResponse response;
        EXPECT_EQ(CHttpClient().Post(server.Url(row.path), u"a=1", response), row.works);
        // Checked for every row, the endless one included: the client never keeps more than
        // kMaxAnswerBytes.
        EXPECT_LE(response.raw_body.size(), CHttpClient::kMaxAnswerBytes);
        if (row.works) {
            EXPECT_EQ(response.raw_body, "arrived");
        }
    }
}

}  // namespace
