// Packages offered over https: fetched only from a server whose certificate the updater
// trusts and that names the host, and never handed over to plain http.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificate.h"
#include "tests/updater/recording_view.h"
#include "tests/updater/test_files.h"
#include "tests/updater/zip_maker.h"
#include "updater/installer.h"
#include "updater/update_check.h"

namespace {

namespace fs = std::filesystem;

class HttpsPackageTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        certificates_ = std::make_unique<TempDir>();
        const fs::path dir = certificates_->path();
        trusted_ = MakeTestCertificate(dir, "trusted", "IP:127.0.0.1");
        stranger_ = MakeTestCertificate(dir, "stranger", "IP:127.0.0.1");
        otherName_ = MakeTestCertificate(dir, "other-name", "DNS:localhost");
        const fs::path zip = dir / "pkg.zip";
        MakeZip(zip.string(), {{"version.txt", "1.01\n"}});
        package_ = ReadFile(zip);

        plain_ = std::make_unique<LoopbackServer>(Routes);
        trustedServer_ = std::make_unique<LoopbackServer>(Routes, trusted_);
        strangerServer_ = std::make_unique<LoopbackServer>(Routes, stranger_);
        otherNameServer_ = std::make_unique<LoopbackServer>(Routes, otherName_);
    }
    static void TearDownTestSuite() {
        // The servers are stopped before the directory holding their certificates is removed.
        plain_.reset();
        trustedServer_.reset();
        strangerServer_.reset();
        otherNameServer_.reset();
        certificates_.reset();
    }

    static void Routes(httplib::Server& server, LoopbackServer&) {
        server.Get("/pkg.zip", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(package_, "application/zip");
        });
        server.Get("/to-plain.zip", [](const httplib::Request&, httplib::Response& res) {
            // Sends the client from whichever server it asked to the plain http copy of the
            // package, for the downgrade case.
            res.set_redirect(plain_->Url("/pkg.zip"));
        });
        server.Get("/pellora-explorer", [](const httplib::Request&, httplib::Response& res) {
            // The update answer always points at the trusted TLS server's package, whichever
            // server gives it.
            res.set_content("{\"status\":201,\"text\":\"notes\",\"downurl\":\"" +
                                trustedServer_->Url("/pkg.zip") + "\"}",
                            "application/json");
        });
    }

    void SetUp() override {
        fs::create_directories(root_.path() / "install");
        fs::create_directories(root_.path() / "temp");
        session_.installDir = U16((root_.path() / "install").string() + "/");
        session_.tempDir = U16((root_.path() / "temp").string() + "/");
        // Counts browser stops instead of stopping anything, opens no package and sets the settle
        // time to zero.
        actions_.stopBrowser = [this] { ++stops_; };
        actions_.openPackage = [](const std::u16string&) {};
        actions_.settle = std::chrono::milliseconds(0);
    }

    static std::unique_ptr<TempDir> certificates_;
    static TlsIdentity trusted_;
    static TlsIdentity stranger_;
    static TlsIdentity otherName_;
    static std::string package_;
    static std::unique_ptr<LoopbackServer> plain_;
    static std::unique_ptr<LoopbackServer> trustedServer_;
    static std::unique_ptr<LoopbackServer> strangerServer_;
    static std::unique_ptr<LoopbackServer> otherNameServer_;

    TempDir root_;
    UpdateSession session_;
    InstallActions actions_;
    int stops_ = 0;
};

std::unique_ptr<TempDir> HttpsPackageTest::certificates_;
TlsIdentity HttpsPackageTest::trusted_;
TlsIdentity HttpsPackageTest::stranger_;
TlsIdentity HttpsPackageTest::otherName_;
std::string HttpsPackageTest::package_;
std::unique_ptr<LoopbackServer> HttpsPackageTest::plain_;
std::unique_ptr<LoopbackServer> HttpsPackageTest::trustedServer_;
std::unique_ptr<LoopbackServer> HttpsPackageTest::strangerServer_;
std::unique_ptr<LoopbackServer> HttpsPackageTest::otherNameServer_;

struct HttpsRow {
    const char* what;
    LoopbackServer* server;
    const char* path;
    const TlsIdentity* trust;  // null: the system's certificates
    bool installs;
};

TEST_F(HttpsPackageTest, OnlyATrustedCertificateForTheHostDelivers) {
    // Plain http for the package is accepted. An untrusted certificate, no CA file, a certificate
    // naming another host, or an https-to-http redirect must each fail.
    const HttpsRow rows[] = {
        {"trusted", trustedServer_.get(), "/pkg.zip", &trusted_, true},
        {"plain http", plain_.get(), "/pkg.zip", &trusted_, true},
        {"certificate not trusted", strangerServer_.get(), "/pkg.zip", &trusted_, false},
        {"system certificates only", trustedServer_.get(), "/pkg.zip", nullptr, false},
        {"certificate for another host", otherNameServer_.get(), "/pkg.zip", &otherName_, false},
        {"redirect to plain http", trustedServer_.get(), "/to-plain.zip", &trusted_, false},
    };
    for (const HttpsRow& row : rows) {
        SCOPED_TRACE(row.what);
        RecordingView view;
        stops_ = 0;
        // Each row starts from an installation without version.txt and an empty temp directory, so
        // any file found afterwards comes from that row alone.
        fs::remove_all(root_.path() / "install/version.txt");
        fs::remove_all(root_.path() / "temp");
        fs::create_directories(root_.path() / "temp");
        session_.entries.clear();
        session_.downloadUrl = U16(row.server->Url(row.path));
        // An empty caFile leaves only the system's certificates, which know none of the test
        // certificates.
        session_.caFile = row.trust ? U16(row.trust->certificateFile) : u"";
        EXPECT_EQ(DownloadAndInstall(session_, view, actions_), row.installs);
        if (row.installs) {
            EXPECT_EQ(ReadFile(root_.path() / "install/version.txt"), "1.01\n");
            EXPECT_EQ(stops_, 1);
        } else {
            // A failed row must end with the download-failure tip in the view.
            EXPECT_EQ(view.LastTip(), u"下载更新文件失败");
            // The browser keeps running and nothing of the run is left.
            EXPECT_EQ(stops_, 0);
            EXPECT_FALSE(fs::exists(root_.path() / "install/version.txt"));
            EXPECT_TRUE(fs::is_empty(root_.path() / "temp"));
        }
    }
}

TEST_F(HttpsPackageTest, UpdateServerNamedWithHttpsIsTrustedOnTheSameTerms) {
    const HttpsRow rows[] = {
        {"trusted", trustedServer_.get(), "", &trusted_, true},
        {"certificate not trusted", strangerServer_.get(), "", &trusted_, false},
        {"system certificates only", trustedServer_.get(), "", nullptr, false},
        {"certificate for another host", otherNameServer_.get(), "", &otherName_, false},
        {"plain http server", plain_.get(), "", &trusted_, false},
    };
    for (const HttpsRow& row : rows) {
        SCOPED_TRACE(row.what);
        RecordingView view;
        UpdateSession session;
        session.serverHost = u"https://" + row.server->HostText();
        session.currentVersion = u"1.00";
        session.caFile = row.trust ? U16(row.trust->certificateFile) : u"";
        EXPECT_EQ(CheckUpdate(session, view),
                  row.installs ? CheckOutcome::kUpdate : CheckOutcome::kFailed);
        // Success shows the new-version tip and each failure the network-error tip.
        EXPECT_EQ(view.LastTip(), row.installs ? u"发现新版本，请更新！"
                                               : u"网络错误，无法连接Pellora服务器，请稍候再试！");
    }
}

}  // namespace
