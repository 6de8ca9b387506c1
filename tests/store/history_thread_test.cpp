/*
 * Tests the history thread, which takes requests for the store and answers them through callbacks.
 * Adds are fire and forget. Pages, cached answers and exports are awaited through promises with a
 * 20 s limit, so a lost callback fails the test rather than hanging it. The cases cover request
 * order, trimming old rows and answers at start, a damaged file, a folder that cannot be written,
 * a full disk, and exports. Log lines from the history are collected under a lock and checked to
 * hold exactly one line in each failure case.
 */
#include "store/history_thread.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <random>

#include "platform/clock.h"
#include "platform/codepage.h"
#include "store/history_store.h"
#include "tests/store/history_files.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One day in milliseconds, 86,400,000; the LL keeps the multiplication in 64 bits.
constexpr int64_t kDayMs = 24LL * 60 * 60 * 1000;

// Reads a whole file as raw bytes, so a moved-aside file can be compared with what was written.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder the program may not write, or a small disk: a file system of its own mounted over
// the folder, since root writes through every permission. Without the right to mount, a folder
// without write permission stands in for the first; `mounted` says whether it worked.
class Mount {
public:
    // With a type, a new file system of that type is mounted on the folder. Without one, the
    // folder is bind-mounted onto itself and then remounted with the flags, because a bind mount
    // takes a flag such as read-only only on remount.
    Mount(const fs::path& folder, const char* type, unsigned long flags, const char* options)
        : folder_(folder) {
        if (type) {
            mounted_ = mount(type, folder.c_str(), type, flags, options) == 0;
        } else {
            mounted_ =
                mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | flags, nullptr) == 0;
        }
    }
    ~Mount() {
        // A lazy detach lets the unmount succeed even if a file under the folder is still open.
        if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    fs::path folder_;
    bool mounted_ = false;
};

class HistoryThreadTest : public testing::Test {
protected:
    fs::path File() const { return dir_.path() / "history.db"; }

    // The log callback may be called away from the test's thread, so lines are stored under the
    // lock; days defaults to a year.
    CHistoryThread::Options Options(const fs::path& file, int days = 365) {
        return {FromNativePath(file.string()), days, [this](const std::u16string& line) {
                    std::lock_guard<std::mutex> guard(lock_);
                    logs_.push_back(line);
                }};
    }
    CHistoryThread::Options Options() { return Options(File()); }

    // The promise sits in a shared pointer so the callback lambda stays copyable. After 20 s
    // without an answer, an empty page is returned.
    static HistoryPage Ask(CHistoryThread& history, const HistoryFilter& filter = {}) {
        auto answer = std::make_shared<std::promise<HistoryPage>>();
        std::future<HistoryPage> page = answer->get_future();
        history.Page(filter, 0, 50, [answer](HistoryPage p) { answer->set_value(std::move(p)); });
        if (page.wait_for(20s) != std::future_status::ready) {
            ADD_FAILURE() << "no answer";
            return {};
        }
        return page.get();
    }
    std::vector<std::u16string> Logs() {
        std::lock_guard<std::mutex> guard(lock_);
        return logs_;
    }
    // The history works: a row added now is there for the next question.
    static void ExpectWorking(CHistoryThread& history, int64_t rowsBefore) {
        // The row uses the current time so that no day limit can trim it.
        history.Add(SampleRow(77, u"新的一行", UnixTimeMs()));
        const HistoryPage page = Ask(history);
        EXPECT_TRUE(page.available);
        EXPECT_EQ(page.total, rowsBefore + 1);
    }

    TempDir dir_;
    std::mutex lock_;
    std::vector<std::u16string> logs_;
};

TEST_F(HistoryThreadTest, EveryQuestionSeesTheRowsAddedBeforeIt) {
    CHistoryThread history(Options());
    std::atomic<int> changes{0};
    history.Watch([&changes] { ++changes; });
    // All 300 adds are sent without waiting, and the page asked for next must already count every
    // one of them, newest first.
    for (int i = 1; i <= 300; ++i) history.Add(SampleRow(i, u"商品", 1000 + i));
    const HistoryPage page = Ask(history);
    EXPECT_TRUE(page.available);
    EXPECT_EQ(page.total, 300);
    ASSERT_FALSE(page.rows.empty());
    EXPECT_EQ(page.rows[0].itemId, 300);
    // Rows that came while the thread was busy share a transaction and a notice.
    EXPECT_GE(changes.load(), 1);
    EXPECT_LE(changes.load(), 300);
    EXPECT_TRUE(Logs().empty());
}

