// The history with 100,000 rows against the sqlite3 command-line program on the same file in the
// same run: one row inserted (median, on a thread of its own, as the writer thread does it), a
// search by a word of the title and by an item id (count and first page, as the window asks),
// and the export of every row as CSV; goal at most 1.5 times the peer's time each. Then the
// history window opened over the 100,000 rows until it shows its first page; goal under 100 ms.
// Run by hand: QT_QPA_PLATFORM=offscreen build/bin/HistoryBench
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "dui/controls/paint_manager_ui.h"
#include "dui/resources/resource_manager.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "store/history_store.h"
#include "store/history_thread.h"
#include "tests/support/wait_until.h"
#include "ui/history_wnd.h"
#include "ui/promotion_text.h"

// Declared for posix_spawnp, so that sqlite3 gets this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 100000;
// Inserts timed one by one for the store, and as a single script for sqlite3.
constexpr int kInserts = 2000;
constexpr int kSearches = 7;
constexpr int kExports = 3;
constexpr int kOpens = 5;
// A figure passes when ours / sqlite3 ≤ 1.5; e.g. 3 ms against 2 ms passes exactly.
constexpr double kGoalRatio = 1.5;
// Judged against the worst of the window openings, not the median.
constexpr double kOpenGoalMs = 100;

// Title vocabulary; each title joins 5 to 10 draws from it, and the title search below uses one of
// these words.
const char* const kWords[] = {
    "纯棉", "短袖",   "T恤",      "男",         "夏季", "宽松", "上衣", "女装",   "连衣裙",
    "雪纺", "碎花",   "长裙",     "运动鞋",     "跑步", "透气", "网面", "保温杯", "不锈钢",
    "儿童", "学生",   "手机壳",   "苹果",       "硅胶", "防摔", "蓝牙", "耳机",   "无线",
    "降噪", "零食",   "大礼包",   "坚果",       "每日", "面膜", "补水", "保湿",   "口红",
    "哑光", "牛仔裤", "修身",     "小脚",       "秋冬", "加绒", "加厚", "羽绒服", "轻薄",
    "短款", "外套",   "2025新款", "官方旗舰店", "包邮",
};

// Fractional milliseconds of a steady_clock duration.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

HistoryRow RandomRow(std::mt19937& random, int64_t timeMs) {
    HistoryRow row;
    row.timeMs = timeMs;
    // Item ids fall in 520,000,000,000 to 520,999,999,999.
    row.itemId = 520000000000 + static_cast<int64_t>(random() % 1000000000);
    std::string title;
    for (int i = 5 + static_cast<int>(random() % 6); i > 0; --i)
        title += kWords[random() % std::size(kWords)];
    row.title = FromNativePath(title);
    const std::u16string id = FromNativePath(std::to_string(row.itemId));
    row.pictureUrl = u"https://img.alicdn.com/bao/uploaded/i1/" + id + u".jpg";
    row.pageUrl = u"https://item.taobao.com/item.htm?id=" + id;
    row.pid = u"mm_240917355_31850462_72095318";
    // random() % 30000 / 100.0 spans 0 to 299.99, so the price is 9.9 to 309.89, rounded through
    // float.
    row.price = static_cast<double>(static_cast<float>(9.9 + random() % 30000 / 100.0));
    // Commission rate 5 to 34.
    row.commissionRate = static_cast<double>(5 + random() % 30);
    // One row in twenty gets an outcome text and returns early, with no coupon, commission or
    // link.
    if (random() % 20 == 0) {
        row.outcome = u"该商品没有参加活动\n转链错误详情：item-not-exist";
        return row;
    }
    // Coupon 0, 5, 10 or 15.
    row.coupon = static_cast<int32_t>(random() % 4 * 5);
    // A commission exists only when the price covers the coupon: price 20, coupon 5 and rate 10
    // give 1.5.
    if (*row.price >= row.coupon)
        row.commission = (*row.price - row.coupon) * row.commissionRate / 100;
    char link[96];
    // Three 8-digit hex values; %% prints a literal % in the link.
    std::snprintf(link, sizeof link, "https://s.click.taobao.com/t?e=m%%3D2%%26s%%3D%08x%08x%08x",
                  static_cast<unsigned>(random()), static_cast<unsigned>(random()),
                  static_cast<unsigned>(random()));
    row.link = FromNativePath(link);
    return row;
}

