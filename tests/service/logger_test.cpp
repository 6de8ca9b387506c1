/*
 * Tests CLogger through the global g_pLogger and LogLine. Each fixture installs a logger writing
 * under a temporary directory, then deletes it and resets the pointer to null. Lines go to
 * output_<date>.txt, each prefixed by a time and two blanks and ended by CRLF.
 */
#include "service/logger.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "service/text_utils.h"
#include "tests/support/temp_dir.h"

namespace {

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override { g_pLogger = new CLogger(dir_.wide() + u"log"); }
    void TearDown() override {
        delete g_pLogger;
        g_pLogger = nullptr;
    }
    // A missing file reads as "<missing>", so a failed match shows why in the message.
    std::string TodaysLog() {
        return ReadWholeFile(dir_.wide() + u"log/output_" + DateText() + u".txt")
            .value_or("<missing>");
    }
    TempDir dir_;
};

// A slash is appended only when the path lacks one.
TEST_F(LoggerTest, DirectoryGetsItsSlash) {
    EXPECT_EQ(g_pLogger->directory(), dir_.wide() + u"log/");
    CLogger withSlash(u"/x/");
    EXPECT_EQ(withSlash.directory(), u"/x/");
}

TEST_F(LoggerTest, LinesCarryTimeTwoBlanksAndCrLf) {
    // This message already ends in CRLF and still gets its own CRLF, which is why the pattern
    // expects three in a row.
    LogLine(u"======我是一条华丽的分割线=======\r\n\r\n");
    LogLine(u"1.00");
    std::string log = TodaysLog();
    std::regex shape(
        "\\d\\d:\\d\\d:\\d\\d  "
        "======\xe6\x88\x91\xe6\x98\xaf\xe4\xb8\x80\xe6\x9d\xa1\xe5\x8d\x8e\xe4\xb8\xbd"
        "\xe7\x9a\x84\xe5\x88\x86\xe5\x89\xb2\xe7\xba\xbf=======\r\n\r\n\r\n"
        "\\d\\d:\\d\\d:\\d\\d  1\\.00\r\n");
    EXPECT_TRUE(std::regex_match(log, shape)) << log;
}

TEST_F(LoggerTest, ConcurrentWritersNeverInterleaveWithinALine) {
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                LogLine(std::u16string(100, static_cast<char16_t>(u'a' + t)));
        });
    }
    for (auto& w : writers) w.join();
    std::string log = TodaysLog();
    std::regex line("\\d\\d:\\d\\d:\\d\\d  (a{100}|b{100}|c{100}|d{100})\r\n");
    std::size_t count = 0;
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) ++count;
    // Four threads writing 200 lines each give 800 lines. Each line is 8 time characters, 2
    // blanks, 100 one-byte letters and CRLF, so the size check also rules out any stray bytes
    // between lines.
    EXPECT_EQ(count, 800u);
    EXPECT_EQ(log.size(), 800u * (8 + 2 + 100 + 2));
}

TEST_F(LoggerTest, UnopenableFileDropsTheLineQuietly) {
    // A directory with the log file's name makes opening fail. LogLine must return without error
    // and leave the directory in place.
    ASSERT_TRUE(CreateDirectoryTree(dir_.wide() + u"log/output_" + DateText() + u".txt"));
    LogLine(u"lost");
    EXPECT_TRUE(IsDirectory(dir_.wide() + u"log/output_" + DateText() + u".txt"));
}

TEST(LoggerWithoutLogTest, LogLineBeforeStartUpDoesNothing) {
    // No logger is installed here, so LogLine must return without writing anywhere.
    ASSERT_EQ(g_pLogger, nullptr);
    LogLine(u"nowhere");
}

}  // namespace
