/*
 * Runs DownloadAndInstall and PackageFileName end to end against a LoopbackServer on the local
 * machine. The server serves packages from the static Packages() map, which is filled once per
 * suite, and also an endless chunked body. Each test gets a fresh TempDir holding an install
 * directory, with an old bin/a.dll and an executable Update, and an empty temp directory. The
 * fixture's InstallActions count browser stops and record opened packages, and a RecordingView
 * collects tips, log lines, progress and button text. Tests then compare file contents, modes, log
 * lines and whether the temp directory was emptied again.
 */
#include "updater/installer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>

#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree_snapshot.h"
#include "tests/updater/recording_view.h"
#include "tests/updater/scratch_mount.h"
#include "tests/updater/test_files.h"
#include "tests/updater/zip_maker.h"

namespace {

namespace fs = std::filesystem;

// Writes the zip with MakeZip into a throwaway directory and returns its bytes, so only the string
// outlives the TempDir. A failed MakeZip is recorded as a test failure, and whatever ReadFile
// yields is still returned.
std::string ZipBytes(const std::vector<ZipMakerItem>& items) {
    TempDir dir;
    const std::string path = (dir.path() / "p.zip").string();
    EXPECT_TRUE(MakeZip(path, items));
    return ReadFile(path);
}

// Bytes that do not compress.
std::string Noise(std::size_t size) {
    // The fixed seed makes the bytes, and so the size of large.zip, the same on every run.
    std::mt19937 random(7);
    std::string data(size, '\0');
    for (char& c : data) c = static_cast<char>(random());
    return data;
}

// The packages the test server hands out, by file name.
std::map<std::string, std::string>& Packages() {
    // A function-local static lets SetUpTestSuite and the capture-less route handlers share one
    // map, which lives for the whole process.
    static std::map<std::string, std::string> packages;
    return packages;
}

void Routes(httplib::Server& server, LoopbackServer&) {
    server.Get(R"(/packages/([^/]+))", [](const httplib::Request& req, httplib::Response& res) {
        // matches[1] is the name captured by the pattern, and the pattern excludes "/", so only
        // single-segment names are looked up.
        auto it = Packages().find(req.matches[1].str());
        if (it == Packages().end()) {
            // Unknown names get an HTML 404, which is how missing.zip makes the download fail.
            res.status = 404;
            res.set_content("<html>404</html>", "text/html");
            return;
        }
        res.set_content(it->second, "application/octet-stream");
    });
    // A body without a length that does not end while the client reads (64 MiB at most).
    server.Get("/endless.zip", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider(
            "application/zip", [](size_t offset, httplib::DataSink& sink) {
                static const std::string piece(65536, 'x');
                // Returning false ends the body. Each call writes 65536 bytes, so after 1024
                // pieces the offset reaches 64u << 20 = 67108864 and the stream stops even if the
                // client keeps reading. It also stops when the sink write fails, for instance
                // after the client has disconnected.
                return offset < (64u << 20) && sink.write(piece.data(), piece.size());
            });
    });
}

class InstallerTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Modes carry file-type bits: 040755 is a directory and 0100755 an executable regular
        // file. The directory item only covers bin/, so x/y/ must be made from the file's path
        // alone.
        Packages()["pkg.zip"] = ZipBytes({{"bin/", "", 040755},
                                          {"bin/a.dll", "new dll"},
                                          {"Update", "new updater", 0100755},
                                          {"docs/readme.txt", "readme"},
                                          {"x/y/z.dll", "deep"}});
        // The same bytes under an upper-case name, so the two URLs differ only in case.
        Packages()["PKG.ZIP"] = Packages()["pkg.zip"];
        Packages()["broken.zip"] = "<html>not a zip</html>";
        // Dropping the last 30 bytes cuts into the end of the archive; the refusal test expects
        // this package to fail at opening.
        Packages()["truncated.zip"] =
            Packages()["pkg.zip"].substr(0, Packages()["pkg.zip"].size() - 30);
        Packages()["inflate.zip"] =
            ZipBytes({{"ok.txt", "ok"}, {"data.bin", "\xff\xff\xff", 0100644, true, 100}});
        Packages()["empty-inflate.zip"] =
            ZipBytes({{"empty.dat", "\xff\xff\xff", 0100644, true, 0}, {"ok.txt", "ok"}});
        Packages()["hostile.zip"] = ZipBytes({{"../escaped.txt", "x"}, {"ok.txt", "ok"}});
        // Two names differing only in case, which the installer refuses as conflicting with each
        // other.
        Packages()["case.zip"] = ZipBytes({{"Readme.txt", "a"}, {"README.txt", "b"}});
        // Together with the files FileAndDirectoryTradePlaces makes, "plugins" turns from a file
        // into a directory and "data" from a directory into a file.
        Packages()["traded.zip"] =
            ZipBytes({{"plugins/x.so", "now inside a directory"}, {"data", "now a file"}});
        // Made on a system without modes, and with the package's own modes.
        Packages()["modes.zip"] = ZipBytes({{"Update", "new updater", 0100644, false, 0, false},
                                            {"tool.sh", "#!/bin/sh\n", 0100644, false, 0, false},
                                            {"notes.txt", "notes", 0100644, false, 0, false},
                                            {"bin/", "", 040700},
                                            {"secret.key", "key", 0100600}});
        // 3 << 20 is 3 MiB of incompressible bytes, more than the 1 MiB tmpfs in
        // FullDiskIsRefusedWhole can hold.
        Packages()["large.zip"] = ZipBytes({{"big.bin", Noise(3 << 20)}});
        Packages()["setup.sh"] = "#!/bin/sh\n";
        // A zip under a name with no extension, for the test where the extension is read from the
        // whole path.
        Packages()["setup"] = Packages()["pkg.zip"];
        // Started last, so every package is in the map before the first request can arrive.
        server_ = std::make_unique<LoopbackServer>(Routes);
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        fs::create_directories(root_.path() / "install");
        fs::create_directories(root_.path() / "temp");
        // Both directories end in "/" because log lines join them directly with relative names, as
        // the copy line checked at 181 shows.
        session_.installDir = U16((root_.path() / "install").string() + "/");
        session_.tempDir = U16((root_.path() / "temp").string() + "/");
        fs::create_directories(root_.path() / "install/bin");
        std::ofstream(root_.path() / "install/bin/a.dll") << "old dll";
        std::ofstream(root_.path() / "install/Update") << "old updater";
        // An explicit 0755, so that ModesComeFromThePackageOrStayAsInstalled can check that a
        // modeless Update keeps it.
        fs::permissions(root_.path() / "install/Update", fs::perms(0755));
        actions_.stopBrowser = [this] { ++stops_; };
        actions_.openPackage = [this](const std::u16string& path) { opened_.push_back(path); };
        // A zero settle time keeps tests from waiting after the browser is stopped.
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
            // rfind with position 0 is a starts-with test on the directory name.
            if (item.path().filename().string().rfind("UpZip_Update_", 0) == 0) {
                found.push_back(item.path());
            }
        }
        // Only useful while the run's directory still exists, as after a non-zip package has been
        // opened.
        return found.size() == 1 ? U16(found[0].string() + "/") : u"";
    }

    // Refused before anything was written or stopped: the installation as it was, the run's
    // directory gone, the failure in the tip.
    void ExpectRefusedWhole(bool result, const TreeSnapshot& before, const std::u16string& tip) {
        EXPECT_FALSE(result);
        EXPECT_EQ(stops_, 0);
        EXPECT_EQ(view_.LastTip(), tip);
        EXPECT_NE(view_.buttonText, u"更新成功！");
        // FirstDifference yields "" when the settled tree matches the snapshot taken before the
        // run.
        EXPECT_EQ(FirstDifference(SnapshotSettledTree(root_.path() / "install"), before), "");
        EXPECT_TRUE(fs::is_empty(root_.path() / "temp"));
    }

    static std::unique_ptr<LoopbackServer> server_;
    TempDir root_;
    UpdateSession session_;
    RecordingView view_;
    InstallActions actions_;
    int stops_ = 0;
    std::vector<std::u16string> opened_;
};

// The one definition of the static member shared by all the tests.
std::unique_ptr<LoopbackServer> InstallerTest::server_;