TEST_F(HistoryThreadTest, RowsPastTheirDaysGoWhenItStarts) {
    {
        CHistoryStore store;
        // The store is opened directly, and it is closed at the end of the block before the thread
        // opens the file.
        ASSERT_EQ(store.Open(FromNativePath(File().string())), StoreFault::None);
        const int64_t now = UnixTimeMs();
        ASSERT_EQ(store.Add({SampleRow(1, u"四十天前", now - 40 * kDayMs),
                             SampleRow(2, u"十天前", now - 10 * kDayMs),
                             SampleRow(3, u"刚才", now - 1000)}),
                  StoreFault::None);
    }
    // With 30 days kept, the row 40 days old goes at start, while the rows 10 days old and a
    // second old stay.
    CHistoryThread history(Options(File(), 30));
    const HistoryPage page = Ask(history);
    ASSERT_EQ(page.rows.size(), 2u);
    EXPECT_EQ(page.rows[0].itemId, 3);
    EXPECT_EQ(page.rows[1].itemId, 2);
    EXPECT_TRUE(Logs().empty());
}

TEST_F(HistoryThreadTest, AnswersKeptBeforeAQuestionAreFoundAndOldOnesGoWhenItStarts) {
    const int64_t now = UnixTimeMs();
    auto answer = [](int64_t itemId, int64_t timeMs) {
        CachedConversion a;
        a.itemId = itemId;
        a.pid = u"mm_1_2_3";
        a.timeMs = timeMs;
        a.link = u"https://s.click.example.com/x";
        return a;
    };
    auto find = [](CHistoryThread& history, std::vector<int64_t> ids, int64_t sinceMs) {
        auto promise = std::make_shared<std::promise<std::vector<int64_t>>>();
        std::future<std::vector<int64_t>> found = promise->get_future();
        history.FindConversions(u"mm_1_2_3", std::move(ids), sinceMs,
                                [promise](std::vector<CachedConversion> answers) {
                                    std::vector<int64_t> itemIds;
                                    for (const CachedConversion& a : answers)
                                        itemIds.push_back(a.itemId);
                                    std::sort(itemIds.begin(), itemIds.end());
                                    promise->set_value(itemIds);
                                });
        EXPECT_EQ(found.wait_for(20s), std::future_status::ready);
        return found.get();
    };
    {
        CHistoryThread history(Options());
        // Answer n is kept n minutes before now, so answer 50 is 50 minutes old; with the default
        // lifetime, all three ids asked for are found.
        for (int64_t id = 1; id <= 50; ++id) history.KeepConversion(answer(id, now - id * 60000));
        EXPECT_EQ(find(history, {1, 2, 50, 51}, 0), (std::vector<int64_t>{1, 2, 50}));
    }
    CHistoryThread::Options options = Options();
    // A lifetime of 10.5 minutes at start keeps answers 1 to 10 and drops 11 and 50, which are
    // older.
    options.conversionLifetimeMs = 10 * 60000 + 30000;
    CHistoryThread history(options);
    EXPECT_EQ(find(history, {1, 10, 11, 50}, 0), (std::vector<int64_t>{1, 10}));
    // Cached answers add no history rows.
    EXPECT_EQ(Ask(history).total, 0);
    EXPECT_TRUE(Logs().empty());
}

TEST_F(HistoryThreadTest, ADamagedFileIsMovedAsideAndANewOneMade) {
    // A sound file with enough rows that a cut loses pages of the table.
    std::string sound;
    {
        CHistoryThread history(Options());
        for (int i = 0; i < 2000; ++i) history.Add(SampleRow(i, u"完好的一行", 1000 + i));
        // The history is closed before its bytes are read, so the copy comes from a file nothing
        // has open.
        history.Close();
        sound = ReadBytes(File());
    }
    // A fixed seed makes the noise the same on every run.
    std::mt19937 random(7);
    std::string noise(8192, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"random bytes", noise},
        {"cut in half", sound.substr(0, sound.size() / 2)},
        {"header cut short", sound.substr(0, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.path() / "history.db";
        std::ofstream(file, std::ios::binary) << c.bytes;
        // No history is running between cases, so the log is cleared without taking the lock.
        logs_.clear();
        {
            CHistoryThread history(Options(file));
            const HistoryPage page = Ask(history);
            EXPECT_TRUE(page.available);
            EXPECT_EQ(page.total, 0);
            ExpectWorking(history, 0);
        }
        std::vector<fs::path> aside;
        // Exactly one file may carry the damaged prefix, and it must hold the bytes written before
        // the start.
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            if (entry.path().filename().string().rfind("history.db.damaged-", 0) == 0)
                aside.push_back(entry.path());
        }
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadBytes(aside[0]), c.bytes);
        const std::vector<std::u16string> logs = Logs();
        ASSERT_EQ(logs.size(), 1u);
        // The single log line says the file is damaged and names the moved file.
        EXPECT_NE(logs[0].find(u"已损坏"), std::u16string::npos);
        EXPECT_NE(logs[0].find(FromNativePath(aside[0].filename().string())), std::u16string::npos);
        // The new file made in its place is sound.
        EXPECT_EQ(QueryText(file.string(), "PRAGMA integrity_check"), "ok");
    }
}

