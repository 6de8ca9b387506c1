/*
 * Checks the CSV export text: the opening bytes and header, and the line written for one history
 * record. Each case starts from the same converted record, changes some fields, and looks for a
 * fragment of the line appended after existing text.
 */
#include "store/history_csv.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>

namespace {

class HistoryCsvTest : public testing::Test {
protected:
    // Times are written in local time: this test's is China's.
    static void SetUpTestSuite() {
        // The C library reads TZ on tzset, so both steps run before any test. This makes the local
        // time in each line the same whatever zone the machine is in.
        setenv("TZ", "Asia/Shanghai", 1);
        tzset();
    }
};

CsvRecord Converted() {
    CsvRecord row;
    row.timeMs = 1749708202000;  // 2025-06-12 14:03:22 in Beijing
    row.itemId = 520000000001;
    row.title = "纯棉短袖T恤男";
    row.price = 59.9f;
    row.coupon = 10;
    row.commissionRate = 20.5;
    // Money is written rounded to two decimals: 59.9 gives 59.90, 20.5 gives 20.50 and 10.2294998
    // gives 10.23.
    row.commission = 10.2294998f;
    row.link = "https://s.click.example.com/t?e=1";
    row.pid = "mm_1_2_3";
    row.pictureUrl = "https://img.example.com/1.jpg";
    row.pageUrl = "https://item.taobao.com/item.htm?id=520000000001";
    return row;
}

TEST_F(HistoryCsvTest, StartsWithTheByteOrderMarkAndTheHeader) {
    EXPECT_EQ(CsvStart(),
              "\xEF\xBB\xBF时间,商品ID,标题,价格,优惠券,佣金比例,佣金,推广链接,推广位,图片,"
              "页面地址,结果\r\n");
}

TEST_F(HistoryCsvTest, OneLinePerRow) {
    struct Case {
        const char* name;
        void (*change)(CsvRecord&);
        const char* line;
    } cases[] = {
        {"converted", [](CsvRecord&) {},
         "2025-06-12 14:03:22,520000000001,纯棉短袖T恤男,59.90,10,20.50,10.23,"
         "https://s.click.example.com/t?e=1,mm_1_2_3,https://img.example.com/1.jpg,"
         "https://item.taobao.com/item.htm?id=520000000001,成功\r\n"},
        {"failed, price unknown",
         [](CsvRecord& r) {
             // Missing price and commission leave empty fields. A zero coupon is written as 0 but
             // a zero rate as 0.00, and the newline in the outcome puts that field in quotes.
             r.price.reset();
             r.commission.reset();
             r.coupon = 0;
             r.commissionRate = 0;
             r.link = "";
             r.outcome = "转链失败，授权无效，请管理员重新授权\n转链错误详情：invalid-sessionkey";
         },
         "2025-06-12 14:03:22,520000000001,纯棉短袖T恤男,,0,0.00,,,mm_1_2_3,"
         "https://img.example.com/1.jpg,https://item.taobao.com/item.htm?id=520000000001,"
         "\"转链失败，授权无效，请管理员重新授权\n转链错误详情：invalid-sessionkey\"\r\n"},
        {"comma and quotes are quoted", [](CsvRecord& r) { r.title = "T恤,\"纯棉\""; },
         "2025-06-12 14:03:22,520000000001,\"T恤,\"\"纯棉\"\"\",59.90,"},
        {"a formula is not run", [](CsvRecord& r) { r.title = "=HYPERLINK(\"x\")"; },
         "2025-06-12 14:03:22,520000000001,\"'=HYPERLINK(\"\"x\"\")\",59.90,"},
        {"nor one after a sign", [](CsvRecord& r) { r.pid = "-1+1"; },
         "https://s.click.example.com/t?e=1,\"'-1+1\",https://img"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CsvRecord row = Converted();
        c.change(row);
        // The text already in the buffer must stay at the front, so the line is appended rather
        // than replacing the buffer.
        std::string out = "before\r\n";
        AppendCsvLine(out, row);
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
        EXPECT_EQ(out.rfind("before\r\n", 0), 0u);
    }
}

}  // namespace
