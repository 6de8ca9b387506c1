/*
 * Tests the INI reader and writer against a config file in a fresh temporary directory. Each test
 * fills the file with Put, calls GetPrivateProfileString or WritePrivateProfileString, and checks
 * the result or the raw bytes through Contents. The tests cover how lines are parsed, how long
 * values are cut, which encoding is written, how a rewrite keeps the rest of the file, mode and
 * inode, and how writes fail. Some tests fork child processes to write as another user or as two
 * writers at once.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/codepage.h"
#include "platform/files.h"
#include "tests/support/temp_dir.h"

namespace {

class IniFileTest : public ::testing::Test {
protected:
    // Runs after every test, so a test that calls SetAnsiCodePage with GBK has its setting
    // overwritten before the next test runs.
    void TearDown() override { SetAnsiCodePage(""); }

    // The default is empty, so Read cannot tell a missing key from a key with an empty value. The
    // tests that need that difference call GetPrivateProfileString directly.
    std::u16string Read(std::u16string_view section, std::u16string_view key,
                        std::size_t size = 512) {
        return GetPrivateProfileString(section, key, u"", path_, size);
    }
    void Put(const std::string& bytes) { ASSERT_TRUE(WriteWholeFile(path_, bytes)); }
    // An unreadable or missing file yields a text that no expected content matches, so it never
    // compares equal to an empty file.
    std::string Contents() { return ReadWholeFile(path_).value_or("<missing>"); }

    TempDir dir_;
    // Built from dir_, so dir_ has to stay declared above it: members are initialised in
    // declaration order.
    std::u16string path_ = dir_.wide() + u"/config.cfg";
};

// The default comes back in three cases: the file is missing (first call), the section is missing
// (B), or the key is missing (c).
TEST_F(IniFileTest, MissingFileSectionOrKeyReadsTheDefault) {
    EXPECT_EQ(GetPrivateProfileString(u"A", u"b", u"dflt", path_, 512), u"dflt");
    Put("[A]\r\nb=1\r\n");
    EXPECT_EQ(GetPrivateProfileString(u"B", u"b", u"", path_, 512), u"");
    EXPECT_EQ(GetPrivateProfileString(u"A", u"c", u"x", path_, 512), u"x");
}

TEST_F(IniFileTest, ReadingRules) {
    // The first two lines are ignored, one for having no '=' and one for having no key. The
    // bracketed name and the key both carry surrounding blanks. The ';' line is a comment, so it
    // does not define a key. The file has two values for name and a second [Brisvanel] section
    // further down.
    Put("garbage line without equals\n"
        "=value without key\n"
        "[Other]\nname=other\n"
        "  [ Brisvanel ]  \n"
        "; comment=1\n"
        "  UserName  =  张三  \n"
        "quoted=\"  spaced  \"\n"
        "single='x'\n"
        "half=\"open\n"
        "empty=\n"
        "name=first\nname=second\n"
        "[Brisvanel]\nlate=ignored\n");
    // Section and key match regardless of case. Blanks are trimmed around the bracketed name, the
    // key and the value.
    EXPECT_EQ(Read(u"brisvanel", u"username"), u"张三");
    // Matching quotes are stripped and the blanks inside them are kept.
    EXPECT_EQ(Read(u"Brisvanel", u"quoted"), u"  spaced  ");
    EXPECT_EQ(Read(u"Brisvanel", u"single"), u"x");
    // A quote with no partner is kept as part of the value.
    EXPECT_EQ(Read(u"Brisvanel", u"half"), u"\"open");
    EXPECT_EQ(Read(u"Brisvanel", u"empty"), u"");
    // When a key appears twice in one section, the first value wins.
    EXPECT_EQ(Read(u"Brisvanel", u"name"), u"first");
    EXPECT_EQ(Read(u"OTHER", u"NAME"), u"other");
    // Only the first section of a name counts.
    EXPECT_EQ(Read(u"Brisvanel", u"late"), u"");
}

// A value of 600 characters read with the default size of 512 comes back as 511 characters. Sizes
// 1 and 0 both give an empty result.
TEST_F(IniFileTest, LongValuesAreCutToTheBuffer) {
    Put("[S]\nk=" + std::string(600, 'v') + "\n");
    EXPECT_EQ(Read(u"S", u"k").size(), 511u);
    EXPECT_EQ(Read(u"S", u"k", 1), u"");
    EXPECT_EQ(Read(u"S", u"k", 0), u"");
}

// The file does not exist yet. The write creates it with CRLF line ends and encodes the value in
// the GBK code page set above. Reading it back matches section and key regardless of case.
TEST_F(IniFileTest, WriteCreatesTheFileInTheAnsiCodePage) {
    SetAnsiCodePage("GBK");
    ASSERT_TRUE(WritePrivateProfileString(u"Version", u"ver", u"中", path_));
    EXPECT_EQ(Contents(), "[Version]\r\nver=\xd6\xd0\r\n");
    EXPECT_EQ(Read(u"version", u"VER"), u"中");
}

// Only the matching line changes. It is rewritten with the caller's spelling of the key and a CRLF
// end, while every other line keeps its own LF end and layout.
TEST_F(IniFileTest, WriteReplacesInPlaceAndKeepsEverythingElse) {
    Put("; head\n[Version]\nVer = 0.9\nother=1\n\n[Brisvanel]\nusername=a\n");
    ASSERT_TRUE(WritePrivateProfileString(u"Version", u"ver", u"1.00", path_));
    EXPECT_EQ(Contents(), "; head\n[Version]\nver=1.00\r\nother=1\n\n[Brisvanel]\nusername=a\n");
}

// z=3 lands after the last key of A and before A's blank line. C is a new section, so it goes at
// the end of the file. The last line of the file had no line end, so the write first adds a bare
// LF.
TEST_F(IniFileTest, WriteAddsKeyAtTheEndOfItsSectionOrANewSection) {
    Put("[A]\nx=1\n\n[B]\ny=2");
    ASSERT_TRUE(WritePrivateProfileString(u"a", u"z", u"3", path_));
    ASSERT_TRUE(WritePrivateProfileString(u"C", u"w", u"4", path_));
    EXPECT_EQ(Contents(), "[A]\nx=1\nz=3\r\n\n[B]\ny=2\n[C]\r\nw=4\r\n");
    EXPECT_EQ(Read(u"A", u"z"), u"3");
    EXPECT_EQ(Read(u"B", u"y"), u"2");
    EXPECT_EQ(Read(u"C", u"w"), u"4");
}

// The byte order mark keeps the file in UTF-8 even though the ANSI code page is GBK. Both the read
// and the appended key use UTF-8 bytes.
TEST_F(IniFileTest, Utf8FileWithByteOrderMarkStaysUtf8) {
    SetAnsiCodePage("GBK");
    Put("\xEF\xBB\xBF[S]\nname=\xe4\xb8\xad\n");
    EXPECT_EQ(Read(u"S", u"name"), u"中");
    ASSERT_TRUE(WritePrivateProfileString(u"S", u"more", u"文", path_));
    EXPECT_EQ(Contents(), "\xEF\xBB\xBF[S]\nname=\xe4\xb8\xad\nmore=\xe6\x96\x87\r\n");
}

// Gives the file mode 0 and opens the directory to everyone. The child then runs as a user who can
// create files in the directory but cannot read the config file. Exit 0 means the write returned
// false with EACCES. Exit 2 means switching the user failed.
TEST_F(IniFileTest, UnreadableFileIsLeftAloneAndTheWriteSkipped) {
    Put("[Brisvanel]\r\nusername=a\r\n[Service]\r\napi=x\r\n");
    chmod(ToNativePath(path_).c_str(), 0);
    // Root reads any file: the write runs as a user who may write the directory but not
    // read the file.
    chmod(dir_.path().c_str(), 0777);
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && setresuid(65534, 65534, 65534) != 0) _exit(2);
        const bool written = WritePrivateProfileString(u"Version", u"ver", u"1.00", path_);
        _exit(!written && errno == EACCES ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Makes the file readable again, only so the test can check that its bytes are unchanged.
    chmod(ToNativePath(path_).c_str(), 0600);
    EXPECT_EQ(Contents(), "[Brisvanel]\r\nusername=a\r\n[Service]\r\napi=x\r\n");
    // Exactly one entry, the config file: the failed write left no other file in the directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
}

// The rewrite keeps mode 0600 and leaves no extra file. A second write of the same value keeps the
// inode, so the file was not replaced at all.
TEST_F(IniFileTest, WriteKeepsTheFilesModeAndLeavesNoTemporaryFile) {
    Put("[Brisvanel]\r\npassword=c2VjcmV0\r\n");
    chmod(ToNativePath(path_).c_str(), 0600);
    ASSERT_TRUE(WritePrivateProfileString(u"Version", u"ver", u"1.00", path_));
    struct stat info {};
    ASSERT_EQ(stat(ToNativePath(path_).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
    // The same value again changes nothing, not even the file.
    ASSERT_TRUE(WritePrivateProfileString(u"Version", u"ver", u"1.00", path_));
    struct stat again {};
    ASSERT_EQ(stat(ToNativePath(path_).c_str(), &again), 0);
    EXPECT_EQ(again.st_ino, info.st_ino);
}

// Each row puts a CR or LF into the value, the key or the section. The first row would add a
// [Service] section of its own. Every row must fail with EINVAL and leave the file byte for byte
// as it was.
TEST_F(IniFileTest, LineBreakInAnyTextIsRefused) {
    Put("[A]\r\nb=1\r\n");
    const std::u16string rows[][3] = {
        {u"A", u"b", u"2\r\n[Service]\r\napi=evil"},
        {u"A", u"b", u"2\n"},
        {u"A", u"b\rc", u"2"},
        {u"A\n", u"b", u"2"},
    };
    for (const auto& row : rows) {
        errno = 0;
        EXPECT_FALSE(WritePrivateProfileString(row[0], row[1], row[2], path_));
        EXPECT_EQ(errno, EINVAL);
    }
    EXPECT_EQ(Contents(), "[A]\r\nb=1\r\n");
}

// Two forked writers each add 60 keys (a0..a59 and b0..b59) to the same section, one write at a
// time. All 120 keys must be there afterwards, so neither writer may drop keys the other wrote
// between its own read and write.
TEST_F(IniFileTest, TwoWritingProcessesKeepEachOthersKeys) {
    constexpr int kKeys = 60;
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = fork();
        if (writers[w] == 0) {
            for (int i = 0; i < kKeys; ++i) {
                const std::u16string key =
                    (w == 0 ? u"a" : u"b") + FromNativePath(std::to_string(i));
                // A child that fails a write exits with 1, and the parent's status check reports
                // it.
                if (!WritePrivateProfileString(u"S", key, u"v", path_)) _exit(1);
            }
            _exit(0);
        }
    }
    for (pid_t writer : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int i = 0; i < kKeys; ++i) {
        for (const char16_t* prefix : {u"a", u"b"}) {
            EXPECT_EQ(Read(u"S", prefix + FromNativePath(std::to_string(i))), u"v");
        }
    }
}

// The parent directory does not exist. The write must fail without creating the directory or the
// file.
TEST_F(IniFileTest, WriteIntoAMissingDirectoryFails) {
    std::u16string nowhere = dir_.wide() + u"missing/config.cfg";
    EXPECT_FALSE(WritePrivateProfileString(u"A", u"b", u"c", nowhere));
    EXPECT_FALSE(PathExists(nowhere));
}

}  // namespace
