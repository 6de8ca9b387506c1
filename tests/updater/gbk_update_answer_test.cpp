// The update answer holding Chinese characters whose GBK form ends in a backslash byte,
// read under a GBK locale.
#include <gtest/gtest.h>

#include <mutex>

#include "platform/codepage.h"
#include "tests/support/gbk_locale.h"
#include "tests/support/loopback_server.h"
#include "tests/updater/recording_view.h"
#include "updater/update_check.h"

namespace {

TEST(GbkUpdateAnswerTest, NotesAndPackageUrlComeThroughUnchanged) {
    ASSERT_EQ(AnsiCodePageName(), "GBK");
    std::mutex mutex;
    std::string answer;
    LoopbackServer server([&](httplib::Server& s, LoopbackServer&) {
        s.Get("/pellora-explorer", [&](const httplib::Request&, httplib::Response& res) {
            // The lock keeps the server thread from reading answer while the loop below rewrites
            // it.
            std::lock_guard<std::mutex> lock(mutex);
            res.set_content(answer, "application/json");
        });
    });
    // Each character is tried on its own, and SCOPED_TRACE names its UTF-8 text in any failure.
    for (char16_t character : std::u16string_view(kBackslashTrailCharacters)) {
        std::string utf8 = WideToMultiByte(CodePage::Utf8, std::u16string(1, character));
        SCOPED_TRACE(utf8);
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The character sits in both the notes and the package URL, sent as UTF-8, so both
            // fields must come through unchanged under the GBK locale.
            answer = R"({"status":201,"text":"1. )" + utf8 + R"(","downurl":"http://x/)" + utf8 +
                     R"(.zip"})";
        }
        UpdateSession session;
        session.serverHost = server.HostText();
        session.currentVersion = u"1.00";
        RecordingView view;
        EXPECT_EQ(CheckUpdate(session, view), CheckOutcome::kUpdate);
        EXPECT_EQ(session.downloadUrl, u"http://x/" + std::u16string(1, character) + u".zip");
        // The notes reach the view as a single log line ending in CRLF.
        EXPECT_EQ(view.log,
                  std::vector<std::u16string>{u"1. " + std::u16string(1, character) + u"\r\n"});
    }
}

}  // namespace
