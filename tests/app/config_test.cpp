/*
 * Checks DecodeStoredPassword against plain and shifted stored forms, text cut short by a foreign
 * unit, and the ANSI code page. Then LoadAccount is run on a fresh folder, an existing file, an
 * over-long password and a folder that does not exist, with the account globals cleared before
 * each file case.
 */
#include "app/config.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "tests/support/temp_dir.h"

namespace {

// The stored shifted form: every character raised by 3 and three characters appended.
std::u16string Shifted(std::u16string_view base64, std::u16string_view tail) {
    std::u16string out;
    // Each UTF-16 unit is raised by 3, so 'c' (0x63) is stored as 'f' (0x66).
    for (char16_t u : base64) out += static_cast<char16_t>(u + 3);
    return out + std::u16string(tail);
}

struct PasswordCase {
    const char* name;
    std::u16string stored;
    std::u16string password;
};

TEST(ConfigTest, StoredPasswordForms) {
    // Each row pairs a stored value with the password expected from it, and its name is printed
    // with a failure so the failing row shows.
    const PasswordCase cases[] = {
        {"plain base64", u"c2VjcmV0", u"secret"},
        {"padded base64", u"c2VjcmV0MQ==", u"secret1"},
        {"shifted", Shifted(u"c2VjcmV0", u"@@@"), u"secret"},
        {"shifted, one @ among the tail", Shifted(u"c2VjcmV0", u"x@y"), u"secret"},
        {"shifted with padding", Shifted(u"YWI=", u"ab@"), u"ab"},
        {"empty", u"", u""},
        {"@ alone", u"@", u""},
        {"@ with one more", u"a@", u""},
        {"three characters with @", u"ab@", u""},
        {"foreign character stops decoding", u"c2Vj!cmV0", u"sec"},
        {"line break stops decoding", u"c2Vj\ncmV0", u"sec"},
        {"unit 3 ends the shifted text", std::u16string(u"f5Ym") + char16_t(3) + u"ZZZ@@@", u"sec"},
        {"non-ascii in stored text", u"c2Vj中", u"sec"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeStoredPassword(c.stored), c.password) << c.name;
}

TEST(ConfigTest, PasswordBytesAreReadInTheAnsiCodePage) {
    SetAnsiCodePage("GBK");
    EXPECT_EQ(DecodeStoredPassword(u"1tA="), u"中");  // base64 of GBK D6 D0
    // The code page is process-wide, so it is set back to empty before the second check. Under
    // that setting the same character comes from its UTF-8 bytes.
    SetAnsiCodePage("");
    EXPECT_EQ(DecodeStoredPassword(u"5Lit"), u"中");  // base64 of UTF-8 E4 B8 AD
}

class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The globals outlive a case, so a name left by an earlier case would make the empty
        // checks depend on the order the cases run in.
        g_strAccountName.clear();
        g_strAccountPassword.clear();
    }
    TempDir dir_;
};

TEST_F(ConfigFileTest, FreshDirectoryGetsTheVersionAndNoAccount) {
    SetConfigPath(dir_.wide());
    EXPECT_EQ(g_strConfigPath, dir_.wide() + u"/config.cfg");
    LoadAccount();
    // A new file gets only the version section, written with CRLF line ends.
    EXPECT_EQ(ReadWholeFile(g_strConfigPath).value_or(""), "[Version]\r\nver=1.00\r\n");
    EXPECT_EQ(g_strAccountName, u"");
    EXPECT_EQ(g_strAccountPassword, u"");
}

TEST_F(ConfigFileTest, ExistingFileKeepsItsOtherSettings) {
    std::u16string path = dir_.wide() + u"config.cfg";
    ASSERT_TRUE(
        WriteWholeFile(path,
                       "[Version]\r\nver=0.50\r\nbuild=7\r\n"
                       "[Brisvanel]\r\nusername=\xe5\xb0\x8f\xe6\x98\x8e\r\npassword=c2VjcmV0\r\n"
                       "[Service]\r\napi=127.0.0.1:9/v1\r\n"));
    SetConfigPath(dir_.wide());
    LoadAccount();
    EXPECT_EQ(g_strAccountName, u"小明");
    EXPECT_EQ(g_strAccountPassword, u"secret");
    // The stored ver=0.50 reads back as 1.00 after loading, while build and the Service entry keep
    // their values.
    EXPECT_EQ(ReadConfigValue(u"Version", u"ver"), u"1.00");
    EXPECT_EQ(ReadConfigValue(u"Version", u"build"), u"7");
    EXPECT_EQ(ReadConfigValue(u"Service", u"api"), u"127.0.0.1:9/v1");
}

TEST_F(ConfigFileTest, LongPasswordIsCutBeforeDecoding) {
    std::u16string path = dir_.wide() + u"config.cfg";
    // 600 characters of base64 ("QUJD" is "ABC"); 511 of them survive: 127 whole groups
    // and three characters that give two more bytes.
    std::string stored;
    // 150 groups of four make the 600 characters. 511 = 127×4 + 3, which gives 381 bytes from the
    // whole groups and 2 from the last three.
    for (int i = 0; i < 150; ++i) stored += "QUJD";
    ASSERT_TRUE(WriteWholeFile(path, "[Brisvanel]\npassword=" + stored + "\n"));
    SetConfigPath(dir_.wide());
    LoadAccount();
    std::u16string expected;
    for (int i = 0; i < 127; ++i) expected += u"ABC";
    EXPECT_EQ(g_strAccountPassword, expected + u"AB");
}

TEST_F(ConfigFileTest, UnwritableDirectoryLeavesEverythingEmpty) {
    std::u16string missing = dir_.wide() + u"missing/";
    SetConfigPath(missing);
    LoadAccount();
    // With the folder missing, no file is made and the name stays empty.
    EXPECT_FALSE(PathExists(g_strConfigPath));
    EXPECT_EQ(g_strAccountName, u"");
}

}  // namespace
