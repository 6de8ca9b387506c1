/*
 * Checks the text helpers against tables of inputs and expected results: percent-encoding of
 * UTF-16 text through its UTF-8 bytes, query parameter lookup, host extraction, repeated
 * replacement, Base64 decoding, MD5 hex, bounded formatting, number, date and time text, ASCII
 * lower-casing and code-page conversions. Each table is walked in a loop, so one failing entry
 * does not hide the others. The URL loops narrow each unit of the input to a char and print it
 * beside a failure. The code-page test changes a process-wide setting, so its fixture puts that
 * setting back after each test.
 */
#include "service/text_utils.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace {

struct UrlEncodeCase {
    std::u16string in;
    std::u16string out;
};

// Encoded output uses lowercase hex and escapes every unit except ASCII letters and digits, even
// marks such as '-' and '~'. A unit up to U+007F takes one escape, one up to U+07FF takes two, and
// one above that takes three, as the U+00E9, U+07FF and 中 rows show.
TEST(TextUtilsTest, UrlEncodeEncodesEachUnit) {
    const UrlEncodeCase cases[] = {
        {u"", u""},
        {u"a b-c", u"a%20b%2dc"},
        {u"Az09", u"Az09"},
        {u"-_.!~*'()", u"%2d%5f%2e%21%7e%2a%27%28%29"},
        {u"\n", u"%0a"},
        {u"中", u"%e4%b8%ad"},
        {u"\u00e9", u"%c3%a9"},
        {u"\u07ff", u"%df%bf"},
        // A surrogate pair goes unit by unit, as two three-byte sequences.
        {u"\U0001F600", u"%ed%a0%bd%ed%b8%80"},
    };
    for (const auto& c : cases) EXPECT_EQ(UrlEncode(c.in), c.out);
}

struct UrlParamCase {
    std::u16string url;
    std::u16string name;
    std::u16string value;
};

