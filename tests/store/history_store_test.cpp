/*
 * Tests the history store on a file in a fresh temporary folder. The cases cover the schema a new
 * file gets, upgrading a file at user version 1, leaving a newer one alone, reading rows back in
 * pages newest first, searching, removing rows, the cache of conversion answers, and moving a
 * damaged file aside. The store is driven through its own methods, while plain SQLite inspects the
 * file to see what is really on disk. The fixture's helpers turn a page or a lookup into item ids,
 * so cases compare as lists.
 */
#include "store/history_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "tests/store/history_files.h"
#include "tests/support/temp_dir.h"

namespace {

// The schema as version 1 made it, written by hand: what a browser of that version left.
constexpr char kVersionOne[] =
    "CREATE TABLE history(id INTEGER PRIMARY KEY, time INTEGER NOT NULL,"
    " item_id INTEGER NOT NULL, title TEXT NOT NULL, picture_url TEXT NOT NULL, price REAL,"
    " coupon INTEGER NOT NULL, commission_rate REAL NOT NULL, commission REAL,"
    " link TEXT NOT NULL, page_url TEXT NOT NULL);"
    "CREATE INDEX history_time ON history(time);"
    "INSERT INTO history(time, item_id, title, picture_url, price, coupon, commission_rate,"
    " commission, link, page_url) VALUES(1700000000000, 520000000001, '纯棉短袖T恤男',"
    " 'https://img.example.com/1.jpg', 59.9, 10, 20.5, 10.23, 'https://s.click.example.com/1',"
    " 'https://item.taobao.com/item.htm?id=520000000001');"
    "PRAGMA user_version=1;";

class HistoryStoreTest : public testing::Test {
protected:
    // The SQLite helpers take the narrow path and the store takes the wide one; both name the same
    // file.
    std::string Path() const { return (dir_.path() / "history.db").string(); }
    std::u16string WidePath() const { return FromNativePath(Path()); }

    // A fault is recorded but not fatal, and an empty page comes back, so the caller's own checks
    // still run.
    HistoryPage PageOf(const HistoryFilter& filter, int64_t offset = 0, int limit = 50) {
        HistoryPage page;
        EXPECT_EQ(store_.Page(filter, offset, limit, page), StoreFault::None);
        return page;
    }
    std::vector<int64_t> ItemIds(const HistoryFilter& filter) {
        std::vector<int64_t> ids;
        for (const HistoryRow& row : PageOf(filter).rows) ids.push_back(row.itemId);
        return ids;
    }

    // Builds a successful answer whose link ends in the item id, so item 1's link ends in '/1'.
    static CachedConversion Answer(int64_t itemId, const std::u16string& pid, int64_t timeMs) {
        CachedConversion answer;
        answer.itemId = itemId;
        answer.pid = pid;
        answer.timeMs = timeMs;
        answer.message = u"转链成功";
        answer.link = u"https://s.click.example.com/" + FromNativePath(std::to_string(itemId));
        answer.coupon = 10;
        answer.rate = 20.5;
        return answer;
    }
    // Ids are sorted because the order of found answers is not what these tests check.
    std::vector<int64_t> FoundIds(const std::u16string& pid, const std::vector<int64_t>& ids,
                                  int64_t sinceMs) {
        std::vector<CachedConversion> found;
        EXPECT_EQ(store_.FindConversions(pid, ids, sinceMs, found), StoreFault::None);
        std::vector<int64_t> foundIds;
        for (const CachedConversion& answer : found) foundIds.push_back(answer.itemId);
        std::sort(foundIds.begin(), foundIds.end());
        return foundIds;
    }

