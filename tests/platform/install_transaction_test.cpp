/*
 * Tests CInstallTransaction and its journal. Prepare checks a package's item list against an
 * installation directory and sets up a hidden work area. Commit then puts the items in place and
 * reports each one through an optional callback. RecoverInterruptedInstall, run on a later start,
 * either undoes or completes an install that was killed partway. The fixture builds a sample
 * installation, records it as old_, and stages the package anew for each transaction. Each test
 * compares tree snapshots with FirstDifference, which returns an empty string when two trees
 * match. FormatJournal and ParseJournal are tested as a round trip and against malformed journals.
 */
#include "platform/install_transaction.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/codepage.h"
#include "platform/install_journal.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree_snapshot.h"

namespace {

namespace fs = std::filesystem;

// The mode is set with chmod after writing, so the process umask does not decide it.
void Write(const fs::path& path, const std::string& data, mode_t mode = 0644) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << data;
    chmod(path.c_str(), mode);
}

// A mode of 0 means the package gives no mode, and the installer then picks one (see
// CommitReplacesTradesPlacesAndKeepsModes).
struct NewItem {
    const char* name;
    const char* data;  // null: a directory
    mode_t mode;
};

// An installation with a file outside the package, a file and a directory that trade places,
// and a directory of its own mode; the package replaces, adds and nests.
class InstallTransactionTest : public testing::Test {
protected:
    // The KilledAnywhere test also calls SetUp directly to rebuild this tree and retake old_
    // before each round.
    void SetUp() override {
        Write(Install() / "keep.txt", "outside the package");
        Write(Install() / "bin/a.so", "old a", 0755);
        Write(Install() / "bin/tool", "old tool", 0644);
        Write(Install() / "plugins", "a file that becomes a directory");
        Write(Install() / "data/cache.db", "a directory that becomes a file");
        fs::create_directories(Install() / "res");
        chmod((Install() / "res").c_str(), 0750);
        old_ = SnapshotSettledTree(Install());
    }

    fs::path Install() const { return root_.path() / "install"; }
    // The transaction is given the directory with a trailing slash.
    std::u16string InstallDir() const { return FromNativePath(Install().string() + "/"); }

    // Stages the package's files (below `staging`, by default beside the installation) and
    // lists its items.
    std::vector<InstallItem> Stage(fs::path staging = {}) {
        // By default the staging directory sits under the same temporary root as the installation,
        // so both are on one file system.
        if (staging.empty()) staging = root_.path() / "staging";
        const NewItem items[] = {
            {"bin/a.so", "new a", 0},
            {"bin/tool", "new tool", 0755},
            {"plugins/x.so",
             "\x7f"
             "ELF new plugin",
             0},
            {"data", "now a file", 0},
            {"res", nullptr, 0700},
            {"res/new.txt", "new text", 0},
            {"new/deep/run.sh", "#!/bin/sh\n", 0},
            {"new/deep/readme", "read me", 0},
            {"名字 with %blank", "wide name", 0600},
        };
        std::vector<InstallItem> list;
        for (const NewItem& item : items) {
            // The fields are: name, whether the item is a directory, staged source, and mode.
            // Directories keep an empty source.
            InstallItem install{FromNativePath(item.name), item.data == nullptr, u"", item.mode};
            if (item.data) {
                // Each staged file is named after its index in list, and list counts directories
                // too. bin/a.so is staged as 0 and res/new.txt as 5. No file is named 4, because
                // index 4 belongs to the directory res.
                const fs::path staged = staging / std::to_string(list.size());
                Write(staged, item.data, 0600);
                install.source = FromNativePath(staged.string());
            }
            list.push_back(install);
        }
        return list;
    }

    // Commit runs only if Prepare succeeded, and it reports no per-item progress.
    bool Install(std::u16string* error) {
        CInstallTransaction transaction(InstallDir(), u"pkg.zip");
        return transaction.Prepare(Stage(), error) && transaction.Commit(nullptr, error);
    }