// A name matches only at the start of the text, after '?' or after '&', so 'xid=5' is not 'id'.
// The value runs to the next '&', and only when none follows does a '#' end it, which is why
// '1#a&b' yields '1#a'. A missing or empty value gives an empty string.
TEST(TextUtilsTest, GetUrlParamFindsOnlyWholeNames) {
    const UrlParamCase cases[] = {
        {u"https://item.taobao.com/item.htm?xid=5", u"id", u""},
        {u"https://item.taobao.com/item.htm?xid=5&id=7", u"id", u"7"},
        {u"https://item.taobao.com/item.htm?id=123#detail", u"id", u"123"},
        {u"https://item.taobao.com/item.htm?id=123&x=1#y", u"id", u"123"},
        {u"id=9&a=1", u"id", u"9"},
        {u"https://x.com/?a=1&id=", u"id", u""},
        {u"https://x.com/?id=1#a&b", u"id", u"1#a"},
        {u"", u"id", u""},
        {u"https://x.com/?a=b", u"id", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetUrlParam(c.url, c.name), c.value) << std::string(c.url.begin(), c.url.end());
}

struct HostCase {
    std::u16string url;
    std::u16string host;
};

TEST(TextUtilsTest, GetHostFollowsTheTwoPatterns) {
    const HostCase cases[] = {
        {u"https://item.taobao.com/item.htm?id=1", u"item.taobao.com"},
        {u"http://detail.tmall.hk/x", u"detail.tmall.hk"},
        {u"item.taobao.com/item.htm", u"item.taobao.com"},
        {u"taobao.com", u"taobao.com"},
        {u"word", u""},
        {u"", u""},
        {u"ftp://a.b.com", u""},
        // The top-level label is cut after four letters.
        {u"https://www.example.travel/", u"www.example.trav"},
        {u"http://127.0.0.1:8080/", u""},
        // The longest possible host name still has its host; a hostile run of labels far
        // beyond it has none instead of overflowing the stack.
        {u"https://" + std::u16string(249, u'a') + u".com/", std::u16string(249, u'a') + u".com"},
        {u"https://" + std::u16string(100000, u'a') + u".com/", u""},
        {std::u16string(50000, u'a') + u".b.com", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetHost(c.url), c.host) << std::string(c.url.begin(), c.url.end());
}

// The search resumes after each inserted text, so a replacement that contains the pattern is not
// matched again, and '{a}{a}' gives exactly two replacements. The fourth argument caps the count,
// so only three of four 'a's change. An empty pattern replaces nothing and returns 0, and an empty
// replacement deletes each match.
TEST(TextUtilsTest, ReplaceAllResumesAfterTheReplacement) {
    std::u16string text = u"{a}{a}";
    EXPECT_EQ(ReplaceAll(text, u"{a}", u"x{a}"), 2);
    EXPECT_EQ(text, u"x{a}x{a}");

    text = u"aaaa";
    EXPECT_EQ(ReplaceAll(text, u"a", u"b", 3), 3);
    EXPECT_EQ(text, u"bbba");

    text = u"abc";
    EXPECT_EQ(ReplaceAll(text, u"", u"x"), 0);
    EXPECT_EQ(text, u"abc");

    text = u"aXbXc";
    EXPECT_EQ(ReplaceAll(text, u"X", u""), 2);
    EXPECT_EQ(text, u"abc");
}

struct Base64Case {
    std::string in;
    std::string out;
};

// Decoding takes the standard alphabet with '+' and '/' and accepts missing padding. It stops at
// the first '=' or any other character outside the alphabet, such as the newline in 'aGVs\nbG8='
// or the URL-safe '-' and '_'. Leftover bits that do not fill a byte are dropped, so the lone 'Y'
// decodes to nothing.
TEST(TextUtilsTest, Base64DecodeStopsAtPaddingOrForeignCharacter) {
    const Base64Case cases[] = {
        {"", ""},
        {"aGVsbG8=", "hello"},
        {"aGVsbG8", "hello"},
        {"aGVs\nbG8=", "hel"},
        {"aGVsbG8=garbage", "hello"},
        {"YQ==", "a"},
        {"YWI=", "ab"},
        {"Y", ""},
        {"5Lit", "\xe4\xb8\xad"},
        {"+/+/", "\xfb\xff\xbf"},
        {"-_", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Base64Decode(c.in), c.out) << c.in;
}

TEST(TextUtilsTest, Md5HexUsesTheLowByteOfEachUnit) {
    EXPECT_EQ(Md5Hex(u""), u"d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex(u"velo:2"), u"a08b40e783ef35567ed224ade37fc39a");
    EXPECT_EQ(Md5Hex(u"abc"), u"900150983cd24fb0d6963f7d28e17f72");
    // U+4E61 keeps only its low byte 0x61, the same byte as 'a', so these calls give one digest.
    EXPECT_EQ(Md5Hex(u"\u4e61"), Md5Hex(u"\u0061"));
    EXPECT_EQ(Md5Hex(u"\u4e61"), Md5Hex(u"a"));
}

TEST(TextUtilsTest, FormatTextCutsAtTheBufferSize) {
    std::u16string longText(50000, u'x');
    // Output is cut at kFormatTextMax units, both when the argument is far longer and when it is
    // exactly that long.
    EXPECT_EQ(FormatText(u"%s", longText).size(), kFormatTextMax);
    EXPECT_EQ(FormatText(u"%s", std::u16string(kFormatTextMax, u'y')).size(), kFormatTextMax);
    // The zero inside the argument ends the result, so the rest of the argument and the format's
    // 'de' are both lost.
    EXPECT_EQ(FormatText(u"ab%sde", std::u16string(u"c\0x", 3)), u"abc");
    // A 64-bit argument under %lld keeps every digit, even beyond the 32-bit range.
    EXPECT_EQ(FormatText(u"velo:%lld&%s&%s", 5990000000LL, u"key", u"mm_1_2_3"),
              u"velo:5990000000&key&mm_1_2_3");
}

TEST(TextUtilsTest, IntDateAndTimeTexts) {
    EXPECT_EQ(IntToText(0), u"0");
    // INT_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit in int.
    EXPECT_EQ(IntToText(-2147483647 - 1), u"-2147483648");
    // Only the shape is checked, since the values follow the clock: ten units with dashes after
    // year and month, then eight units with colons after hours and minutes.
    std::u16string date = DateText();
    ASSERT_EQ(date.size(), 10u);
    EXPECT_EQ(date[4], u'-');
    EXPECT_EQ(date[7], u'-');
    std::u16string time = TimeText();
    ASSERT_EQ(time.size(), 8u);
    EXPECT_EQ(time[2], u':');
    EXPECT_EQ(time[5], u':');
}

TEST(TextUtilsTest, ToLowerChangesOnlyAsciiLetters) {
    // Only A to Z change; 'Ä' and '中' pass through unchanged.
    EXPECT_EQ(ToLower(u"DeBuG Ä 中 Z"), u"debug Ä 中 z");
}

class CodePageTextTest : public ::testing::Test {
protected:
    // The code page is process-wide, so each test's setting is reset here and cannot leak into
    // tests that run later.
    void TearDown() override { SetAnsiCodePage(""); }
};

TEST_F(CodePageTextTest, AnsiConversionsFollowTheCodePage) {
    SetAnsiCodePage("GBK");
    // Under GBK the same character is checked in its wide, ANSI and UTF-8 forms, each conversion
    // agreeing with the byte strings of the others.
    EXPECT_EQ(WideToAnsi(u"中"), "\xd6\xd0");
    EXPECT_EQ(AnsiToWide("\xd6\xd0"), u"中");
    EXPECT_EQ(AnsiToUtf8("\xd6\xd0"), "\xe4\xb8\xad");
    EXPECT_EQ(Utf8ToAnsi("\xe4\xb8\xad"), "\xd6\xd0");
    // Characters the code page lacks become "?".
    EXPECT_EQ(WideToAnsi(u"a\u0e01b"), "a?b");
    // Conversions end at the first zero.
    EXPECT_EQ(AnsiToWide(std::string("ab\0cd", 5)), u"ab");
    EXPECT_EQ(WideToAnsi(std::u16string(u"ab\0cd", 5)), "ab");

    SetAnsiCodePage("UTF-8");
    // A change of code page takes effect at once: the same wide text now gives the UTF-8 bytes
    // seen above.
    EXPECT_EQ(WideToAnsi(u"中"), "\xe4\xb8\xad");
}

}  // namespace