    TempDir dir_;
    CHistoryStore store_;
};

TEST_F(HistoryStoreTest, ANewFileGetsTheCurrentSchemaAndAJournal) {
    ASSERT_EQ(store_.Open(WidePath()), StoreFault::None);
    // A new file is at user version 3 and uses a write-ahead log, and the history table has these
    // thirteen columns in this order.
    EXPECT_EQ(QueryText(Path(), "PRAGMA user_version"), "3");
    EXPECT_EQ(QueryText(Path(), "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(QueryText(Path(), "SELECT group_concat(name) FROM pragma_table_info('history')"),
              "id,time,item_id,title,picture_url,price,coupon,commission_rate,commission,link,"
              "page_url,pid,outcome");
}

TEST_F(HistoryStoreTest, AFileOfVersionOneIsUpgradedAndKeepsItsRows) {
    // The version-one file is written with plain SQLite before the store ever sees it.
    ASSERT_TRUE(ExecSql(Path(), kVersionOne));
    ASSERT_EQ(store_.Open(WidePath()), StoreFault::None);
    EXPECT_EQ(QueryText(Path(), "PRAGMA user_version"), "3");
    const HistoryPage page = PageOf({});
    ASSERT_EQ(page.rows.size(), 1u);
    EXPECT_EQ(page.rows[0].title, u"纯棉短袖T恤男");
    EXPECT_EQ(page.rows[0].link, u"https://s.click.example.com/1");
    // Columns added by later versions read back empty for rows of the old file.
    EXPECT_EQ(page.rows[0].pid, u"");
    EXPECT_EQ(page.rows[0].outcome, u"");
    // The upgraded file takes what version 2 adds, and is found by item id.
    HistoryRow failed = SampleRow(520000000009, u"无推广商品", 1700000001000);
    failed.link.clear();
    failed.outcome = u"该商品没有参加活动";
    ASSERT_EQ(store_.Add({failed}), StoreFault::None);
    // Searching by item id also reaches a row added after the upgrade.
    EXPECT_EQ(ItemIds({{u"520000000009"}, 0}), std::vector<int64_t>{520000000009});
    EXPECT_EQ(PageOf({}).rows[0].outcome, u"该商品没有参加活动");
    // And what version 3 adds.
    ASSERT_EQ(store_.KeepConversions({Answer(7, u"mm_1_2_3", 1000)}), StoreFault::None);
    EXPECT_EQ(FoundIds(u"mm_1_2_3", {7}, 0), std::vector<int64_t>{7});
}

TEST_F(HistoryStoreTest, AFileOfANewerVersionIsLeftAsItIs) {
    ASSERT_TRUE(ExecSql(Path(), "CREATE TABLE later(x); PRAGMA user_version=4;"));
    // A file of a newer version is refused with Newer, and no history table is created in it.
    EXPECT_EQ(store_.Open(WidePath()), StoreFault::Newer);
    // The store is closed before the file is read back from outside.
    store_.Close();
    EXPECT_EQ(QueryText(Path(), "PRAGMA user_version"), "4");
    EXPECT_EQ(QueryText(Path(), "SELECT count(*) FROM sqlite_master WHERE name = 'history'"), "0");
}

TEST_F(HistoryStoreTest, RowsComeBackWholeAndNewestFirstPageByPage) {
    ASSERT_EQ(store_.Open(WidePath()), StoreFault::None);
    HistoryRow unknownPrice = SampleRow(3, u"价格未知", 3000);
    unknownPrice.price.reset();
    unknownPrice.commission.reset();
    unknownPrice.outcome = u"转链失败，无法连接API服务器";
    // Of two rows with the same time, the one added later comes first.
    ASSERT_EQ(store_.Add({SampleRow(1, u"第一", 1000), SampleRow(2, u"第二", 3000)}),
              StoreFault::None);
    ASSERT_EQ(store_.Add({unknownPrice}), StoreFault::None);

    // A page of two from offset 0 holds items 3 and 2, while total still counts all three rows.
    const HistoryPage first = PageOf({}, 0, 2);
    EXPECT_EQ(first.total, 3);
    ASSERT_EQ(first.rows.size(), 2u);
    const HistoryRow& got = first.rows[0];
    EXPECT_GT(got.id, 0);
    EXPECT_EQ(got.timeMs, 3000);
    EXPECT_EQ(got.itemId, 3);
    EXPECT_EQ(got.title, unknownPrice.title);
    EXPECT_EQ(got.pictureUrl, unknownPrice.pictureUrl);
    // A missing price and commission come back as empty optionals, not as zero.
    EXPECT_FALSE(got.price.has_value());
    EXPECT_EQ(got.coupon, 10);
    EXPECT_DOUBLE_EQ(got.commissionRate, 20.5);
    EXPECT_FALSE(got.commission.has_value());
    EXPECT_EQ(got.link, unknownPrice.link);
    EXPECT_EQ(got.pid, u"mm_1_2_3");
    EXPECT_EQ(got.pageUrl, unknownPrice.pageUrl);
    EXPECT_EQ(got.outcome, unknownPrice.outcome);
    EXPECT_EQ(first.rows[1].itemId, 2);
    ASSERT_TRUE(first.rows[1].price.has_value());
    EXPECT_DOUBLE_EQ(*first.rows[1].price, 59.9);

    // Offset 2 leaves only the oldest row, item 1.
    const HistoryPage second = PageOf({}, 2, 2);
    EXPECT_EQ(second.total, 3);
    ASSERT_EQ(second.rows.size(), 1u);
    EXPECT_EQ(second.rows[0].itemId, 1);
}

TEST_F(HistoryStoreTest, SearchFindsWordsOfTheTitleItemIdsAndTimes) {
    ASSERT_EQ(store_.Open(WidePath()), StoreFault::None);
    ASSERT_EQ(store_.Add({SampleRow(520000000001, u"纯棉短袖T恤男夏季宽松上衣", 1000),
                          SampleRow(520000000002, u"进口全脂纯牛奶250ml*24盒", 2000),
                          SampleRow(520000000003, u"女装短袖连衣裙 100%桑蚕丝", 3000),
                          SampleRow(520000000004, u"316不锈钢保温杯_大容量", 4000)}),
              StoreFault::None);
    // Every word must occur in the title, Latin letters match in any case, an item id matches only
    // whole, and '%' and '_' are plain characters. The time bound includes rows at exactly that
    // time, as item 2 at 2000 shows.
    struct Case {
        const char* name;
        HistoryFilter filter;
        std::vector<int64_t> ids;  // newest first
    } cases[] = {
        {"one Chinese word", {{u"短袖"}, 0}, {520000000003, 520000000001}},
        {"every word must be there", {{u"短袖", u"男"}, 0}, {520000000001}},
        {"a single character", {{u"奶"}, 0}, {520000000002}},
        {"Latin letters in any case", {{u"t恤"}, 0}, {520000000001}},
        {"the item id", {{u"520000000002"}, 0}, {520000000002}},
        {"part of an id is no id", {{u"52000000000"}, 0}, {}},
        {"digits of the title", {{u"250"}, 0}, {520000000002}},
        {"a percent sign is a character", {{u"0%"}, 0}, {520000000003}},
        {"so is an underscore", {{u"_"}, 0}, {520000000004}},
        {"no match", {{u"手机壳"}, 0}, {}},
        {"from a time on", {{}, 2000}, {520000000004, 520000000003, 520000000002}},
        {"words and time", {{u"短袖"}, 2000}, {520000000003}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ItemIds(c.filter), c.ids);
        // The total counts every match, not just the rows on the page.
        EXPECT_EQ(PageOf(c.filter).total, static_cast<int64_t>(c.ids.size()));
    }
}

TEST_F(HistoryStoreTest, RemovingTakesOneRowOrEveryOlderOne) {
    ASSERT_EQ(store_.Open(WidePath()), StoreFault::None);
    ASSERT_EQ(store_.Add({SampleRow(1, u"一", 1000), SampleRow(2, u"二", 2000),
                          SampleRow(3, u"三", 3000), SampleRow(4, u"四", 4000)}),
              StoreFault::None);
    // Rows come newest first as 4, 3, 2, 1, so index 1 is item 3, which is then removed by its row
    // id.
    const int64_t third = PageOf({}).rows[1].id;
    ASSERT_EQ(store_.Remove(third), StoreFault::None);
    EXPECT_EQ(ItemIds({}), (std::vector<int64_t>{4, 2, 1}));
    // Only rows strictly older than the time go: item 1 at 1000 is removed, and item 2 at 2000
    // stays.
    ASSERT_EQ(store_.RemoveOlderThan(2000), StoreFault::None);
    EXPECT_EQ(ItemIds({}), (std::vector<int64_t>{4, 2}));
}

TEST_F(HistoryStoreTest, ConversionsAreFoundByItemSlotAndTimeAndTheNewestReplacesTheOlder) {
    ASSERT_EQ(store_.Open(WidePath()), StoreFault::None);
    CachedConversion refused = Answer(3, u"mm_1_2_3", 1000);
    refused.code = 1;
    refused.message = u"该商品没有参加活动";
    refused.detail = u"转链错误详情：商品不存在：item-not-exist";
    refused.link.clear();
    refused.coupon = 0;
    refused.rate = 0;
    // Answers are kept per item and slot, so item 1 holds one answer for each of two slots.
    ASSERT_EQ(store_.KeepConversions({Answer(1, u"mm_1_2_3", 1000), Answer(2, u"mm_1_2_3", 2000),
                                      refused, Answer(1, u"mm_9_9_9", 3000)}),
              StoreFault::None);

    // Item 4 was never kept, so it is left out. With since set to 2000, only item 2, kept at 2000,
    // is new enough.
    EXPECT_EQ(FoundIds(u"mm_1_2_3", {1, 2, 3, 4}, 0), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(FoundIds(u"mm_1_2_3", {1, 2, 3}, 2000), std::vector<int64_t>{2});
    EXPECT_EQ(FoundIds(u"mm_9_9_9", {1, 2, 3}, 0), std::vector<int64_t>{1});
    // An empty list of ids finds nothing.
    EXPECT_EQ(FoundIds(u"mm_1_2_3", {}, 0), std::vector<int64_t>{});

    std::vector<CachedConversion> found;
    ASSERT_EQ(store_.FindConversions(u"mm_1_2_3", {3}, 0, found), StoreFault::None);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].pid, u"mm_1_2_3");
    EXPECT_EQ(found[0].timeMs, 1000);
    EXPECT_EQ(found[0].code, 1);
    EXPECT_EQ(found[0].message, refused.message);
    EXPECT_EQ(found[0].detail, refused.detail);
    // A refused answer is kept too, with its code, message and detail, and with an empty link.
    EXPECT_EQ(found[0].link, u"");

    // A newer answer for the same item and slot takes the place of the older one.
    CachedConversion newer = Answer(1, u"mm_1_2_3", 5000);
    newer.coupon = 30;
    ASSERT_EQ(store_.KeepConversions({newer}), StoreFault::None);
    ASSERT_EQ(store_.FindConversions(u"mm_1_2_3", {1}, 4000, found), StoreFault::None);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].coupon, 30);
    EXPECT_DOUBLE_EQ(found[0].rate, 20.5);
    EXPECT_EQ(found[0].link, u"https://s.click.example.com/1");
    // The table still holds four answers: the newer one replaced the older row rather than adding
    // a new one.
    EXPECT_EQ(QueryText(Path(), "SELECT count(*) FROM conversions"), "4");

    // Before this call the times are 2000, 1000, 3000 and 5000; those below 3000 go, leaving 3000
    // and 5000.
    ASSERT_EQ(store_.RemoveConversionsOlderThan(3000), StoreFault::None);
    EXPECT_EQ(QueryText(Path(),
                        "SELECT group_concat(time, ' ') FROM (SELECT time FROM conversions"
                        " ORDER BY time)"),
              "3000 5000");
    // The history's rows are not the answers' business.
    EXPECT_EQ(PageOf({}).total, 0);
}

TEST_F(HistoryStoreTest, ADamagedFileIsMovedAsideWithItsJournal) {
    ASSERT_TRUE(ExecSql(Path(), "CREATE TABLE t(x)"));
    // A database written under the '-wal' name only serves to make a file of that name exist.
    ASSERT_TRUE(ExecSql(Path() + "-wal", "CREATE TABLE w(x)"));
    const std::u16string moved = CHistoryStore::MoveAside(WidePath(), u"20250612-140322");
    // The moved file takes the path plus '.damaged-' and the given stamp, and its journal moves
    // with it under the same new name.
    EXPECT_EQ(moved, WidePath() + u".damaged-20250612-140322");
    EXPECT_TRUE(std::filesystem::exists(ToNativePath(moved)));
    EXPECT_TRUE(std::filesystem::exists(ToNativePath(moved) + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(Path()));
    // A second damaged file in the same second gets a name of its own.
    ASSERT_TRUE(ExecSql(Path(), "CREATE TABLE t(x)"));
    EXPECT_EQ(CHistoryStore::MoveAside(WidePath(), u"20250612-140322"),
              WidePath() + u".damaged-20250612-140322-2");
}

}  // namespace
