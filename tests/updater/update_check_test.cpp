#include "updater/update_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "tests/support/loopback_server.h"
#include "tests/support/stand_in_process.h"
#include "tests/updater/recording_view.h"

namespace {

// The exact tips the view should record, compared text for text.
const std::u16string kChecking = u"正在检测是否有更新版本...";
const std::u16string kNetworkError = u"网络错误，无法连接Pellora服务器，请稍候再试！";
const std::u16string kJsonError = u"网络错误，查询更新返回Json数据异常，请稍候再试！";
const std::u16string kUpToDate = u"当前版本已经是最新的了！";
const std::u16string kFound = u"发现新版本，请更新！";
const std::u16string kNoInfo = u"服务器返回数据未包含任何更新信息，请稍候再试！";

class UpdateCheckTest : public testing::Test {
protected:
    static void SetUpTestSuite() { standIn_ = std::make_unique<StandInProcess>(); }
    static void TearDownTestSuite() { standIn_.reset(); }
    void SetUp() override {
        standIn_->Reset();
        session_.serverHost = standIn_->HostText();
        session_.currentVersion = u"1.00";
    }

    CheckOutcome Check() { return CheckUpdate(session_, view_); }

    static std::unique_ptr<StandInProcess> standIn_;
    UpdateSession session_;
    RecordingView view_;
};

std::unique_ptr<StandInProcess> UpdateCheckTest::standIn_;

TEST_F(UpdateCheckTest, NewestVersionIsUpToDate) {
    session_.currentVersion = u"1.01";
    EXPECT_EQ(Check(), CheckOutcome::kNewest);
    EXPECT_EQ(view_.tips, (std::vector<std::u16string>{kChecking, kUpToDate}));
    // When the version is newest, the up-to-date tip is also written to the log.
    EXPECT_EQ(view_.log, std::vector<std::u16string>{kUpToDate});
    EXPECT_EQ(session_.downloadUrl, u"");
}

TEST_F(UpdateCheckTest, OlderVersionFindsThePackageAndShowsTheNotes) {
    EXPECT_EQ(Check(), CheckOutcome::kUpdate);
    EXPECT_EQ(session_.downloadUrl,
              u"http://" + standIn_->HostText() + u"/pellora-explorer/packages/pellora-update.zip");
    ASSERT_EQ(view_.log.size(), 1u);
    // Two lines of notes, then the empty line that the extra line end makes.
    EXPECT_EQ(view_.log[0], u"1. 修复了优惠券按钮的显示问题\r\n2. 下载管理器支持断点续传\r\n");
    EXPECT_EQ(view_.LastTip(), kFound);
    EXPECT_EQ(view_.buttonText, u"立即更新");
}

struct AnswerRow {
    const char* rule;  // test-control form for the check's path
    CheckOutcome result;
    std::u16string tip;
};

constexpr CheckOutcome kUpdate = CheckOutcome::kUpdate;
constexpr CheckOutcome kNewest = CheckOutcome::kNewest;
constexpr CheckOutcome kFailed = CheckOutcome::kFailed;

TEST_F(UpdateCheckTest, EveryAnswerEndsInItsRowOfTheTable) {
    // The status must be an integer in range: a string, 201.0 or a value above 32 bits is a JSON
    // error, as is a missing status. For 201, text must be a string but may be empty, and downurl
    // must be a non-empty string, or the tip reports no information. 304 fails with only the
    // checking tip shown. 200 is newest even when a downurl is given, and extra fields are
    // ignored. Redirects to huge or deep answers fail as JSON errors, a short chain of hops is
    // followed, and a redirect back to the check's own path is a network error.
    const AnswerRow rows[] = {
        {"body=<html>proxy error</html>&content_type=text/html&status=502", kFailed, kJsonError},
        {"body=[201]", kFailed, kJsonError},
        {"body={\"status\":\"201\",\"text\":\"a\",\"downurl\":\"b\"}", kFailed, kJsonError},
        {"body={\"status\":201.0,\"text\":\"a\",\"downurl\":\"b\"}", kFailed, kJsonError},
        {"body={\"status\":4294967497}", kFailed, kJsonError},
        {"body={\"text\":\"a\"}", kFailed, kJsonError},
        {"body=", kFailed, kJsonError},
        {"body={\"status\":201,\"text\":\"notes\"}", kFailed, kNoInfo},
        {"body={\"status\":201,\"text\":7,\"downurl\":\"http://x/p.zip\"}", kFailed, kNoInfo},
        {"body={\"status\":201,\"downurl\":\"http://x/p.zip\"}", kFailed, kNoInfo},
        {"body={\"status\":201,\"text\":\"notes\",\"downurl\":\"\"}", kFailed, kNoInfo},
        {"body={\"status\":304}", kFailed, kChecking},
        {"body={\"status\":200,\"downurl\":\"http://x/p.zip\"}", kNewest, kUpToDate},
        {"body={\"status\":201,\"text\":\"\",\"downurl\":\"http://x/p.zip\",\"extra\":[1]}",
         kUpdate, kFound},
        {"redirect=/pellora-explorer/huge", kFailed, kJsonError},
        {"redirect=/pellora-explorer/deep", kFailed, kJsonError},
        {"redirect=/pellora-explorer/hop/2", kUpdate, kFound},
        {"redirect=/pellora-explorer", kFailed, kNetworkError},
        // An update to the version installed, or to an older one, is no update.
        {"body={\"status\":201,\"text\":\"a\",\"downurl\":\"http://x/p.zip\",\"version\":\"1.00\"}",
         kNewest, kUpToDate},
        {"body={\"status\":201,\"text\":\"a\",\"downurl\":\"http://x/"
         "p.zip\",\"version\":\"0.99.9\"}",
         kNewest, kUpToDate},
        {"body={\"status\":201,\"text\":\"a\",\"downurl\":\"http://x/"
         "p.zip\",\"version\":\"1.00.1\"}",
         kUpdate, kFound},
    };
    for (const AnswerRow& row : rows) {
        SCOPED_TRACE(row.rule);
        standIn_->Reset();
        ASSERT_TRUE(standIn_->Misbehave(std::string("path=/pellora-explorer&") + row.rule));
        // A copy of the fixture's session, so every row starts from the same host and version and
        // leaves no URL behind.
        UpdateSession session = session_;
        RecordingView view;
        EXPECT_EQ(CheckUpdate(session, view), row.result);
        EXPECT_EQ(view.LastTip(), row.tip);
        // A download URL is set exactly when the outcome is an update.
        EXPECT_EQ(session.downloadUrl.empty(), row.result != kUpdate);
        if (row.result == kFailed) {
            // A failed check shows its reason only as a tip, never in the log.
            EXPECT_TRUE(view.log.empty());
        }
    }
}

TEST_F(UpdateCheckTest, VersionThatBreaksTheUrlFailsWithoutTraffic) {
    for (const char16_t* version : {u"1\"0", u"1'0", u"1<0", u"1>0", u"1;0"}) {
        standIn_->Reset();
        session_.currentVersion = version;
        EXPECT_EQ(Check(), kFailed);
        EXPECT_EQ(view_.LastTip(), kNetworkError);
        EXPECT_EQ(standIn_->Requests(), "[]");
    }
}

TEST_F(UpdateCheckTest, ServerThatIsDownIsANetworkError) {
    // Nothing listens on port 1 of the loopback address, so the connection is refused.
    session_.serverHost = u"127.0.0.1:1";
    EXPECT_EQ(Check(), kFailed);
    EXPECT_EQ(view_.LastTip(), kNetworkError);
}

TEST_F(UpdateCheckTest, ServerThatDripsItsAnswerIsCutOffAtTheDeadline) {
    ASSERT_TRUE(standIn_->Misbehave("path=/pellora-explorer&redirect=/pellora-explorer/drip"));
    // checkTimeout bounds the whole answer, not just each read.
    session_.checkTimeout = std::chrono::milliseconds(1500);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Check(), kFailed);
    // The whole answer would take a minute.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // The answer cut off at the deadline is incomplete, so it fails as JSON rather than as a
    // network error.
    EXPECT_EQ(view_.LastTip(), kJsonError);
}

TEST(UpdateCheckUrlTest, VersionGoesUnchangedAndTicksFollow) {
    std::string target;
    std::mutex mutex;
    // Runs an in-process server; its handler runs on the server's thread, so `target` is guarded
    // by the mutex.
    LoopbackServer server([&](httplib::Server& s, LoopbackServer&) {
        s.Get("/pellora-explorer", [&](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex);
            target = req.target;
            res.set_content("{\"status\":200}", "application/json");
        });
    });
    UpdateSession session;
    session.serverHost = server.HostText();
    RecordingView view;
    CheckUpdate(session, view);
    std::lock_guard<std::mutex> lock(mutex);
    // An empty version is sent as it is, "v=", followed by the tick parameter "t=".
    EXPECT_EQ(target.rfind("/pellora-explorer?v=&t=", 0), 0u) << target;
    // "/pellora-explorer?v=&t=" is 23 characters long, so position 22 is its last '='. A digit
    // found from there on can only be the tick value.
    EXPECT_NE(target.find_first_of("0123456789", 22), std::string::npos);
}

}  // namespace