TEST_F(InstallerTest, ZipIsUnpackedCheckedAndPutInPlaceWhole) {
    ASSERT_TRUE(Install("pkg.zip"));
    EXPECT_EQ(stops_, 1);
    EXPECT_EQ(ReadFile(Installed("bin/a.dll")), "new dll");
    EXPECT_EQ(ReadFile(Installed("Update")), "new updater");
    EXPECT_EQ(ReadFile(Installed("docs/readme.txt")), "readme");
    // Every level of a path is made, with or without directory items.
    EXPECT_EQ(ReadFile(Installed("x/y/z.dll")), "deep");
    EXPECT_EQ(view_.progress.back(), 100);
    // Unpacked before the browser is stopped.
    EXPECT_EQ(view_.tips, (std::vector<std::u16string>{
                              u"正在下载新版本文件...", u"准备解压更新包", u"正在更新，请稍等...",
                              u"已经更新完成！请关闭本窗口，重新打开Pellora浏览器！"}));
    EXPECT_EQ(view_.tipColor, 0x0037BA0Cu);
    EXPECT_EQ(view_.buttonText, u"更新成功！");
    // The installing flag is set exactly once and then cleared.
    EXPECT_EQ(view_.installing, (std::vector<bool>{true, false}));

    // Four lines come before copying starts, then two per item for the five items, then one
    // closing line: 4 + 10 + 1 = 15.
    ASSERT_EQ(view_.log.size(), 4u + 2 * 5 + 1);
    // substr(3) drops the three-character prefix of the first line, leaving the downloaded
    // package's path.
    const std::u16string package = view_.log[0].substr(3);
    EXPECT_EQ(package.rfind(session_.tempDir + u"UpZip_Update_", 0), 0u);
    // Cutting just after the last '/' gives the run's own directory, including its trailing slash.
    const std::u16string workDir = package.substr(0, package.rfind(u'/') + 1);
    EXPECT_EQ(view_.log[0], u"解压：" + workDir + u"pkg.zip");
    EXPECT_EQ(view_.log[1], u"到：" + workDir + u"unpacked/");
    EXPECT_EQ(view_.log[2], u"从更新包中解压出文件5个");
    EXPECT_EQ(view_.log[3], u"准备复制文件：");
    EXPECT_EQ(view_.log[4], u"bin/ 解压完成");
    EXPECT_EQ(view_.log[5],
              u"复制" + workDir + u"unpacked/bin\n到 " + session_.installDir + u"bin");
    EXPECT_EQ(view_.log[6], u"bin/a.dll 解压完成");
    EXPECT_EQ(view_.log.back(), u"\r\n更新完成，请关闭本窗口，重新打开Pellora浏览器！");
    // The run's private directory goes once the package is installed, and so does the
    // installation's work area.
    EXPECT_TRUE(fs::is_empty(root_.path() / "temp"));
    EXPECT_FALSE(fs::exists(Installed(".pellora-update")));
}

TEST_F(InstallerTest, UpperCaseZipAndQueryInTheUrlStillInstall) {
    session_.downloadUrl = U16(server_->Url("/packages/pkg.zip?x=1#top"));
    ASSERT_TRUE(DownloadAndInstall(session_, view_, actions_));
    // The last eight characters are "/pkg.zip", so neither the query nor the fragment reaches the
    // saved file name.
    EXPECT_EQ(view_.log[0].substr(view_.log[0].size() - 8), u"/pkg.zip");
    EXPECT_EQ(ReadFile(Installed("Update")), "new updater");

    // A fresh view, so the button text checked below can only come from the second run.
    RecordingView upper;
    // Clears the entries left in the session by the first run, as the refusal table does between
    // rows.
    session_.entries.clear();
    session_.downloadUrl = U16(server_->Url("/packages/PKG.ZIP"));
    ASSERT_TRUE(DownloadAndInstall(session_, upper, actions_));
    EXPECT_EQ(upper.buttonText, u"更新成功！");
}

TEST_F(InstallerTest, FailedDownloadLeavesTheBrowserAlone) {
    // The 404 route answers this name, so nothing is ever unpacked.
    EXPECT_FALSE(Install("missing.zip"));
    EXPECT_EQ(view_.LastTip(), u"下载更新文件失败");
    EXPECT_EQ(stops_, 0);
    EXPECT_TRUE(view_.installing.empty());
    // Nothing of the run is left.
    EXPECT_TRUE(fs::is_empty(root_.path() / "temp"));
}

