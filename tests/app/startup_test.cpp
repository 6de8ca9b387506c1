/*
 * Tests the browser's start-up by launching the real program in a temporary home and checking what
 * it prints and leaves on disk, plus unit tests of start-up helpers: old-log pruning, the data
 * directory path, numeric settings and configuration loading. BrowserStartTest gives each test an
 * empty home. Start runs the program with only HOME and LANG=C, and DataDir and TodaysLog find
 * what it wrote. Tests that start twice in one home depend on that order, because the second start
 * sees the first start's files.
 */
#include "app/startup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "app/app_state.h"
#include "app/config.h"
#include "platform/codepage.h"
#include "platform/install_journal.h"
#include "tests/app/browser_process.h"
#include "tests/support/stand_in_process.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Run as root, the tests' browser starts without the renderers' sandbox and says so once.
constexpr char kNoSandboxLine[] = "(\\d\\d:\\d\\d:\\d\\d  网页渲染进程的沙箱无法启用[^\r]*\r\n)?";

class BrowserStartTest : public ::testing::Test {
protected:
    // Both arguments default to empty and are forwarded unchanged, with an empty third argument
    // and std::nullopt; since XDG_CONFIG_HOME is not set, the data directory follows from the
    // temporary HOME.
    ProcessResult Start(const std::function<bool(const std::string&)>& ready = {},
                        const fs::path& program = {}) {
        return StartBrowser({"HOME=" + home_.path().string(), "LANG=C"}, ready, {}, std::nullopt,
                            program);
    }
    // The data folder expected under $HOME/.config when HOME is the test's home and no
    // XDG_CONFIG_HOME is given.
    fs::path DataDir() const { return home_.path() / ".config" / "PelloraExplorer"; }
    // Returns the only entry of the log directory, or an empty path when there are zero or
    // several, so asserting on it also checks that the starts wrote a single file;
    // directory_iterator throws if the directory is missing.
    fs::path TodaysLog() const {
        std::vector<fs::path> logs;
        for (const auto& e : fs::directory_iterator(DataDir() / "log")) logs.push_back(e.path());
        return logs.size() == 1 ? logs[0] : fs::path();
    }
    TempDir home_;
};

// A first start in an empty home must create the data directory and a version-only config, and
// leave one dated log holding exactly one start block.
TEST_F(BrowserStartTest, FreshHomeGetsDataDirectoryConfigAndLog) {
    ProcessResult run = Start();
    ASSERT_TRUE(WasReady(run));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("CommandLine\xef\xbc\x9a"), std::string::npos);
    EXPECT_NE(run.output.find("ExitProcess\n"), std::string::npos);
    // The program creates temp on start, but not cached.
    EXPECT_TRUE(fs::is_directory(DataDir() / "temp"));
    EXPECT_FALSE(fs::exists(DataDir() / "cached"));
    EXPECT_EQ(ReadFile(DataDir() / "config.cfg"), "[Version]\r\nver=1.00\r\n");
    fs::path log = TodaysLog();
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(
        std::regex_match(log.filename().string(), std::regex(R"(output_\d{4}-\d\d-\d\d\.txt)")));
    // A banner line of '=' runs, two empty CRLF lines, then the version line; regex_match demands
    // that the whole log is this one block.
    std::regex oneStart(
        "\\d\\d:\\d\\d:\\d\\d  =+[^\r]*=+\r\n\r\n\r\n\\d\\d:\\d\\d:\\d\\d  1\\.00\r\n" +
        std::string(kNoSandboxLine));
    EXPECT_TRUE(std::regex_match(ReadFile(log), oneStart));
    // This checks only for an entry named exactly request_.
    EXPECT_FALSE(fs::exists(DataDir() / "log" / "request_"));
}

