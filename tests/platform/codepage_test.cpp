/*
 * Checks conversion between UTF-16 text and multi-byte text in the ANSI page or in UTF-8. The ANSI
 * page counts as UTF-8 until it is switched to GBK, unmappable or broken input becomes '?' or
 * U+FFFD, and long text converts whole.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace {

class CodePageTest : public ::testing::Test {
protected:
    // Resetting with an empty name after each test keeps a GBK switch from reaching the test that
    // expects UTF-8.
    void TearDown() override { SetAnsiCodePage(""); }
};

TEST_F(CodePageTest, PlainLocaleCountsAsUtf8) {
    // The tests run in the plain C locale or a UTF-8 one; either way the ANSI page is UTF-8.
    EXPECT_EQ(AnsiCodePageName(), "UTF-8");
    EXPECT_EQ(WideToMultiByte(CodePage::Ansi, u"中文"), "\xe4\xb8\xad\xe6\x96\x87");
}

TEST_F(CodePageTest, GbkSwitchConvertsBothWays) {
    SetAnsiCodePage("GBK");
    EXPECT_EQ(WideToMultiByte(CodePage::Ansi, u"CommandLine："), "CommandLine\xa3\xba");
    EXPECT_EQ(MultiByteToWide(CodePage::Ansi, "\xa3\xba"), u"：");
}

TEST_F(CodePageTest, UnmappableAndInvalidInput) {
    SetAnsiCodePage("GBK");
    EXPECT_EQ(WideToMultiByte(CodePage::Ansi, u"x\U0001F600y"), "x?y");
    EXPECT_EQ(WideToMultiByte(CodePage::Utf8, std::u16string(1, char16_t(0xD800)) + u"z"), "?z");
    // The literal is split so that \xff is not read as the longer hex escape \xffb.
    EXPECT_EQ(MultiByteToWide(CodePage::Utf8,
                              "a\xff"
                              "b"),
              u"a\uFFFDb");
    EXPECT_EQ(MultiByteToWide(CodePage::Utf8, "\xe4\xb8"), u"\uFFFD\uFFFD");
    EXPECT_EQ(MultiByteToWide(CodePage::Utf8, ""), u"");
}

TEST_F(CodePageTest, LongTextCrossesTheInternalBuffer) {
    std::u16string text(20000, u'中');
    std::string bytes = WideToMultiByte(CodePage::Utf8, text);
    EXPECT_EQ(bytes.size(), 60000u);
    EXPECT_EQ(MultiByteToWide(CodePage::Utf8, bytes), text);
}

}  // namespace