TEST_F(InstallerTest, DownloadLongerThanAnnouncedStopsThere) {
    struct Row {
        const char* path;
        uint64_t announced;
    };
    // The zip is longer than it is said to be; the endless body has no length at all.
    const Row rows[] = {{"/packages/pkg.zip", 100}, {"/endless.zip", 1 << 20}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        RecordingView view;
        session_.downloadUrl = U16(server_->Url(row.path));
        // session_.package.size is the length the download is held to.
        session_.package.size = row.announced;
        EXPECT_FALSE(DownloadAndInstall(session_, view, actions_));
        EXPECT_EQ(view.LastTip(), u"下载更新文件失败");
        EXPECT_EQ(stops_, 0);
        EXPECT_TRUE(fs::is_empty(root_.path() / "temp"));
    }
}

TEST_F(InstallerTest, PackageThatIsNoZipIsStartedAndTheUpdaterEnds) {
    ASSERT_TRUE(Install("setup.sh"));
    EXPECT_EQ(stops_, 1);
    EXPECT_EQ(view_.LastTip(), u"准备打开更新程序");
    // WorkDir finds the directory here because the run keeps it for the package that was opened.
    EXPECT_EQ(opened_, std::vector<std::u16string>{WorkDir() + u"setup.sh"});
    EXPECT_TRUE(view_.closed);
}

TEST_F(InstallerTest, NameWithoutDotTakesItsExtensionFromTheTemporaryDirectory) {
    // Even a zip: the extension test looks at the whole path.
    fs::create_directories(root_.path() / "tmp.d");
    // This directory name holds the only dot in the path. The text after that dot is not the zip
    // extension, so the zip's bytes are opened as a program rather than unpacked.
    session_.tempDir = U16((root_.path() / "tmp.d").string() + "/");
    ASSERT_TRUE(Install("setup"));
    EXPECT_EQ(opened_, std::vector<std::u16string>{WorkDir() + u"setup"});
}

struct RefusalRow {
    const char* package;
    std::u16string tip;
    std::u16string why;  // the first log line, empty when there is none
};

TEST_F(InstallerTest, PackageThatCannotBeInstalledIsRefusedBeforeTheBrowserIsStopped) {
    const RefusalRow rows[] = {
        {"broken.zip", u"解压更新包错误：打开ZIP文件错误", u""},
        {"truncated.zip", u"解压更新包错误：打开ZIP文件错误", u""},
        {"inflate.zip", u"解压更新包错误：an internal error in the de/inflation code", u"解压："},
        {"case.zip", u"无法安装更新：更新包中的文件名相互冲突",
         u"更新包中的Readme.txt与README.txt只有大小写不同"},
    };
    // Taken once, so every row must leave the installation identical to its state before the first
    // row.
    const TreeSnapshot before = SnapshotSettledTree(root_.path() / "install");
    for (const RefusalRow& row : rows) {
        SCOPED_TRACE(row.package);
        // Clears the tips, the log and the session's entries, so LastTip and log[0] belong to this
        // row alone.
        view_.tips.clear();
        view_.log.clear();
        session_.entries.clear();
        ExpectRefusedWhole(Install(row.package), before, row.tip);
        if (row.why.empty()) {
            EXPECT_TRUE(view_.log.empty());
        } else {
            ASSERT_FALSE(view_.log.empty());
            // A starts-with check; on failure the line is printed in native encoding.
            EXPECT_EQ(view_.log[0].rfind(row.why, 0), 0u) << ToNativePath(view_.log[0]);
        }
    }
}

TEST_F(InstallerTest, ReadOnlyInstallationIsRefusedWhole) {
    const TreeSnapshot before = SnapshotSettledTree(root_.path() / "install");
    ScratchMount readOnly = ScratchMount::ReadOnly(root_.path() / "install");
    // ScratchMount needs root in its own mount namespace, and the test is skipped without it.
    if (!readOnly.ok()) GTEST_SKIP() << "needs root in a mount namespace of its own";
    ExpectRefusedWhole(Install("pkg.zip"), before, u"无法安装更新：安装目录不可写");
    EXPECT_TRUE(view_.LoggedStartingWith(u"安装目录不可写：" + session_.installDir));
}

