/*
 * Drives DownloadFile against a loopback HTTP server whose routes serve one fixed 4 MiB payload in
 * several ways. The ways are with a length, chunked without one, behind a redirect, as an error
 * page, and cut short after 1000 of a promised 1000000 bytes. One server is started in
 * SetUpTestSuite and shared by every test. Each test gets its own temporary directory and an empty
 * list of the percentages the download reports through its callback. The checks cover the saved
 * bytes, the shape of that list and which cases must return false.
 */
#include "updater/download_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"
#include "tests/updater/test_files.h"

namespace {

const std::string kPayload = [] {
    std::string data(4 * 1024 * 1024, '\0');
    // Fills the payload with a repeating pattern rather than zeros, so a dropped or misplaced
    // chunk changes the compared bytes; for example byte 10 holds 310 % 251 = 59.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 31 % 251);
    return data;
}();

void Routes(httplib::Server& server, LoopbackServer&) {
    server.Get("/pkg.zip", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kPayload, "application/zip");
    });
    server.Get("/chunked.zip", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider(
            "application/zip", [](size_t offset, httplib::DataSink& sink) {
                // The provider is called with the running offset; once all 4194304 bytes are out
                // it ends the chunked stream, so no Content-Length is sent.
                if (offset >= kPayload.size()) {
                    sink.done();
                    return true;
                }
                // At most 64 KiB per call, so the 4 MiB payload goes out as 64 chunks.
                std::size_t n = std::min<std::size_t>(65536, kPayload.size() - offset);
                return sink.write(kPayload.data() + offset, n);
            });
    });
    server.Get("/moved.zip", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/pkg.zip");
    });
    server.Get("/missing.zip", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("<html>not found</html>", "text/html");
    });
    server.Get("/cut.zip", [](const httplib::Request&, httplib::Response& res) {
        // Announces 1000000 bytes, writes only the first 1000, then returns false on the next
        // call, so the connection ends far short of the announced length.
        res.set_content_provider(1000000, "application/zip",
                                 [](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset > 0) return false;
                                     return sink.write(kPayload.data(), 1000);
                                 });
    });
}

class DownloadFileTest : public testing::Test {
protected:
    static void SetUpTestSuite() { server_ = std::make_unique<LoopbackServer>(Routes); }
    static void TearDownTestSuite() { server_.reset(); }

    // Widens the URL character by character, which is enough for its ASCII text, and downloads
    // with a step of 5, appending each reported percent to shown_.
    bool Download(const std::string& path, const std::u16string& file) {
        std::string url = server_->Url(path);
        return DownloadFile(std::u16string(url.begin(), url.end()), file, 5,
                            [this](int percent) { shown_.push_back(percent); });
    }

    static std::unique_ptr<LoopbackServer> server_;
    TempDir dir_;
    std::vector<int> shown_;
};

std::unique_ptr<LoopbackServer> DownloadFileTest::server_;

TEST_F(DownloadFileTest, ProgressMovesInStepsOfAtLeastFiveAndEndsAtHundred) {
    ASSERT_TRUE(Download("/pkg.zip", dir_.wide() + u"pkg.zip"));
    EXPECT_EQ(ReadFile(dir_.path() / "pkg.zip"), kPayload);
    ASSERT_FALSE(shown_.empty());
    EXPECT_EQ(shown_.back(), 100);
    int last = 0;
    for (int percent : shown_) {
        // Every value must be at least 5 above the previous one, except a final value of 100 or
        // more, which may come after a smaller step; values up to 105 are tolerated.
        EXPECT_TRUE(percent >= last + 5 || percent >= 100) << percent << " after " << last;
        EXPECT_LE(percent, 105);
        last = percent;
    }
    // Steps of at least 5 up to 100 still have to add up to at least 15 reports over the 4 MiB
    // transfer.
    EXPECT_GE(shown_.size(), 15u);
}

TEST_F(DownloadFileTest, WithoutContentLengthTheFileIsCompleteAndProgressStaysPut) {
    ASSERT_TRUE(Download("/chunked.zip", dir_.wide() + u"pkg.zip"));
    EXPECT_EQ(ReadFile(dir_.path() / "pkg.zip"), kPayload);
    EXPECT_TRUE(shown_.empty());
}

TEST_F(DownloadFileTest, RedirectIsFollowed) {
    ASSERT_TRUE(Download("/moved.zip", dir_.wide() + u"pkg.zip"));
    EXPECT_EQ(ReadFile(dir_.path() / "pkg.zip"), kPayload);
}

TEST_F(DownloadFileTest, ErrorStatusFailsWithoutSavingThePage) {
    EXPECT_FALSE(Download("/missing.zip", dir_.wide() + u"pkg.zip"));
    // The 404's HTML body must not be left behind under the target name.
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "pkg.zip"));
}

TEST_F(DownloadFileTest, TransferThatBreaksOffFails) {
    EXPECT_FALSE(Download("/cut.zip", dir_.wide() + u"pkg.zip"));
}

TEST_F(DownloadFileTest, FileThatCannotBeCreatedFails) {
    // The fresh temporary directory has no such subdirectory, so the target file cannot be
    // created.
    EXPECT_FALSE(Download("/pkg.zip", dir_.wide() + u"no-such-dir/pkg.zip"));
}

TEST_F(DownloadFileTest, UrlWithoutSchemeOrServerFails) {
    std::string host = "127.0.0.1:" + std::to_string(server_->port()) + "/pkg.zip";
    EXPECT_FALSE(DownloadFile(std::u16string(host.begin(), host.end()), dir_.wide() + u"a", 5, {}));
    EXPECT_FALSE(DownloadFile(u"http://127.0.0.1:1/pkg.zip", dir_.wide() + u"b", 5, {}));
}

}  // namespace
