#include "updater/installer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"
#include "tests/updater/recording_view.h"
#include "tests/updater/test_files.h"
#include "tests/updater/zip_maker.h"

namespace {

namespace fs = std::filesystem;

std::string ZipBytes(const std::vector<ZipMakerItem>& items) {
    TempDir dir;
    const std::string path = (dir.path() / "p.zip").string();
    EXPECT_TRUE(MakeZip(path, items));
    return ReadFile(path);
}

// The packages the test server hands out, by file name.
std::map<std::string, std::string>& Packages() {
    static std::map<std::string, std::string> packages;
    return packages;
}

void Routes(httplib::Server& server, LoopbackServer&) {
    server.Get(R"(/packages/([^/]+))", [](const httplib::Request& req, httplib::Response& res) {
        auto it = Packages().find(req.matches[1].str());
        if (it == Packages().end()) {
            res.status = 404;
            res.set_content("<html>404</html>", "text/html");
            return;
        }
        res.set_content(it->second, "application/octet-stream");
    });
}

class InstallerTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Packages()["pkg.zip"] = ZipBytes({{"bin/", "", 040755},
                                          {"bin/a.dll", "new dll"},
                                          {"Update", "new updater", 0100755},
                                          {"docs/readme.txt", "readme"},
                                          {"x/y/z.dll", "deep"}});
        Packages()["PKG.ZIP"] = Packages()["pkg.zip"];
        Packages()["broken.zip"] = "<html>not a zip</html>";
        Packages()["inflate.zip"] =
            ZipBytes({{"ok.txt", "ok"}, {"data.bin", "\xff\xff\xff", 0100644, true, 100}});
        Packages()["empty-inflate.zip"] =
            ZipBytes({{"empty.dat", "\xff\xff\xff", 0100644, true, 0}, {"ok.txt", "ok"}});
        Packages()["hostile.zip"] = ZipBytes({{"../escaped.txt", "x"}, {"ok.txt", "ok"}});
        Packages()["setup.sh"] = "#!/bin/sh\n";
        Packages()["setup"] = Packages()["pkg.zip"];
        server_ = std::make_unique<LoopbackServer>(Routes);
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        fs::create_directories(root_.path() / "install");
        fs::create_directories(root_.path() / "temp");
        session_.installDir = U16((root_.path() / "install").string() + "/");
        session_.tempDir = U16((root_.path() / "temp").string() + "/");
        fs::create_directories(root_.path() / "install/bin");
        std::ofstream(root_.path() / "install/bin/a.dll") << "old dll";
        actions_.stopBrowser = [this] { ++stops_; };
        actions_.openPackage = [this](const std::u16string& path) { opened_.push_back(path); };
        actions_.settle = std::chrono::milliseconds(0);
    }

    bool Install(const std::string& package) {
        session_.downloadUrl = U16(server_->Url("/packages/" + package));
        return DownloadAndInstall(session_, view_, actions_);
    }

    fs::path Installed(const std::string& name) const { return root_.path() / "install" / name; }

    // The run's own directory in the temporary directory, ending in "/": the package is
    // downloaded into it. Empty unless there is exactly one.
    std::u16string WorkDir() const {
        std::vector<fs::path> found;
        for (const auto& item : fs::directory_iterator(ToNativePath(session_.tempDir))) {
            if (item.path().filename().string().rfind("UpZip_Update_", 0) == 0) {
                found.push_back(item.path());
            }
        }
        return found.size() == 1 ? U16(found[0].string() + "/") : u"";
    }

    static std::unique_ptr<LoopbackServer> server_;
    TempDir root_;
    UpdateSession session_;
    RecordingView view_;
    InstallActions actions_;
    int stops_ = 0;
    std::vector<std::u16string> opened_;
};

std::unique_ptr<LoopbackServer> InstallerTest::server_;