    // Runs the install in a child process that ends by SIGKILL once `items` (1 or more) items
    // are in place, or before the commit starts (-1); true when it was killed.
    bool InstallKilledAfter(int items) {
        // Staged before fork, so the parent can still remove these files after the child is
        // killed.
        const std::vector<InstallItem> staged = Stage();
        const pid_t child = fork();
        if (child == 0) {
            CInstallTransaction transaction(InstallDir(), u"pkg.zip");
            std::u16string error;
            if (!transaction.Prepare(staged, &error)) _exit(1);
            // A negative count kills the child after Prepare and before Commit starts.
            if (items < 0) raise(SIGKILL);
            int done = 0;
            transaction.Commit(
                [&done, items](std::size_t) {
                    // Counts items as they are reported. With items at 3, the kill comes right
                    // after the third item is in place.
                    if (++done == items) raise(SIGKILL);
                },
                &error);
            // Reached only if the kill never came, which makes InstallKilledAfter return false.
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    TempDir root_;
    TreeSnapshot old_;
};

// The expected modes show the rules. bin/a.so has no package mode and keeps its installed 0755.
// bin/tool's package mode 0755 replaces 0644. The new files without a mode get 0755 for
// plugins/x.so and new/deep/run.sh but 0644 for new/deep/readme. plugins changes from file to
// directory, data from directory to file, and data/cache.db disappears.
TEST_F(InstallTransactionTest, CommitReplacesTradesPlacesAndKeepsModes) {
    std::u16string error;
    ASSERT_TRUE(Install(&error)) << ToNativePath(error);
    const TreeSnapshot now = SnapshotSettledTree(Install());
    EXPECT_EQ(now.at("keep.txt").data, "outside the package");
    EXPECT_EQ(now.at("bin/a.so").data, "new a");
    // The installed mode stays when the package gives none, and the package's wins.
    EXPECT_EQ(now.at("bin/a.so").mode, 0755u);
    EXPECT_EQ(now.at("bin/tool").mode, 0755u);
    EXPECT_EQ(now.at("plugins").kind, 'd');
    EXPECT_EQ(now.at("plugins/x.so").mode, 0755u);
    EXPECT_EQ(now.at("data").kind, 'f');
    EXPECT_EQ(now.at("data").data, "now a file");
    EXPECT_EQ(now.count("data/cache.db"), 0u);
    // An existing directory keeps its mode; a new one gets the default.
    EXPECT_EQ(now.at("res").mode, 0750u);
    EXPECT_EQ(now.at("new").mode, 0755u);
    EXPECT_EQ(now.at("new/deep/run.sh").mode, 0755u);
    EXPECT_EQ(now.at("new/deep/readme").mode, 0644u);
    EXPECT_EQ(now.at("名字 with %blank").mode, 0600u);
    // After a successful commit the work area is gone, and recovery finds nothing to do.
    EXPECT_FALSE(fs::exists(Install() / ".pellora-update"));
    EXPECT_EQ(RecoverInterruptedInstall(InstallDir()).result, RecoveryReport::Result::kNothing);
}

TEST_F(InstallTransactionTest, FilesStagedOnAnotherFileSystemAreCopied) {
    // shm only provides a unique name for the directory under /dev/shm. If that directory cannot
    // be created, the test is skipped.
    TempDir shm;
    const fs::path staging = fs::path("/dev/shm") / shm.path().filename();
    if (!fs::create_directories(staging)) GTEST_SKIP() << "no /dev/shm";
    std::u16string error;
    {
        CInstallTransaction transaction(InstallDir(), u"pkg.zip");
        const bool installed =
            transaction.Prepare(Stage(staging), &error) && transaction.Commit(nullptr, &error);
        EXPECT_TRUE(installed) << ToNativePath(error);
    }
    EXPECT_EQ(SnapshotSettledTree(Install()).at("bin/a.so").data, "new a");
    // Copied, not moved: the staged file is still there.
    EXPECT_TRUE(fs::exists(staging / "0"));
    fs::remove_all(staging);
}

// A file is created at new, a path the package needs as a directory, so Commit fails only after
// several earlier items are in place. The error names that item. Once the transaction is destroyed
// and the stray file removed, the tree must equal the original.
TEST_F(InstallTransactionTest, TargetChangedAfterPrepareRollsEveryStepBack) {
    {
        CInstallTransaction transaction(InstallDir(), u"pkg.zip");
        std::u16string error;
        ASSERT_TRUE(transaction.Prepare(Stage(), &error));
        // Only the hidden work area is new.
        TreeSnapshot prepared = SnapshotSettledTree(Install());
        // Prepare alone changes only one thing in the tree: it adds the work area.
        EXPECT_EQ(FirstDifference(prepared, old_), ".pellora-update");
        // A step late in the order: several items are in place when it fails.
        Write(Install() / "new", "made meanwhile");
        std::vector<std::size_t> done;
        EXPECT_FALSE(
            transaction.Commit([&done](std::size_t item) { done.push_back(item); }, &error));
        EXPECT_EQ(ToNativePath(error), "new在准备更新之后被改动过");
        EXPECT_GE(done.size(), 4u);
    }
    fs::remove(Install() / "new");
    EXPECT_EQ(FirstDifference(SnapshotSettledTree(Install()), old_), "");
}

// Kills one install at every point and checks what recovery does next. A kill before Commit must
// leave the old tree. A kill after any item must end with the fully installed tree.
TEST_F(InstallTransactionTest, KilledAnywhereTheNextStartFinishesTheInstall) {
    std::u16string error;
    ASSERT_TRUE(Install(&error));
    const TreeSnapshot installed = SnapshotSettledTree(Install());
    const int items = static_cast<int>(Stage().size());
    // Before the commit, and after each item is in place (the last one before the clean-up).
    for (int after = -1; after <= items; after += after == -1 ? 2 : 1) {
        SCOPED_TRACE(after);
        // Clears the previous round's installation and staging so that SetUp starts from an empty
        // directory.
        fs::remove_all(Install());
        fs::remove_all(root_.path() / "staging");
        SetUp();
        ASSERT_TRUE(InstallKilledAfter(after));
        const RecoveryReport report = RecoverInterruptedInstall(InstallDir());
        if (after < 0) {
            EXPECT_EQ(report.result, RecoveryReport::Result::kRolledBack);
            EXPECT_EQ(ToNativePath(report.line), "上次更新（pkg.zip）没有完成，原来的文件没有改动");
            EXPECT_EQ(FirstDifference(SnapshotSettledTree(Install()), old_), "");
        } else {
            EXPECT_EQ(report.result, RecoveryReport::Result::kFinished);
            EXPECT_EQ(ToNativePath(report.line),
                      "上次更新（pkg.zip）被中断，已用准备好的新文件完成安装");
            EXPECT_EQ(FirstDifference(SnapshotSettledTree(Install()), installed), "");
        }
    }
}

// The child is killed after the third item. Removing the staging directory leaves recovery without
// the remaining new files, so it must undo the three items instead.
TEST_F(InstallTransactionTest, NewFileLostAfterTheCrashPutsTheOldItemsBack) {
    ASSERT_TRUE(InstallKilledAfter(3));
    // The new files that were not in place yet are gone with the staging directory.
    fs::remove_all(root_.path() / "staging");
    const RecoveryReport report = RecoverInterruptedInstall(InstallDir());
    EXPECT_EQ(report.result, RecoveryReport::Result::kRolledBack);
    EXPECT_EQ(ToNativePath(report.line), "上次更新（pkg.zip）被中断，已恢复原来的文件");
    EXPECT_EQ(FirstDifference(SnapshotSettledTree(Install()), old_), "");
}

// first stays prepared and never commits, so the install is still held. Recovery reports busy, and
// a second Prepare is refused.
TEST_F(InstallTransactionTest, OneInstallAtATime) {
    CInstallTransaction first(InstallDir(), u"pkg.zip");
    std::u16string error;
    ASSERT_TRUE(first.Prepare(Stage(), &error));
    EXPECT_EQ(RecoverInterruptedInstall(InstallDir()).result, RecoveryReport::Result::kBusy);
    CInstallTransaction second(InstallDir(), u"pkg.zip");
    EXPECT_FALSE(second.Prepare(Stage(), &error));
    EXPECT_EQ(ToNativePath(error), "另一个程序正在安装更新");
}

TEST_F(InstallTransactionTest, ItemsThatCannotShareTheTreeAreRefusedBeforeAnythingMoves) {
    // The rows are: a file with an item below it, in both orders; a name leaving the directory
    // through ..; and a name inside the work area. Each must fail in Prepare.
    const std::vector<std::vector<InstallItem>> packages = {
        {{u"a", false, u"", 0}, {u"a/b", false, u"", 0}},
        {{u"a/b", false, u"", 0}, {u"a", false, u"", 0}},
        {{u"../out", false, u"", 0}},
        {{u".pellora-update/journal", false, u"", 0}},
    };
    for (const auto& items : packages) {
        CInstallTransaction transaction(InstallDir(), u"pkg.zip");
        std::u16string error;
        EXPECT_FALSE(transaction.Prepare(items, &error)) << ToNativePath(items[0].name);
    }
    EXPECT_EQ(FirstDifference(SnapshotSettledTree(Install()), old_), "");
}

// The round trip keeps names containing blanks, %, a newline and CJK characters, as well as the
// mode and the old kind of each step.
TEST(InstallJournalTest, RoundTripAndHostileJournals) {
    InstallJournal journal{u"pkg 1.01", InstallJournal::State::kCommitting, {}};
    journal.steps.push_back({{u"dir with blank", true, u"", 0750}, OldKind::kDirectory});
    journal.steps.push_back(
        {{u"dir with blank/a%b\nc中", false, u"/tmp/UpZip 1/x", 0}, OldKind::kOther});
    const std::string text = FormatJournal(journal);
    const std::optional<InstallJournal> read = ParseJournal(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->identity, journal.identity);
    EXPECT_EQ(read->state, journal.state);
    ASSERT_EQ(read->steps.size(), 2u);
    EXPECT_EQ(read->steps[1].item.name, journal.steps[1].item.name);
    EXPECT_EQ(read->steps[1].item.source, journal.steps[1].item.source);
    EXPECT_EQ(read->steps[0].item.mode, 0750u);
    EXPECT_EQ(read->steps[1].old, OldKind::kOther);

    const std::string head = "PelloraInstallJournal 1\nidentity x\nstate committing\n";
    const std::string hostile[] = {
        text.substr(0, text.size() - 4),  // cut before its end
        head + "file none 0 ../etc/passwd /s\nend\n",
        head + "file none 0 /etc/passwd /s\nend\n",
        head + "file none 0 a//b /s\nend\n",
        head + "file none 99 a /s\nend\n",
        head + "file none 0 a%2 /s\nend\n",
        head + "file gone 0 a /s\nend\n",
        head + "file none 0 a\nend\n",
        head + "file none 0 a relative/source\nend\n",
        head + "dir none 0 a /s\nend\n",
        head + "link none 0 a\nend\n",
        "PelloraInstallJournal 2\nidentity x\nstate committing\nend\n",
        "",
    };
    for (const std::string& bad : hostile) EXPECT_FALSE(ParseJournal(bad)) << bad;
}

}  // namespace