// A foreign section is appended to config.cfg between the two starts; the second start must append
// a second block to the same log and keep that section after the version section.
TEST_F(BrowserStartTest, SecondStartAppendsAndKeepsOtherSettings) {
    const ProcessResult first = Start();
    ASSERT_TRUE(WasReady(first));
    ASSERT_EQ(first.exitCode, 0);
    {
        // Binary append mode, so the CRLF endings reach the file as written.
        std::ofstream cfg(DataDir() / "config.cfg", std::ios::app | std::ios::binary);
        cfg << "[Brisvanel]\r\nusername=u\r\n";
    }
    const ProcessResult second = Start();
    ASSERT_TRUE(WasReady(second));
    ASSERT_EQ(second.exitCode, 0);
    std::string log = ReadFile(TodaysLog());
    // The {2} makes the whole log exactly two start blocks, so a log that was rewritten or cut
    // short fails.
    std::regex twoStarts(
        "(\\d\\d:\\d\\d:\\d\\d  =+[^\r]*=+\r\n\r\n\r\n\\d\\d:\\d\\d:\\d\\d  1\\.00\r\n" +
        std::string(kNoSandboxLine) + "){2}");
    EXPECT_TRUE(std::regex_match(log, twoStarts)) << log;
    EXPECT_EQ(ReadFile(DataDir() / "config.cfg"),
              "[Version]\r\nver=1.00\r\n[Brisvanel]\r\nusername=u\r\n");
}

TEST_F(BrowserStartTest, DebugModeWritesOnlyTheProgramLogAndTheRequestTrace) {
    fs::create_directories(DataDir());
    // Written with plain LF endings, which the program must still read as debug mode.
    std::ofstream(DataDir() / "config.cfg") << "[Debug]\nmode=DEBUG\n";
    const ProcessResult run = Start();
    ASSERT_TRUE(WasReady(run));
    ASSERT_EQ(run.exitCode, 0);
    for (const auto& e : fs::directory_iterator(DataDir() / "log")) {
        const std::string name = e.path().filename().string();
        // rfind with position 0 can only match at index 0, so this is a prefix test.
        EXPECT_TRUE(name.rfind("output_", 0) == 0 || name.rfind("request_", 0) == 0) << name;
    }
}

// The browser as a marketer starts it, against the stand-in service: the window opens, the
// first tab loads the home page, the session is queried, and the program ends with code 0.
TEST_F(BrowserStartTest, OpensTheHomePageFromTheStandInAndEndsCleanly) {
    StandInProcess standIn;
    const std::string host = "127.0.0.1:" + std::to_string(standIn.port());
    const std::string home = "http://" + host + "/";
    fs::create_directories(DataDir());
    std::ofstream(DataDir() / "config.cfg")
        << "[Service]\r\nsession=" << host << "\r\napi=" << host << "/v1\r\napi_fallback=" << host
        << "/v2\r\nhome=" << home << "\r\n[Update]\r\nautocheck=0\r\n";
    // Until the home page has been served and the session queried.
    ProcessResult run = Start([&standIn](const std::string&) {
        // Polled with the output so far; it ignores the output and waits only on what the local
        // server has received.
        const std::string requests = standIn.Requests();
        return requests.find("/tb-session/query") != std::string::npos &&
               requests.find("\"GET\"") != std::string::npos;
    });
    ASSERT_TRUE(WasReady(run)) << standIn.Requests();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("CreateControl ClientUI\n"), std::string::npos);
    // "新页面 key：<tick>_<random>_<length of the home URL>_0  url:<home>"
    std::smatch key;
    ASSERT_TRUE(
        std::regex_search(run.output, key,
                          std::regex("\xe6\x96\xb0\xe9\xa1\xb5\xe9\x9d\xa2 "
                                     "key\xef\xbc\x9a-?\\d+_\\d+_(\\d+)_(\\d+)  url:(\\S+)\n")))
        << run.output;
    EXPECT_EQ(key[1], std::to_string(home.size()));
    EXPECT_EQ(key[2], "0");
    EXPECT_EQ(key[3], home);
    EXPECT_NE(run.output.find("ExitProcess\n"), std::string::npos);
}

