/*
 * Tests the download job end to end against a local download server, then tests its progress and
 * naming helpers on their own. Each fixture test builds a DownloadInfo record that points into a
 * fresh temporary folder and starts it with StartDownload. The test then polls the record under
 * its lock until the download thread reports that it is no longer running, and checks the state,
 * the bytes, and what is left in the folder. The server's gate holds slow transfers half-way, so a
 * stop or delete lands mid-transfer. TearDown reopens the gate so a failing test cannot hold the
 * next one.
 */
#include "ui/download_job.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "tests/support/temp_dir.h"
#include "tests/ui/download_server.h"

namespace {

namespace fs = std::filesystem;

// Each char becomes one char16_t, so only ASCII paths come through unchanged.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A missing file reads as an empty string, which the content checks then reject.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Polls every 5 ms for up to 20 s and returns false on timeout, so ASSERT_TRUE stops the test
// instead of letting it hang.
bool WaitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool Ended(DownloadInfo& record) {
    // `running` is written by the download thread, so it is read under the record's own lock.
    std::lock_guard<std::mutex> guard(record.lock);
    return !record.running;
}

class DownloadJobTest : public testing::Test {
protected:
    // One server is shared by every test in the suite, so route hit counts keep growing across
    // tests.
    static void SetUpTestSuite() { server_ = new DownloadServer; }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void TearDown() override { server_->OpenGate(); }

    std::shared_ptr<DownloadInfo> Record(const std::string& path, const fs::path& target) {
        auto record = std::make_shared<DownloadInfo>();
        record->url = server_->WideUrl(path);
        record->path = Wide(target.string());
        record->key.assign(1, u'k');
        return record;
    }
    // What is in the folder besides the given file names.
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_.path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    static DownloadServer* server_;
    TempDir dir_;
};

DownloadServer* DownloadJobTest::server_ = nullptr;

TEST_F(DownloadJobTest, FinishedDownloadHoldsTheServedBytes) {
    const fs::path target = dir_.path() / "pack.zip";
    auto record = Record("/files/pack.zip?size=700001", target);
    ASSERT_TRUE(StartDownload(record));
    ASSERT_TRUE(WaitFor([&] { return Ended(*record); }));
    EXPECT_EQ(record->state, DownloadInfo::kFinished);
    EXPECT_EQ(Read(target), FileBytes(700001));
    EXPECT_EQ(record->totalBytes, 700001);
    EXPECT_EQ(record->receivedBytes, 700001);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{"pack.zip"});
}

TEST_F(DownloadJobTest, FailedDownloadLeavesNoFileAndKeepsAnExistingOne) {
    // A 404, an empty body, and a transfer stopped mid-way must all end kFailed. Each route is run
    // with and without a file already at the target.
    const std::string routes[] = {"/missing", "/empty", "/slow?size=400000"};
    for (const std::string& route : routes) {
        for (bool existing : {false, true}) {
            SCOPED_TRACE(route + (existing ? " over an existing file" : ""));
            const fs::path target = dir_.path() / "report.xlsx";
            // Each pass starts without the target, since the previous pass may have left one.
            fs::remove(target);
            if (existing) Write(target, "the marketer's own report");
            // The slow route fails by being stopped half-way.
            server_->CloseGate();
            auto record = Record(route, target);
            ASSERT_TRUE(StartDownload(record));
            // rfind with position 0 is a prefix test on the route.
            if (route.rfind("/slow", 0) == 0) {
                // Waiting for received bytes makes the stop arrive while the transfer runs. The
                // closed gate keeps it from finishing first.
                ASSERT_TRUE(WaitFor([&] { return record->receivedBytes > 0; }));
                StopDownload(*record);
            }
            ASSERT_TRUE(WaitFor([&] { return Ended(*record); }));
            // The gate opens only after the job ended, so the held server handler can finish.
            server_->OpenGate();
            EXPECT_EQ(record->state, DownloadInfo::kFailed);
            if (existing) {
                EXPECT_EQ(Read(target), "the marketer's own report");
                // Only the original name remains, so the failed run left no partial file and did
                // not overwrite the existing one.
                EXPECT_EQ(Leftovers(), std::vector<std::string>{"report.xlsx"});
            } else {
                EXPECT_TRUE(Leftovers().empty());
            }
        }
    }
}

TEST_F(DownloadJobTest, StopRightAfterTheStartHolds) {
    // However early the stop comes, even before the thread made its transfer, the run fails.
    for (int i = 0; i < 20; ++i) {
        auto record = Record("/files/early.bin?size=2000000", dir_.path() / "early.bin");
        ASSERT_TRUE(StartDownload(record));
        StopDownload(*record);
        ASSERT_TRUE(WaitFor([&] { return Ended(*record); }));
        EXPECT_EQ(record->state, DownloadInfo::kFailed) << "run " << i;
        EXPECT_TRUE(Leftovers().empty());
    }
}