TEST_F(InstallerTest, FullDiskIsRefusedWhole) {
    ScratchMount small = ScratchMount::Tmpfs(root_.path() / "install", 1 << 20);
    if (!small.ok()) GTEST_SKIP() << "needs root in a mount namespace of its own";
    // The tmpfs mounted over the install directory hides SetUp's files, so a file is written after
    // mounting and before the snapshot.
    std::ofstream(root_.path() / "install/keep.txt") << "kept";
    const TreeSnapshot before = SnapshotSettledTree(root_.path() / "install");
    ExpectRefusedWhole(Install("large.zip"), before, u"无法安装更新：磁盘空间不足");
    EXPECT_TRUE(view_.LoggedStartingWith(u"磁盘空间不足：" + session_.installDir + u"需要"));
}

TEST_F(InstallerTest, FileAndDirectoryTradePlaces) {
    // A file sits where the package wants a directory, and a non-empty directory where it wants a
    // file.
    std::ofstream(Installed("plugins")) << "a file in the way";
    fs::create_directories(Installed("data"));
    std::ofstream(Installed("data/cache.db")) << "a directory in the way";
    ASSERT_TRUE(Install("traded.zip"));
    EXPECT_EQ(ReadFile(Installed("plugins/x.so")), "now inside a directory");
    EXPECT_EQ(ReadFile(Installed("data")), "now a file");
}

TEST_F(InstallerTest, ModesComeFromThePackageOrStayAsInstalled) {
    // The installation and bin are given modes the package does not use, so a change would show.
    fs::permissions(root_.path() / "install", fs::perms(0750));
    fs::permissions(Installed("bin"), fs::perms(0751));
    std::ofstream(Installed("notes.txt")) << "old notes";
    fs::permissions(Installed("notes.txt"), fs::perms(0640));
    ASSERT_TRUE(Install("modes.zip"));
    const TreeSnapshot now = SnapshotSettledTree(root_.path() / "install");
    // A zip from elsewhere gives no mode: the installed one stays, and a new program runs.
    EXPECT_EQ(now.at("Update").mode, 0755u);
    EXPECT_EQ(now.at("notes.txt").mode, 0640u);
    // tool.sh is new and carries no mode in the package, yet it ends up 0755, while notes.txt
    // already existed and keeps its 0640.
    EXPECT_EQ(now.at("tool.sh").mode, 0755u);
    // This item carries its own mode, 0100600, and the permission part of it is kept.
    EXPECT_EQ(now.at("secret.key").mode, 0600u);
    // A directory keeps its own mode, whatever the package says, and so does the installation.
    EXPECT_EQ(now.at("bin").mode, 0751u);
    EXPECT_EQ(SnapshotTree(root_.path()).at("install").mode, 0750u);
}

TEST_F(InstallerTest, EmptyItemThatFailsToInflateIsLoggedWithItsErrorAndTheRestInstalls) {
    ASSERT_TRUE(Install("empty-inflate.zip"));
    EXPECT_TRUE(view_.Logged(
        u"empty.dat UnzipItem empty.dat 0 error: an internal error in the de/inflation code\r\n"));
    // The empty item still appears in the installation, even though inflating it failed.
    EXPECT_TRUE(fs::exists(Installed("empty.dat")));
    EXPECT_EQ(ReadFile(Installed("ok.txt")), "ok");
    EXPECT_EQ(view_.buttonText, u"更新成功！");
}

TEST_F(InstallerTest, HostileItemIsRefusedAndTheRestInstalls) {
    ASSERT_TRUE(Install("hostile.zip"));
    EXPECT_TRUE(view_.Logged(u"拒绝解压 ../escaped.txt：路径超出解压目录"));
    // Only ok.txt is counted, because the item with ".." was skipped.
    EXPECT_TRUE(view_.Logged(u"从更新包中解压出文件1个"));
    // Both places a "../" could reach are checked: the test root and the temp directory.
    EXPECT_FALSE(fs::exists(root_.path() / "escaped.txt"));
    EXPECT_FALSE(fs::exists(root_.path() / "temp/escaped.txt"));
    EXPECT_EQ(ReadFile(Installed("ok.txt")), "ok");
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