// A copy of the built program in its own folder finds a journal in the committing state with one
// step that replaces notes.txt by a prepared file; the start must complete that step and remove
// the update folder.
TEST_F(BrowserStartTest, InstallThatTheUpdaterLeftHalfDoneIsFinishedBeforeAnythingElse) {
    // An installation of its own, in which the updater ended after writing its journal.
    TempDir install;
    fs::copy_file(fs::path(PELLORA_BIN_DIR) / "PelloraExplorer",
                  install.path() / "PelloraExplorer");
    std::ofstream(install.path() / "notes.txt") << "old";
    fs::create_directories(install.path() / ".pellora-update");
    std::ofstream(install.path() / ".pellora-update/0.new") << "new";
    // The committing state is the case in which the checks below expect the prepared file to be
    // used rather than the old one kept.
    InstallJournal journal{u"pellora-update.zip 1.01", InstallJournal::State::kCommitting, {}};
    journal.steps.push_back(
        {{u"notes.txt", false, FromNativePath((install.path() / ".pellora-update/0.new").string()),
          0},
         OldKind::kOther});
    std::ofstream(install.path() / ".pellora-update/journal") << FormatJournal(journal);

    // No readiness predicate, and WasReady is not asserted: only the exit code, the files and the
    // reported line are checked.
    ProcessResult run = Start({}, install.path() / "PelloraExplorer");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadFile(install.path() / "notes.txt"), "new");
    EXPECT_FALSE(fs::exists(install.path() / ".pellora-update"));
    // The same text must appear on the output and in the log.
    const std::string line =
        "上次更新（pellora-update.zip 1.01）被中断，已用准备好的新文件完成安装";
    EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
    // The program started again from the mended installation, which wrote the line to its log.
    EXPECT_NE(ReadFile(TodaysLog()).find(line), std::string::npos);
}

