/*
 * Checks that ToRegexText turns UTF-16 text into one wide unit per code point, for use where
 * wchar_t holds a whole code point. A surrogate pair becomes one unit. Unpaired surrogates are
 * kept as they are, including a low one followed by a high one. FromRegexText must return the
 * original text for each case. The last test checks that a regex dot then matches an emoji as a
 * single character.
 */
#include "platform/regex_text.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

struct RegexTextCase {
    const char* name;
    std::u16string text;
    std::wstring units;
};

void PrintTo(const RegexTextCase& c, std::ostream* os) { *os << c.name; }

const RegexTextCase kCases[] = {
    {"Empty", u"", L""},
    {"Ascii", u"a.b/c", L"a.b/c"},
    {"Chinese", u"满100元减20元", L"满100元减20元"},
    {"PairIsOneUnit", u"x\U0001F600y", L"x\U0001F600y"},
    {"LoneHighStays", std::u16string{u'a', char16_t(0xD83D), u'b'},
     std::wstring{L'a', wchar_t(0xD83D), L'b'}},
    {"LoneLowStays", std::u16string{char16_t(0xDE00), u'z'}, std::wstring{wchar_t(0xDE00), L'z'}},
    {"HighAtTheEnd", std::u16string{u'q', char16_t(0xD83D)}, std::wstring{L'q', wchar_t(0xD83D)}},
    {"LowBeforeHighIsNoPair", std::u16string{char16_t(0xDE00), char16_t(0xD83D)},
     std::wstring{wchar_t(0xDE00), wchar_t(0xD83D)}},
};

class RegexTextTest : public ::testing::TestWithParam<RegexTextCase> {};

TEST_P(RegexTextTest, OneUnitPerCodePointAndBackUnchanged) {
    const RegexTextCase& c = GetParam();
    EXPECT_EQ(ToRegexText(c.text), c.units);
    EXPECT_EQ(FromRegexText(ToRegexText(c.text)), c.text);
}

INSTANTIATE_TEST_SUITE_P(Texts, RegexTextTest, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The emoji is one unit, so exactly three dots match a, the emoji, and b.
TEST(RegexTextMatchTest, DotTakesAWholeCharacter) {
    const std::wregex three(L"^...$");
    EXPECT_TRUE(std::regex_match(ToRegexText(u"a\U0001F600b"), three));
}

}  // namespace
