/*
 * Checks how service refusals become statuses and how statuses become the words shown to users.
 * RefusalStatus looks for known error codes in the service's text and sets a code and message. The
 * detail always repeats the text after a fixed prefix. CauseOf sorts a status into a FailureCause.
 * ShortCauseText and FullCauseText give the short and the full wording.
 */
#include "service/failure_cause.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace {

std::string Utf8(std::u16string_view text) { return WideToMultiByte(CodePage::Utf8, text); }

// Codes are found anywhere in the text. A session code beats item-not-exist, and item-not-exist
// beats pid-not-correct. Unknown or empty text gives code 1 with no message.
TEST(ConversionRefusal, MapsTheServiceErrorCodes) {
    struct Row {
        std::u16string text;
        int32_t code;
        std::u16string message;
    } rows[] = {
        {u"isv.invalid-sessionkey", 5, u"转链失败，授权无效，请管理员重新授权"},
        {u"session-is-blank", 5, u"转链失败，授权无效，请管理员重新授权"},
        {u"invalid-sessionkey item-not-exist", 5, u"转链失败，授权无效，请管理员重新授权"},
        {u"pid-not-correct", 1, u"转链失败，推广位PID和授权不一致，请管理员检查PID"},
        {u"item-not-exist", 1, u"该商品没有参加活动"},
        {u"pid-not-correct; item-not-exist", 1, u"该商品没有参加活动"},
        {u"请求过于频繁：too-many-requests", 4, u"转链失败，请求过于频繁，请稍后再试"},
        {u"Invalid-SessionKey", 1, u""},  // codes are matched case-sensitively
        {u"系统繁忙", 1, u""},
        {u"", 1, u""},
    };
    for (const Row& row : rows) {
        ApiStatus status = RefusalStatus(row.text);
        EXPECT_EQ(status.code, row.code) << Utf8(row.text);
        EXPECT_EQ(status.message, row.message) << Utf8(row.text);
        // The prefix is added even to an empty text.
        EXPECT_EQ(status.detail, u"转链错误详情：" + row.text) << Utf8(row.text);
    }
}

// The full text is the message, a newline and the detail when both exist, and otherwise whichever
// one is there. For Other causes the short text is cut to seven characters plus an ellipsis. The
// commission text and the emoji text both lose everything from their eighth character, while the
// four-character text stays whole. An empty refusal gets a fixed fallback.
TEST(FailureCause, EachStatusHasItsCauseAndItsWords) {
    struct Row {
        ApiStatus status;
        FailureCause cause;
        std::u16string shortText;
        std::u16string fullText;
    } rows[] = {
        {{0, u"转链成功", {}}, FailureCause::None, u"", u"转链成功"},
        {RefusalStatus(u"授权已失效：invalid-sessionkey"), FailureCause::SessionRefused,
         u"授权已失效",
         u"转链失败，授权无效，请管理员重新授权\n转链错误详情：授权已失效：invalid-sessionkey"},
        {RefusalStatus(u"商品不存在：item-not-exist"), FailureCause::NotInPromotion,
         u"商品未参加推广", u"该商品没有参加活动\n转链错误详情：商品不存在：item-not-exist"},
        {RefusalStatus(u"pid-not-correct"), FailureCause::SlotRefused, u"推广位不可用",
         u"转链失败，推广位PID和授权不一致，请管理员检查PID\n转链错误详情：pid-not-correct"},
        {RefusalStatus(u"too-many-requests"), FailureCause::TooManyRequests, u"请求过于频繁",
         u"转链失败，请求过于频繁，请稍后再试\n转链错误详情：too-many-requests"},
        {TooManyRequestsStatus(), FailureCause::TooManyRequests, u"请求过于频繁",
         u"转链失败，请求过于频繁，请稍后再试"},
        {{2, u"转链失败，无法连接API服务器", {}},
         FailureCause::NoConnection,
         u"无法连接服务器",
         u"转链失败，无法连接API服务器"},
        {{3, u"转链失败，解析数据错误", {}},
         FailureCause::Unreadable,
         u"数据无法识别",
         u"转链失败，解析数据错误"},
        // Anything else: the service's own words, cut for the button, whole for the alert.
        {RefusalStatus(u"系统繁忙"), FailureCause::Other, u"系统繁忙", u"系统繁忙"},
        {RefusalStatus(u"该商品佣金设置已变更，请稍后重新转链"), FailureCause::Other,
         u"该商品佣金设置…", u"该商品佣金设置已变更，请稍后重新转链"},
        {RefusalStatus(u"一二三四五六七\U0001F600"), FailureCause::Other, u"一二三四五六七…",
         u"一二三四五六七\U0001F600"},
        {RefusalStatus(u""), FailureCause::Other, u"转链失败", u""},
        {{7, u"未知的错误", {}}, FailureCause::Other, u"未知的错误", u"未知的错误"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Utf8(row.status.message + u" / " + row.status.detail));
        EXPECT_EQ(CauseOf(row.status), row.cause);
        // No short text is checked for success.
        if (row.cause != FailureCause::None) {
            EXPECT_EQ(Utf8(ShortCauseText(row.status)), Utf8(row.shortText));
        }
        EXPECT_EQ(Utf8(FullCauseText(row.status)), Utf8(row.fullText));
    }
}

}  // namespace