// Each file's times are set daysOld days back, then the pruning runs; only output_ and request_
// files ending in .txt that are older than 30 days go, while 29 days, age 0, other names and a
// .log file stay at any age.
TEST(OldLogsTest, LogsAndTracesUnchangedForMoreThan30DaysGo) {
    TempDir logs;
    const auto now = std::chrono::system_clock::now();
    struct Row {
        const char* name;
        int daysOld;
        bool stays;
    };
    const Row rows[] = {
        {"output_2024-01-01.txt", 31, false},
        {"request_2024-01-01.txt", 40, false},
        {"output_2024-02-20.txt", 29, true},
        {"request_today.txt", 0, true},
        {"notes.txt", 400, true},
        {"output_old.log", 400, true},
    };
    for (const Row& row : rows) {
        const fs::path path = logs.path() / row.name;
        std::ofstream(path) << "x";
        // Counts whole days in hours from the same now: 31 days is 744 hours back.
        const time_t when =
            std::chrono::system_clock::to_time_t(now - std::chrono::hours(24 * row.daysOld));
        // Access and modification time get the same second; flags 0 makes utimensat follow
        // symlinks.
        const timespec times[2] = {{when, 0}, {when, 0}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
    // The directory is passed with a trailing slash, and the same now the ages were measured from,
    // so the 30-day edge cannot move during the test.
    RemoveOldLogs(FromNativePath(logs.path().string() + "/"), now);
    for (const Row& row : rows)
        EXPECT_EQ(fs::exists(logs.path() / row.name), row.stays) << row.name;
}

// XDG_CONFIG_HOME names a regular file, so nothing can be made under it; the program must still
// become ready and exit with 0.
TEST(BrowserStartFailureTest, UnusableDataDirectoryStillEndsCleanly) {
    TempDir home;
    // The configuration folder is a file, so nothing can be created below it.
    std::ofstream(home.path() / "blocker") << "x";
    ProcessResult run = StartBrowser(
        {"HOME=" + home.path().string(), "XDG_CONFIG_HOME=" + (home.path() / "blocker").string()});
    ASSERT_TRUE(WasReady(run));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("ExitProcess"), std::string::npos);
}

TEST(BrowserStartFailureTest, UnwritableLogFileStillEndsCleanly) {
    TempDir home;
    fs::path logDir = home.path() / ".config" / "PelloraExplorer" / "log";
    fs::create_directories(logDir);
    // A directory where today's log file would go cannot be opened as a file.
    for (int d = -1; d <= 1; ++d) {
        // 86400 seconds is one day, and d runs -1, 0 and 1.
        time_t t = time(nullptr) + d * 86400;
        tm parts{};
        localtime_r(&t, &parts);
        char name[64];
        std::strftime(name, sizeof name, "output_%Y-%m-%d.txt", &parts);
        fs::create_directories(logDir / name);
    }
    ProcessResult run = StartBrowser({"HOME=" + home.path().string()});
    ASSERT_TRUE(WasReady(run));
    EXPECT_EQ(run.exitCode, 0);
    // The configuration is still written although no log could be opened.
    EXPECT_TRUE(fs::exists(home.path() / ".config" / "PelloraExplorer" / "config.cfg"));
}

// A trailing slash on the base is not doubled and a missing one is added; an empty base puts the
// folder right under the root.
TEST(DataDirectoryTest, ExactlyOneSlashBeforeTheProgramFolder) {
    EXPECT_EQ(DataDirectoryFor(u"/home/u/.config/"), u"/home/u/.config/PelloraExplorer/");
    EXPECT_EQ(DataDirectoryFor(u"/home/u/.config"), u"/home/u/.config/PelloraExplorer/");
    EXPECT_EQ(DataDirectoryFor(u""), u"/PelloraExplorer/");
}

// Only digits with a value of at least 1 count, and leading zeros are read, so 007 is 7; an empty
// string, 0, a sign, trailing text, a leading space, a decimal point or a value too large for int
// all give 365.
TEST(HistoryDaysTest, OnlyAWholeNumberOfDaysFromOneOnCounts) {
    const struct {
        const char16_t* configured;
        int days;
    } rows[] = {
        {u"30", 30},  {u"1", 1},      {u"007", 7},   {u"", 365},    {u"0", 365},
        {u"-5", 365}, {u"30天", 365}, {u" 30", 365}, {u"3.5", 365}, {u"99999999999", 365},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(HistoryDays(row.configured), row.days)
            << WideToMultiByte(CodePage::Utf8, row.configured);
        // The list's minutes take the same rule, with their own default.
        EXPECT_EQ(ListCacheMinutes(row.configured), row.days == 365 ? 30 : row.days)
            << WideToMultiByte(CodePage::Utf8, row.configured);
    }
}

TEST(LoadConfigurationTest, ReadsThePromotionTemplateTheHistorysDaysAndTheListSettings) {
    TempDir dir;
    // LoadConfiguration reads config.cfg from this global, and the expected history path is built
    // from it.
    g_strDataDir = dir.wide();
    // A template of many lines is longer than the usual 511 units of a value.
    const std::string lines(600, 'x');
    // Each \\n is a backslash and an n in the file and comes back unchanged: 9 + 600 + 8 = 617
    // units, more than 511.
    std::ofstream(dir.path() / "config.cfg", std::ios::binary)
        << "[Promote]\r\ntemplate={title}\\n"
        << lines << "\\n{link}\r\n[History]\r\ndays=30\r\n";
    const BrowserSettings settings = LoadConfiguration();
    EXPECT_EQ(settings.promotionTemplate,
              u"{title}\\n" + std::u16string(lines.begin(), lines.end()) + u"\\n{link}");
    EXPECT_EQ(settings.historyPath, dir.wide() + u"history.db");
    EXPECT_EQ(settings.historyDays, 30);
    // The list badges are on, their answers good for 30 minutes, until config.cfg says else.
    EXPECT_TRUE(settings.listBadges);
    EXPECT_EQ(settings.listCacheMinutes, 30);
    EXPECT_EQ(settings.configPath, g_strConfigPath);
    // The second call reads the appended [List] section, so the settings are read from the file
    // afresh on each load.
    std::ofstream(dir.path() / "config.cfg", std::ios::binary | std::ios::app)
        << "[List]\r\nbadges=0\r\ncache_minutes=5\r\n";
    const BrowserSettings changed = LoadConfiguration();
    EXPECT_FALSE(changed.listBadges);
    EXPECT_EQ(changed.listCacheMinutes, 5);
}

}  // namespace
