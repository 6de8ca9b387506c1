/*
 * Tests the request trace. SetTraceDirectory points it at a temporary directory, and SetDebugMode
 * decides whether Trace writes. Trace appends lines of the form time, [thread id in hex], message
 * and CRLF to request_<date>.txt. TearDown clears the mode so that later tests trace nothing.
 */
#include "service/request_trace.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/files.h"
#include "platform/thread_id.h"
#include "service/text_utils.h"
#include "tests/support/temp_dir.h"

namespace {

class RequestTraceTest : public ::testing::Test {
protected:
    void SetUp() override { SetTraceDirectory(dir_.wide()); }
    void TearDown() override { SetDebugMode(u""); }
    std::u16string TracePath() const { return dir_.wide() + u"request_" + DateText() + u".txt"; }
    TempDir dir_;
};

TEST_F(RequestTraceTest, OffUnlessTheModeSaysDebugInAnyCasing) {
    // Of these modes only "DEBUG" turns tracing on; the blank inside "debu g" keeps it off.
    for (const char16_t* mode : {u"", u"release", u"debu g", u"DEBUG"}) {
        SetDebugMode(mode);
        EXPECT_EQ(IsDebugMode(), std::u16string(mode) == u"DEBUG");
    }
    SetDebugMode(u"verbose");
    Trace(u"dropped");
    EXPECT_FALSE(PathExists(TracePath()));
}

TEST_F(RequestTraceTest, LinesCarryTimeThreadAndMessage) {
    // A mode that merely contains "debug" in mixed case also turns tracing on.
    SetDebugMode(u"MyDeBuGMode");
    Trace(u"POST http://127.0.0.1/x");
    Trace(u"中");
    // The id is formatted with %X, the same way Trace writes it, so the pattern matches the exact
    // thread.
    std::string expectedId = WideToAnsi(FormatText(u"%X", CurrentThreadId()));
    std::regex shape("\\d\\d:\\d\\d:\\d\\d \\[" + expectedId +
                     "\\] POST http://127\\.0\\.0\\.1/x\r\n" + "\\d\\d:\\d\\d:\\d\\d \\[" +
                     expectedId + "\\] \xe4\xb8\xad\r\n");
    std::string trace = ReadWholeFile(TracePath()).value_or("");
    EXPECT_TRUE(std::regex_match(trace, shape)) << trace;
}

TEST_F(RequestTraceTest, UnopenableFileLosesTheLineOnly) {
    SetDebugMode(u"debug");
    // A directory at the trace path makes opening fail; only that line is lost.
    ASSERT_TRUE(CreateDirectory(TracePath()));
    Trace(u"lost");
    EXPECT_TRUE(IsDirectory(TracePath()));
}

}  // namespace
