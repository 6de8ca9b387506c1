// The installation killed by SIGKILL at points spread over its whole run, in a process of its
// own (UpdateInstallChild): after each, one recovery as either program runs it at start
// leaves the installation byte for byte the old version or the new one.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/codepage.h"
#include "platform/install_transaction.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree_snapshot.h"
#include "tests/updater/zip_maker.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kModules = 10;
constexpr int kFilesPerModule = 30;
constexpr int kKillPoints = 24;

void Write(const fs::path& path, const std::string& data, fs::perms mode = fs::perms(0644)) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << data;
    fs::permissions(path, mode);
}

std::string FileName(int module, int file) {
    return "mod" + std::to_string(module) + "/file" + std::to_string(file) + ".dat";
}

// The old version: every module file, a program, a file and a directory that the package
// turns into each other, and the user's own file that no package names.
void MakeOldInstallation(const fs::path& dir) {
    fs::remove_all(dir);
    for (int m = 0; m < kModules; ++m) {
        for (int f = 0; f < kFilesPerModule; ++f) {
            Write(dir / FileName(m, f), "old " + FileName(m, f) + std::string(f * 37, 'o'));
        }
    }
    Write(dir / "PelloraExplorer", "old browser", fs::perms(0755));
    Write(dir / "plugins", "old plugins file");
    Write(dir / "data/cache.db", "old cache");
    Write(dir / "keep/user.dat", "the user's own");
}

std::vector<ZipMakerItem> NewVersion() {
    std::vector<ZipMakerItem> items;
    for (int m = 0; m < kModules; ++m) {
        items.push_back({"mod" + std::to_string(m) + "/", "", 040755});
        for (int f = 0; f < kFilesPerModule; ++f) {
            items.push_back({FileName(m, f), "new " + FileName(m, f) + std::string(f * 53, 'n')});
        }
    }
    for (int f = 0; f < 20; ++f) {
        items.push_back({"fresh/deep/file" + std::to_string(f), "fresh " + std::to_string(f)});
    }
    items.push_back({"PelloraExplorer", "new browser", 0100755});
    items.push_back({"plugins/x.so", "new plugin"});
    items.push_back({"data", "new data file"});
    return items;
}

// Reads one byte within ten seconds; false at the end of the stream or after the wait.
bool ReadByte(int fd) {
    pollfd wait{fd, POLLIN, 0};
    char byte = 0;
    return poll(&wait, 1, 10000) == 1 && read(fd, &byte, 1) == 1;
}

class InstallCrashTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MakeZip((root_.path() / "pkg.zip").string(), NewVersion()));
        MakeOldInstallation(Install());
        old_ = SnapshotSettledTree(Install());
    }

    fs::path Install() const { return root_.path() / "install"; }

    // Runs the installation in a child process and kills it when it reports its `killAt`th
    // log line (0: never), while the line waits for an answer or (`runOn`) right after it got
    // one. The number of lines reported.
    int RunInstall(int killAt, bool runOn) {
        const fs::path work = root_.path() / "work";
        fs::remove_all(work);
        fs::create_directories(work);
        fs::copy_file(root_.path() / "pkg.zip", work / "pkg.zip");
        int report[2];
        int answer[2];
        EXPECT_EQ(pipe(report), 0);
        EXPECT_EQ(pipe(answer), 0);
        const std::string program = std::string(PELLORA_BIN_DIR) + "/UpdateInstallChild";
        std::vector<std::string> args = {program,
                                         (work / "pkg.zip").string(),
                                         work.string() + "/",
                                         Install().string() + "/",
                                         std::to_string(report[1]),
                                         std::to_string(answer[0])};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        EXPECT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
        close(report[1]);
        close(answer[0]);
        int lines = 0;
        while (ReadByte(report[0])) {
            ++lines;
            if (lines == killAt && !runOn) break;
            const char go = 'g';
            if (write(answer[1], &go, 1) != 1) break;
            if (lines == killAt) break;
        }
        if (killAt > 0) kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(report[0]);
        close(answer[1]);
        if (killAt == 0) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        return lines;
    }

    TempDir root_;
    TreeSnapshot old_;
};

TEST_F(InstallCrashTest, EveryKillLeavesTheOldOrTheNewVersionAfterOneRecovery) {
    const int lines = RunInstall(0, false);
    const TreeSnapshot installed = SnapshotSettledTree(Install());
    ASSERT_NE(FirstDifference(installed, old_), "");
    ASSERT_GT(lines, 2 * kModules * kFilesPerModule);

    // The first lines come before the unpacking ("解压：", "到："), after it ("从更新包中解压出
    // 文件…个") and after the new files are prepared ("准备复制文件："): a kill there, or while
    // the work goes on past them, must leave the old version. Then two lines per item follow
    // as it is put in place.
    struct KillPoint {
        int line;
        bool runOn;
    };
    std::vector<KillPoint> points = {{1, false}, {2, true}, {3, true}, {4, false}};
    const int spread = kKillPoints - static_cast<int>(points.size());
    for (int i = 0; i < spread; ++i)
        points.push_back({5 + i * (lines - 5) / (spread - 1), i % 2 == 1});

    int newOutcomes = 0;
    for (const KillPoint& point : points) {
        SCOPED_TRACE("killed at log line " + std::to_string(point.line) + (point.runOn ? "+" : ""));
        MakeOldInstallation(Install());
        RunInstall(point.line, point.runOn);
        const RecoveryReport report =
            RecoverInterruptedInstall(FromNativePath(Install().string() + "/"));
        EXPECT_NE(report.result, RecoveryReport::Result::kFailed) << ToNativePath(report.line);
        const TreeSnapshot now = SnapshotSettledTree(Install());
        const bool isOld = FirstDifference(now, old_).empty();
        const bool isNew = FirstDifference(now, installed).empty();
        EXPECT_TRUE(isOld || isNew)
            << "differs from the old version at " << FirstDifference(now, old_)
            << " and from the new one at " << FirstDifference(now, installed);
        if (point.line <= 4) {
            EXPECT_TRUE(isOld);
        }
        newOutcomes += isNew;
    }
    // Most kills fell while items were being put in place, and the recovery finished those.
    EXPECT_GE(newOutcomes, spread - 1);
}

}  // namespace