TEST_F(InstallerTest, ZipIsUnpackedAndCopiedOverTheInstallation) {
    ASSERT_TRUE(Install("pkg.zip"));
    EXPECT_EQ(stops_, 1);
    EXPECT_EQ(ReadFile(Installed("bin/a.dll")), "new dll");
    EXPECT_EQ(ReadFile(Installed("Update")), "new updater");
    EXPECT_EQ(ReadFile(Installed("docs/readme.txt")), "readme");
    // Only one directory level is made; the deferred copy brings the rest.
    EXPECT_FALSE(fs::exists(Installed("x")));
    EXPECT_EQ(view_.progress.back(), 100);
    EXPECT_EQ(view_.tips, (std::vector<std::u16string>{
                              u"正在下载新版本文件...", u"正在更新，请稍等...", u"准备解压更新包",
                              u"已经更新完成！请关闭本窗口，重新打开Pellora浏览器！"}));
    EXPECT_EQ(view_.tipColor, 0x0037BA0Cu);
    EXPECT_EQ(view_.buttonText, u"更新成功！");

    const std::u16string unpackDir = view_.unpackDir;
    ASSERT_EQ(WorkDir().rfind(session_.tempDir + u"UpZip_Update_", 0), 0u);
    EXPECT_EQ(unpackDir, WorkDir() + u"unpacked/");
    EXPECT_EQ(ReadFile(std::string(unpackDir.begin(), unpackDir.end()) + "x/y/z.dll"), "deep");
    EXPECT_EQ(view_.log[0], u"解压：" + WorkDir() + u"pkg.zip");
    EXPECT_EQ(view_.log[1], u"到：" + unpackDir);
    EXPECT_EQ(view_.log[2], u"从更新包中解压出文件5个");
    EXPECT_EQ(view_.log[3], u"准备复制文件：");
    EXPECT_EQ(view_.log[4], u"bin/ 解压完成");
    EXPECT_EQ(view_.log[5], u"复制" + unpackDir + u"bin/\n到 " + session_.installDir + u"bin/");
    EXPECT_EQ(view_.log[6], u"bin/a.dll 解压完成");
    EXPECT_EQ(view_.log.back(), u"\r\n更新完成，请关闭本窗口，重新打开Pellora浏览器！");
    EXPECT_EQ(view_.log.size(), 4u + 2 * 5 + 1);
}

TEST_F(InstallerTest, UpperCaseZipAndQueryInTheUrlStillInstall) {
    session_.downloadUrl = U16(server_->Url("/packages/pkg.zip?x=1#top"));
    ASSERT_TRUE(DownloadAndInstall(session_, view_, actions_));
    EXPECT_TRUE(fs::exists(ToNativePath(WorkDir() + u"pkg.zip")));
    EXPECT_EQ(ReadFile(Installed("Update")), "new updater");

    RecordingView upper;
    session_.entries.clear();
    session_.downloadUrl = U16(server_->Url("/packages/PKG.ZIP"));
    ASSERT_TRUE(DownloadAndInstall(session_, upper, actions_));
    EXPECT_EQ(upper.buttonText, u"更新成功！");
}

TEST_F(InstallerTest, FailedDownloadLeavesTheBrowserAlone) {
    EXPECT_FALSE(Install("missing.zip"));
    EXPECT_EQ(view_.LastTip(), u"下载更新文件失败");
    EXPECT_EQ(stops_, 0);
    EXPECT_EQ(view_.unpackDir, u"");
    // Nothing of the run is left.
    EXPECT_TRUE(fs::is_empty(root_.path() / "temp"));
}

TEST_F(InstallerTest, PackageThatIsNoZipIsStartedAndTheUpdaterEnds) {
    ASSERT_TRUE(Install("setup.sh"));
    EXPECT_EQ(stops_, 1);
    EXPECT_EQ(view_.LastTip(), u"准备打开更新程序");
    EXPECT_EQ(opened_, std::vector<std::u16string>{WorkDir() + u"setup.sh"});
    EXPECT_TRUE(view_.closed);
    EXPECT_EQ(view_.unpackDir, u"");
}

TEST_F(InstallerTest, NameWithoutDotTakesItsExtensionFromTheTemporaryDirectory) {
    // Even a zip: the extension test looks at the whole path.
    fs::create_directories(root_.path() / "tmp.d");
    session_.tempDir = U16((root_.path() / "tmp.d").string() + "/");
    ASSERT_TRUE(Install("setup"));
    EXPECT_EQ(opened_, std::vector<std::u16string>{WorkDir() + u"setup"});
    EXPECT_EQ(view_.unpackDir, u"");
}

