/*
 * Checks the pure text helpers behind download rows: splitting an address or path into name and
 * folder, the size, percent and speed texts, the links for each state, and the row key. Most
 * tables run every case through both the refresh form (RefreshDownloadRow, DownloadSpeedText) and
 * the new-row form (NewDownloadRow). The two forms write speed differently: the refresh switches
 * from KB/S to MB/S, while a new row always shows lowercase kb/s. No window or network is
 * involved.
 */
#include "ui/download_texts.h"

#include <gtest/gtest.h>

#include <optional>

#include "ui/download_info.h"

namespace {

// One address or path with the name and folder expected from it.
struct NameCase {
    std::u16string text, name, folder;
};

TEST(DownloadTextsTest, FileNameAndFolderFollowTheLastSlash) {
    const NameCase cases[] = {
        {u"http://127.0.0.1:8080/files/pack.zip", u"pack.zip", u"http://127.0.0.1:8080/files"},
        {u"https://img.example.com/a/b/商品图.rar", u"商品图.rar", u"https://img.example.com/a/b"},
        // The query stays part of the name, as the address gives it.
        {u"http://h/get?file=a/b.pdf", u"b.pdf", u"http://h/get?file=a"},
        {u"http://h/dl?id=7", u"dl?id=7", u"http://h"},
        {u"http://h/", u"", u"http://h"},
        {u"/home/me/下载/报表.xlsx", u"报表.xlsx", u"/home/me/下载"},
        {u"/report.xlsx", u"report.xlsx", u""},
        {u"report.xlsx", u"report.xlsx", u""},
        // A backslash is an ordinary character in a file name here.
        {u"/tmp/a\\b.txt", u"a\\b.txt", u"/tmp"},
        {u"", u"", u""},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(DownloadFileName(c.text), c.name);
        EXPECT_EQ(DownloadFolder(c.text), c.folder);
    }
}

// A byte rate with its expected refreshed text and new-row text.
struct SpeedCase {
    int64_t bytesPerSecond;
    std::u16string refreshed, newRow;
};

TEST(DownloadTextsTest, SpeedShowsKilobytesUpTo1024ThenMegabytes) {
    // Traced: 1023 B/s truncates to 0 KB. 1025*1024-1 = 1049599 B/s is 1024 whole KB, so it stays
    // in KB. 1025*1024 = 1049600 is 1025 KB, past 1024, so it becomes 1049600/1048576 ≈ 1.001,
    // shown as "1.00 MB/S". The new row keeps "1025 kb/s".
    const SpeedCase cases[] = {
        {0, u"0 KB/S", u"0 kb/s"},
        {1023, u"0 KB/S", u"0 kb/s"},
        {1000 * 1024, u"1000 KB/S", u"1000 kb/s"},
        {1024 * 1024, u"1024 KB/S", u"1024 kb/s"},
        {1025 * 1024 - 1, u"1024 KB/S", u"1024 kb/s"},
        {1025 * 1024, u"1.00 MB/S", u"1025 kb/s"},
        {2048 * 1024, u"2.00 MB/S", u"2048 kb/s"},
        {int64_t{1536} * 1024 * 1024, u"1536.00 MB/S", u"1572864 kb/s"},
    };
    for (const SpeedCase& c : cases) {
        EXPECT_EQ(DownloadSpeedText(c.bytesPerSecond), c.refreshed) << c.bytesPerSecond;
        // texts[3] is the speed column of a new row, here with total and received both zero.
        EXPECT_EQ(NewDownloadRow(u"a", 0, 0, c.bytesPerSecond).texts[3], c.newRow);
    }
}

// Total and received bytes with the expected size and percent texts.
struct SizeCase {
    int64_t total, received;
    std::u16string size, progress;
};

TEST(DownloadTextsTest, SizeInMegabytesAndTruncatedPercent) {
    // Size is total/1048576 with one decimal, so 1000 bytes shows "0.0 MB". Percent is
    // received*100/total truncated: 1 of 3 is 33.3, shown as "33%". A zero total gives "0%". The
    // last case needs 64-bit sizes: 5<<30 = 5368709120 bytes is 5120.0 MB, and 4 of 5 is 80%.
    const SizeCase cases[] = {
        {0, 0, u"0.0 MB", u"0%"},
        {0, 500, u"0.0 MB", u"0%"},  // no total known yet
        {1000, 0, u"0.0 MB", u"0%"},
        {1024 * 1024, 1024 * 1024 - 1, u"1.0 MB", u"99%"},
        {1024 * 1024, 1024 * 1024, u"1.0 MB", u"100%"},
        {200 * 1024 * 1024, 50 * 1024 * 1024, u"200.0 MB", u"25%"},
        {3, 1, u"0.0 MB", u"33%"},
        {int64_t{5} << 30, int64_t{4} << 30, u"5120.0 MB", u"80%"},  // past 32 bits
    };
    for (const SizeCase& c : cases) {
        const DownloadRowRefresh row =
            RefreshDownloadRow(DownloadInfo::kReceiving, c.total, c.received, 0);
        ASSERT_TRUE(row.size);
        EXPECT_EQ(*row.size, c.size);
        EXPECT_EQ(row.progress, c.progress);
        // Columns 1 and 2 of a new row must carry the same size and percent texts as a refresh.
        const DownloadNewRow added = NewDownloadRow(u"a", c.total, c.received, 0);
        EXPECT_EQ(added.texts[1], c.size);
        EXPECT_EQ(added.texts[2], c.progress);
    }
}

struct RefreshCase {
    int state;
    std::optional<std::u16string> size;
    std::u16string progress, speed, links;
};

TEST(DownloadTextsTest, RefreshTextsByState) {
    const std::u16string running =
        u"<a stopdown>停止</a>  <a opendir>文件夹</a>  <a delfile>删除</a>";
    // Every state gets the same numbers (see the call below). Started and receiving show the total
    // 4.0 MB, 50% and 2.00 MB/S. Finished shows the received 2.0 MB instead of the total and
    // clears the speed. Failed leaves the size unset and clears the speed.
    const RefreshCase cases[] = {
        {DownloadInfo::kStarted, u"4.0 MB", u"50%", u"2.00 MB/S", running},
        {DownloadInfo::kReceiving, u"4.0 MB", u"50%", u"2.00 MB/S", running},
        // The size received, also when it was never reported while running.
        {DownloadInfo::kFinished, u"2.0 MB", u"完成", u"",
         u"<a openfile>打开</a>  <a opendir>文件夹</a>  <a delfile>删除</a>"},
        {DownloadInfo::kFailed, std::nullopt, u"失败", u"",
         u"<a down_again>重新下载</a>  <a opendir>文件夹</a>  <a delfile>删除</a>"},
    };
    for (const RefreshCase& c : cases) {
        // 4<<20 is a 4 MiB total, 2<<20 is 2 MiB received, and 2048*1024 is 2 MiB/s.
        const DownloadRowRefresh row = RefreshDownloadRow(c.state, 4 << 20, 2 << 20, 2048 * 1024);
        EXPECT_EQ(row.size, c.size) << c.state;
        EXPECT_EQ(row.progress, c.progress);
        EXPECT_EQ(row.speed, c.speed);
        EXPECT_EQ(row.links, c.links);
    }
}

TEST(DownloadTextsTest, NewRowNamesTheFileAfterOneBlank) {
    const DownloadNewRow row = NewDownloadRow(u"推广报表.xlsx", 0, 0, 0);
    // The name column starts with one space before the file name.
    EXPECT_EQ(row.texts[0], u" 推广报表.xlsx");
    EXPECT_EQ(row.texts[4], u"<a stopdown>停止</a>  <a opendir>文件夹</a>  <a delfile>删除</a>");
}

TEST(DownloadTextsTest, KeyJoinsTheUrlHashTickAndCount) {
    const std::u16string url = u"http://127.0.0.1/files/a.zip";
    // The key is 32 lowercase hex characters derived from the url, then "_tick_count".
    const std::u16string key = DownloadKey(url, 123456, 3);
    EXPECT_EQ(key.size(), 32u + std::u16string(u"_123456_3").size());
    EXPECT_EQ(key.substr(32), u"_123456_3");
    // find_first_not_of returning 32 means the first 32 characters are all hex digits and the '_'
    // at index 32 is not.
    EXPECT_EQ(key.find_first_not_of(u"0123456789abcdef"), 32u);
    // A different count or a different url must give a different key.
    EXPECT_NE(DownloadKey(url, 123456, 4), key);
    EXPECT_NE(DownloadKey(u"http://127.0.0.1/files/b.zip", 123456, 3), key);
    // The tick prints as a signed 32-bit number.
    EXPECT_EQ(DownloadKey(url, 0xFFFFFFFFu, 0).substr(32), u"_-1_0");
}

}  // namespace