// Runs sqlite3 on the file with the script on its standard input; what it printed.
std::string RunSqlite(const fs::path& db, const fs::path& script, const fs::path& output) {
    // The script becomes sqlite3's stdin and stdout goes to a truncated output file; the call
    // waits for the child and returns the file's text, or an empty string if the spawn failed,
    // which TimerSeconds reads as no timings.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, script.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string program = "sqlite3";
    const std::string file = db.string();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(file.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "sqlite3", &actions, nullptr, argv, environ) != 0) return {};
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(output);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// The "real" seconds of each statement the peer timed.
std::vector<double> TimerSeconds(const std::string& output) {
    // Matches sqlite3's .timer lines, such as "Run Time: real 0.012 user ...", capturing the real
    // seconds; static, so it is compiled once.
    static const std::regex timer(R"(Run Time: real ([0-9.]+))");
    std::vector<double> seconds;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), timer);
         it != std::sregex_iterator(); ++it) {
        seconds.push_back(std::stod((*it)[1]));
    }
    return seconds;
}

std::string Utf8(const std::u16string& text) { return WideToMultiByte(CodePage::Utf8, text); }

// A UTF-8 SQL literal with single quotes doubled: O'Neil becomes 'O''Neil'.
std::string Quoted(const std::u16string& text) {
    std::string quoted = "'";
    for (char c : Utf8(text)) {
        if (c == '\'') quoted += '\'';
        quoted += c;
    }
    return quoted + "'";
}

// What the store asks for a search of one word: the count and the first page.
std::string SearchSql(const std::u16string& word, bool isId) {
    // For a title search the item_id = NULL comparison never matches, so only the LIKE selects
    // rows.
    const std::string where = " WHERE time >= 0 AND (title LIKE " + Quoted(u"%" + word + u"%") +
                              " ESCAPE '\\' OR item_id = " + (isId ? Utf8(word) : "NULL") + ")";
    // Two statements per search, the count and the page, so .timer prints two lines for each; the
    // pairing in main relies on that.
    return "SELECT count(*) FROM history" + where +
           ";\nSELECT id, time, item_id, title, picture_url, price, coupon, commission_rate,"
           " commission, link, pid, page_url, outcome FROM history" +
           where + " ORDER BY time DESC, id DESC LIMIT 50 OFFSET 0;\n";
}

std::string InsertSql(const HistoryRow& row) {
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "%lld, %lld", static_cast<long long>(row.timeMs),
                  static_cast<long long>(row.itemId));
    // Empty optionals become NULL; present values print with six decimals.
    auto real = [](const std::optional<double>& value) {
        return value ? std::to_string(*value) : std::string("NULL");
    };
    return "INSERT INTO history(time, item_id, title, picture_url, price, coupon, commission_rate,"
           " commission, link, pid, page_url, outcome) VALUES(" +
           std::string(numbers) + ", " + Quoted(row.title) + ", " + Quoted(row.pictureUrl) + ", " +
           real(row.price) + ", " + std::to_string(row.coupon) + ", " +
           std::to_string(row.commissionRate) + ", " + real(row.commission) + ", " +
           Quoted(row.link) + ", " + Quoted(row.pid) + ", " + Quoted(row.pageUrl) + ", " +
           Quoted(row.outcome) + ");\n";
}

struct Figure {
    const char* name;
    double oursMs;
    double peerMs;
};

bool Report(const Figure& f) {
    const double ratio = f.oursMs / f.peerMs;
    std::printf("%-34s ours %9.3f ms   sqlite3 %9.3f ms   ratio %.2f (goal <= %.1f)\n", f.name,
                f.oursMs, f.peerMs, ratio, kGoalRatio);
    return ratio <= kGoalRatio;
}