TEST_F(HistoryThreadTest, AFolderThatMayNotBeWrittenTurnsTheHistoryOff) {
    const fs::path folder = dir_.path() / "data";
    fs::create_directory(folder);
    Mount readOnly(folder, nullptr, MS_RDONLY, nullptr);
    // When the mount fails, a folder without write permission is used instead, and root skips the
    // test because that cannot stop it.
    if (!readOnly.mounted()) {
        if (geteuid() == 0) GTEST_SKIP() << "root without the right to mount";
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    }
    CHistoryThread history(Options(folder / "history.db"));
    // Three adds against an unwritable folder still give only one log line, and no page is
    // available, with or without a search.
    for (int i = 0; i < 3; ++i) history.Add(SampleRow(i, u"记不下", UnixTimeMs()));
    EXPECT_FALSE(Ask(history).available);
    EXPECT_FALSE(Ask(history, {{u"记不下"}, 0}).available);
    const std::vector<std::u16string> logs = Logs();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find(u"本次运行不记录浏览历史"), std::u16string::npos);
    // The file is never created.
    EXPECT_FALSE(fs::exists(folder / "history.db"));
}

TEST_F(HistoryThreadTest, AFullDiskTurnsTheHistoryOff) {
    const fs::path folder = dir_.path() / "small";
    fs::create_directory(folder);
    // A 256 KiB tmpfs fills quickly with rows of 1000-unit titles.
    Mount small(folder, "tmpfs", 0, "size=256k");
    if (!small.mounted()) GTEST_SKIP() << "no right to mount a small file system";
    CHistoryThread history(Options(folder / "history.db"));
    const std::u16string title(1000, u'满');
    int64_t before = 0;
    // Ten rows are added per round until the history is no longer available, for at most 200
    // rounds. before keeps the last total seen while it still worked, so a value above zero shows
    // that some rows fit.
    for (int round = 0; round < 200 && Ask(history).available; ++round) {
        before = Ask(history).total;
        for (int i = 0; i < 10; ++i) history.Add(SampleRow(i, title, UnixTimeMs()));
    }
    EXPECT_FALSE(Ask(history).available);
    EXPECT_GT(before, 0);
    // Once off, the history stays off: a later add changes nothing and no second log line appears.
    history.Add(SampleRow(1, u"之后", UnixTimeMs()));
    EXPECT_FALSE(Ask(history).available);
    const std::vector<std::u16string> logs = Logs();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find(u"磁盘已满"), std::u16string::npos);
}

TEST_F(HistoryThreadTest, AnExportReplacesItsFileOnlyWhenItIsComplete) {
    CHistoryThread history(Options());
    history.Add(SampleRow(520000000001, u"纯棉短袖T恤男", 1700000000000));
    history.Add(SampleRow(520000000002, u"纯牛奶", 1700000001000));
    auto exportTo = [&history](const fs::path& target, const HistoryFilter& filter) {
        auto answer = std::make_shared<std::promise<CHistoryThread::ExportResult>>();
        auto result = answer->get_future();
        history.Export(filter, FromNativePath(target.string()),
                       [answer](CHistoryThread::ExportResult r) { answer->set_value(r); });
        EXPECT_EQ(result.wait_for(20s), std::future_status::ready);
        return result.get();
    };

    const fs::path target = dir_.path() / "导出.csv";
    // The target already holds 'old', which the finished export must replace.
    std::ofstream(target) << "old";
    // Filtering on the word keeps only the first row, so one row is written and the other title is
    // absent.
    const auto written = exportTo(target, {{u"短袖"}, 0});
    EXPECT_TRUE(written.ok);
    EXPECT_EQ(written.rows, 1);
    const std::string csv = ReadBytes(target);
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBF时间,商品ID,", 0), 0u);
    EXPECT_NE(csv.find(",520000000001,纯棉短袖T恤男,59.90,10,20.50,10.23,"), std::string::npos);
    EXPECT_EQ(csv.find("纯牛奶"), std::string::npos);

    const fs::path nowhere = dir_.path() / "missing" / "导出.csv";
    // A folder that does not exist makes the export fail with a message, and no '.part' file is
    // left beside the target.
    const auto failed = exportTo(nowhere, {});
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(failed.error.find(u"无法写入"), std::u16string::npos);
    EXPECT_FALSE(fs::exists(nowhere.string() + ".part"));
}

}  // namespace