struct UnpackFailureRow {
    const char* package;
    std::u16string tip;
};

TEST_F(InstallerTest, UnpackFailureStopsBeforeCopyingButKeepsTheDeferredCopyDue) {
    const UnpackFailureRow rows[] = {
        {"broken.zip", u"解压更新包错误：打开ZIP文件错误"},
        {"inflate.zip", u"解压更新包错误：an internal error in the de/inflation code"},
    };
    for (const UnpackFailureRow& row : rows) {
        SCOPED_TRACE(row.package);
        RecordingView view;
        session_.entries.clear();
        session_.downloadUrl = U16(server_->Url(std::string("/packages/") + row.package));
        ASSERT_TRUE(DownloadAndInstall(session_, view, actions_));
        EXPECT_EQ(view.LastTip(), row.tip);
        EXPECT_NE(view.unpackDir, u"");
        EXPECT_EQ(view.log.size(), 2u);
        EXPECT_FALSE(fs::exists(Installed("ok.txt")));
        EXPECT_EQ(ReadFile(Installed("bin/a.dll")), "old dll");
    }
}

TEST_F(InstallerTest, EmptyItemThatFailsToInflateIsLoggedWithItsErrorAndTheRestInstalls) {
    ASSERT_TRUE(Install("empty-inflate.zip"));
    EXPECT_TRUE(view_.Logged(
        u"empty.dat UnzipItem empty.dat 0 error: an internal error in the de/inflation code\r\n"));
    EXPECT_TRUE(fs::exists(Installed("empty.dat")));
    EXPECT_EQ(ReadFile(Installed("ok.txt")), "ok");
    EXPECT_EQ(view_.buttonText, u"更新成功！");
}

TEST_F(InstallerTest, HostileItemIsRefusedAndTheRestInstalls) {
    ASSERT_TRUE(Install("hostile.zip"));
    EXPECT_TRUE(view_.Logged(u"拒绝解压 ../escaped.txt：路径超出解压目录"));
    EXPECT_TRUE(view_.Logged(u"从更新包中解压出文件1个"));
    EXPECT_FALSE(fs::exists(root_.path() / "escaped.txt"));
    EXPECT_FALSE(fs::exists(root_.path() / "temp/escaped.txt"));
    EXPECT_EQ(ReadFile(Installed("ok.txt")), "ok");
}

TEST_F(InstallerTest, EntryMissingFromTheUnpackDirectoryIsLoggedAndSkipped) {
    fs::create_directories(root_.path() / "unpack");
    std::ofstream(root_.path() / "unpack/here.txt") << "here";
    session_.entries = {{u"gone.txt", u"解压完成"}, {u"here.txt", u"解压完成"}};
    CopyUnpackedEntries(session_, U16((root_.path() / "unpack").string() + "/"), view_);
    EXPECT_EQ(view_.log[0], u"gone.txt 文件不存在");
    EXPECT_EQ(view_.log[1], u"here.txt 解压完成");
    EXPECT_EQ(ReadFile(Installed("here.txt")), "here");
    EXPECT_FALSE(fs::exists(Installed("gone.txt")));
}

TEST(PackageFileNameTest, LastSegmentWithoutQueryAndFragment) {
    const std::pair<std::u16string, std::u16string> rows[] = {
        {u"http://h/p/pkg.zip", u"pkg.zip"},
        {u"http://h/pkg.zip?x=1", u"pkg.zip"},
        {u"http://h/pkg.zip#top", u"pkg.zip"},
        {u"pkg.zip", u"pkg.zip"},
        {u"pkg.zip?x=1", u"pkg.zip"},
        {u"http://h/dir/", u""},
        // The last "/" of the whole URL counts, also inside a query.
        {u"http://h/get?file=/pkg.zip", u"pkg.zip"},
        {u"http://h/pkg.zip#a/b", u"b"},
    };
    for (const auto& [url, name] : rows) EXPECT_EQ(PackageFileName(url), name);
}

}  // namespace