// Blocks the calling thread until the history thread's callback delivers the first page of
// kPageSize rows.
HistoryPage Ask(CHistoryThread& history, const HistoryFilter& filter) {
    std::promise<HistoryPage> answer;
    std::future<HistoryPage> page = answer.get_future();
    history.Page(filter, 0, CHistoryWnd::kPageSize,
                 [&answer](HistoryPage p) { answer.set_value(std::move(p)); });
    return page.get();
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path dir =
        fs::temp_directory_path() / ("pellora-history-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path db = dir / "history.db";
    const std::u16string path = FromNativePath(db.string());
    // A fixed seed, so every run generates the same rows.
    std::mt19937 random(2025);

    // 100,000 rows over the last 300 days, oldest first, as a year of lookups leaves them.
    const int64_t now = UnixTimeMs();
    std::vector<HistoryRow> rows;
    {
        CHistoryStore store;
        if (store.Open(path) != StoreFault::None) return 1;
        for (int i = 0; i < kRows; ++i) {
            // Rows are 259,200 ms apart and end at now; the first is now − 100,000 × 259,200 ms =
            // now − 25,920,000,000 ms, which is 300 days.
            rows.push_back(RandomRow(random, now - (kRows - i) * 259200LL));
            // Written in batches of 1,000, and 100,000 leaves none over; the store closes at the
            // end of the block, before the file size is read.
            if (rows.size() == 1000) {
                if (store.Add(rows) != StoreFault::None) return 1;
                rows.clear();
            }
        }
    }
    std::printf("history.db with %d rows: %.1f MiB\n", kRows,
                static_cast<double>(fs::file_size(db)) / (1 << 20));
    bool met = true;

    // One row: the store's own insert on a thread of its own, each row its own transaction.
    std::vector<double> ours;
    double openMs = 0;
    std::thread([&] {
        CHistoryStore store;
        const auto start = Clock::now();
        // If opening fails, the thread returns with no insert timings.
        if (store.Open(path) != StoreFault::None) return;
        openMs = Ms(Clock::now() - start);
        for (int i = 0; i < kInserts; ++i) {
            const std::vector<HistoryRow> one{RandomRow(random, UnixTimeMs())};
            const auto begin = Clock::now();
            store.Add(one);
            ours.push_back(Ms(Clock::now() - begin));
        }
    }).join();
    std::string script = "PRAGMA synchronous=NORMAL;\n";
    const fs::path empty = dir / "empty.sql";
    WriteFile(empty, script);
    for (int i = 0; i < kInserts; ++i) script += InsertSql(RandomRow(random, UnixTimeMs()));
    const fs::path inserts = dir / "inserts.sql";
    WriteFile(inserts, script);
    std::vector<double> peer;
    // Three peer rounds; the median is compared.
    for (int round = 0; round < 3; ++round) {
        const double base = SecondsFor([&] { RunSqlite(db, empty, dir / "out.txt"); });
        const double all = SecondsFor([&] { RunSqlite(db, inserts, dir / "out.txt"); });
        peer.push_back((all - base) * 1000 / kInserts);
    }
    double mean = 0;
    for (double ms : ours) mean += ms;
    std::printf("opening the file with its check: %.1f ms (on the history's thread)\n", openMs);
    std::printf("one row: ours median %.3f ms, mean %.3f ms; sqlite3 mean of %d in one run\n",
                Median(ours), mean / ours.size(), kInserts);
    met &= Report({"insert one row", Median(ours), Median(peer)});

    // From here on through the history's thread, as the window asks it.
    CHistoryThread history(CHistoryThread::Options{path, 365, nullptr});
    // The UI thread's part of a row: queueing it.
    std::vector<double> queueing;
    // Counts the watcher's calls; each Add waits until the count moves, so every queueing is timed
    // with the writer idle and no backlog builds up.
    std::atomic<int> committed{0};
    history.Watch([&committed] { ++committed; });
    for (int i = 0; i < 200; ++i) {
        HistoryRow row = RandomRow(random, UnixTimeMs());
        const int before = committed.load();
        const auto begin = Clock::now();
        history.Add(std::move(row));
        queueing.push_back(Ms(Clock::now() - begin));
        while (committed.load() == before) std::this_thread::yield();
    }
    std::printf("queueing a row on the UI thread: median %.4f ms\n", Median(queueing));

    // Row 25 of the unfiltered first page supplies an item id that exists; at throws if the page
    // has fewer than 26 rows.
    const HistoryRow& middle = Ask(history, {}).rows.at(25);
    const std::u16string id = FromNativePath(std::to_string(middle.itemId));
    for (const auto& [name, word, isId] :
         {std::tuple{"search by a title word (短袖)", std::u16string(u"短袖"), false},
          std::tuple{"search by an item id", id, true}}) {
        std::vector<double> mine;
        int64_t found = 0;
        for (int i = 0; i < kSearches; ++i) {
            const auto begin = Clock::now();
            // total is the match count; the time covers the round trip through the history thread.
            found = Ask(history, {{word}, 0}).total;
            mine.push_back(Ms(Clock::now() - begin));
        }
        std::string searches = ".timer on\n";
        for (int i = 0; i < kSearches; ++i) searches += SearchSql(word, isId);
        const fs::path file = dir / "search.sql";
        WriteFile(file, searches);
        const std::vector<double> timed = TimerSeconds(RunSqlite(db, file, dir / "out.txt"));
        std::vector<double> theirs;
        // Sums each search's two timer lines into one figure in ms: 0.004 s + 0.006 s gives 10 ms.
        for (size_t i = 0; i + 1 < timed.size(); i += 2)
            theirs.push_back((timed[i] + timed[i + 1]) * 1000);
        std::printf("%s: %lld rows match\n", name, static_cast<long long>(found));
        met &= Report({name, Median(mine), Median(theirs)});
    }

    std::vector<double> mine, theirs;
    const std::string exportSql =
        ".timer on\n.once " + (dir / "peer.csv").string() +
        "\nSELECT datetime(time / 1000, 'unixepoch', 'localtime'), item_id, title,"
        " printf('%.2f', price), coupon, printf('%.2f', commission_rate),"
        " printf('%.2f', commission), link, pid, picture_url, page_url,"
        " CASE outcome WHEN '' THEN '成功' ELSE outcome END FROM history"
        " WHERE time >= 0 ORDER BY time DESC, id DESC;\n";
    const fs::path exportScript = dir / "export.sql";
    WriteFile(exportScript, exportSql);
    int64_t exported = 0;
    for (int i = 0; i < kExports; ++i) {
        std::promise<CHistoryThread::ExportResult> done;
        auto result = done.get_future();
        const auto begin = Clock::now();
        // ours.csv is overwritten each round; result.get() waits for the export's callback.
        history.Export({}, FromNativePath((dir / "ours.csv").string()),
                       [&done](CHistoryThread::ExportResult r) { done.set_value(r); });
        exported = result.get().rows;
        mine.push_back(Ms(Clock::now() - begin));
        const std::vector<double> timed =
            TimerSeconds(RunSqlite(db, exportScript, dir / "out.txt"));
        // The SELECT is the script's only timed statement, so its line is the last.
        if (!timed.empty()) theirs.push_back(timed.back() * 1000);
    }
    std::printf("export: %lld rows, ours %.1f MiB, sqlite3 %.1f MiB\n",
                static_cast<long long>(exported),
                static_cast<double>(fs::file_size(dir / "ours.csv")) / (1 << 20),
                static_cast<double>(fs::file_size(dir / "peer.csv")) / (1 << 20));
    met &= Report({"export every row as CSV", Median(mine), Median(theirs)});

    // The window, created hidden as the frame creates it, opened as its button does.
    CPaintManagerUI::SetInstance(argc, argv);
    LoadSkinResource(103);
    // A separate history thread for the window, on the same file.
    auto shared = std::make_shared<CHistoryThread>(CHistoryThread::Options{path, 365, nullptr});
    CHistoryWnd window(shared, PromotionTemplate(u""), HistoryActions());
    window.Create(nullptr, u"Pellora浏览器 - 浏览历史", 0, 0);
    std::vector<double> opens;
    for (int i = 0; i < kOpens; ++i) {
        const auto begin = Clock::now();
        window.ShowHistoryWindow();
        // An opening counts as done once the window has an answer and a full page of rows, which
        // the 100,000 rows make possible.
        WaitUntil([&window] {
            return window.Answered() &&
                   window.Rows().size() == static_cast<size_t>(CHistoryWnd::kPageSize);
        });
        opens.push_back(Ms(Clock::now() - begin));
        // Lets events settle before hiding, so that each opening starts from a hidden window.
        RunEventsFor(50);
        window.ShowWindow(false, false);
    }
    const double worst = *std::max_element(opens.begin(), opens.end());
    std::printf(
        "opening the history window with %d rows: first %.1f ms, median %.1f ms, "
        "worst %.1f ms (goal < %.0f ms)\n",
        kRows, opens[0], Median(opens), worst, kOpenGoalMs);
    met &= worst < kOpenGoalMs;

    fs::remove_all(dir);
    std::printf("%s\n", met ? "goals met" : "goals missed");
    std::fflush(nullptr);
    // Output was flushed just before, since _exit skips stdio flushing and the window's and
    // history threads' teardown.
    _exit(met ? 0 : 1);
}