TEST_F(DownloadJobTest, RestartAfterAStopFetchesTheWholeFileAgain) {
    const fs::path target = dir_.path() / "slow.bin";
    auto record = Record("/slow?size=600000", target);
    const int hitsBefore = server_->Hits("/slow");
    server_->CloseGate();
    ASSERT_TRUE(StartDownload(record));
    ASSERT_TRUE(WaitFor([&] { return record->receivedBytes > 0; }));
    // A record that is still running refuses a second start.
    EXPECT_FALSE(StartDownload(record)) << "a second run while the first one goes";
    StopDownload(*record);
    ASSERT_TRUE(WaitFor([&] { return Ended(*record); }));
    EXPECT_EQ(record->state, DownloadInfo::kFailed);
    EXPECT_FALSE(fs::exists(target));

    server_->OpenGate();
    ASSERT_TRUE(StartDownload(record));
    ASSERT_TRUE(WaitFor([&] { return Ended(*record); }));
    EXPECT_EQ(record->state, DownloadInfo::kFinished);
    EXPECT_EQ(Read(target), FileBytes(600000));
    // Exactly two requests show that the restart asked the server again rather than reusing the
    // stopped run.
    EXPECT_EQ(server_->Hits("/slow") - hitsBefore, 2);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{"slow.bin"});
}

TEST_F(DownloadJobTest, DeletingARunningDownloadStopsItAndFreesTheRecordAfterItsThread) {
    const fs::path target = dir_.path() / "running.bin";
    auto record = Record("/slow?size=600000", target);
    server_->CloseGate();
    ASSERT_TRUE(StartDownload(record));
    ASSERT_TRUE(WaitFor([&] { return record->receivedBytes > 0; }));
    std::weak_ptr<DownloadInfo> watch = record;
    DeleteDownloadFile(*record);
    record.reset();
    // The download thread keeps its own shared_ptr, so the record outlives the test's reference
    // until the thread ends.
    EXPECT_FALSE(watch.expired()) << "the thread still holds its record";
    ASSERT_TRUE(WaitFor([&] { return watch.expired(); }));
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(DownloadJobTest, DeletingAFinishedDownloadRemovesItsFile) {
    const fs::path target = dir_.path() / "done.bin";
    auto record = Record("/files/done.bin", target);
    ASSERT_TRUE(StartDownload(record));
    ASSERT_TRUE(WaitFor([&] { return Ended(*record); }));
    ASSERT_TRUE(fs::exists(target));
    DeleteDownloadFile(*record);
    EXPECT_TRUE(Leftovers().empty());
}

// One progress report and the speed expected after it.
struct ProgressStep {
    uint32_t now;
    double total, received;
    int64_t bytesPerSecond;
};

TEST(DownloadProgressTest, SpeedIsReestimatedAfterMoreThan500Ms) {
    DownloadInfo record;
    // 0xFFFFFF00 plus 256 is 2^32, so a step at +400 wraps to a tick of 144. The elapsed time must
    // still come out as 400 ms.
    record.speedTick = 0xFFFFFF00u;  // the tick wraps during the run
    // The expected speeds are twice the bytes received since the previous estimate. For example,
    // at +1002 the 400000 bytes received since +501 give 800000.
    const ProgressStep steps[] = {
        {0xFFFFFF00u + 400, 0, 0, 0},             // 400 ms: no estimate yet
        {0xFFFFFF00u + 501, 1e6, 1000, 2000},     // 501 ms after the start
        {0xFFFFFF00u + 1001, 1e6, 400000, 2000},  // exactly 500 ms later: still the old one
        {0xFFFFFF00u + 1002, 1e6, 401000, 800000},
        {0xFFFFFF00u + 1600, 1e6, 1000000, 1198000},
    };
    for (const ProgressStep& step : steps) {
        EXPECT_TRUE(RecordDownloadProgress(record, step.total, step.received, step.now));
        EXPECT_EQ(record.state, DownloadInfo::kReceiving);
        EXPECT_EQ(record.totalBytes, static_cast<int64_t>(step.total));
        EXPECT_EQ(record.receivedBytes, static_cast<int64_t>(step.received));
        // The unsigned subtraction undoes the wrap, so a failure names the elapsed milliseconds.
        EXPECT_EQ(record.bytesPerSecond, step.bytesPerSecond) << step.now - 0xFFFFFF00u;
    }
    StopDownload(record);
    // Once stopped, the record rejects further progress.
    EXPECT_FALSE(RecordDownloadProgress(record, 1e6, 1000000, 0));
}

TEST(DownloadProgressTest, PartialFileSitsBesideTheTargetUnderANameOfItsOwn) {
    const std::u16string first = PartialDownloadPath(u"/home/me/报表.xlsx");
    const std::u16string second = PartialDownloadPath(u"/home/me/报表.xlsx");
    // Two calls for the same target must give different partial names.
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind(u"/home/me/报表.xlsx.", 0), 0u);
    EXPECT_EQ(first.substr(first.size() - 5), u".part");
}

}  // namespace
