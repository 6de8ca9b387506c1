/*
 * Checks the file and folder helpers, each test in a fresh temporary folder. Appending creates and
 * then extends a file, and a whole write replaces it. Single-level creation needs an existing
 * parent, while the tree form makes every level. A directory is refused wherever a file is wanted,
 * and the folders follow XDG_CONFIG_HOME, HOME and TMPDIR.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/folders.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(FilesTest, AppendOpensOrCreatesAndWritesAtTheEnd) {
    TempDir dir;
    std::u16string path = dir.wide() + u"log.txt";
    EXPECT_TRUE(AppendToFile(path, "one\r\n"));
    EXPECT_TRUE(AppendToFile(path, "two\r\n"));
    EXPECT_EQ(ReadWholeFile(path).value(), "one\r\ntwo\r\n");
    EXPECT_TRUE(WriteWholeFile(path, "new"));
    EXPECT_EQ(ReadWholeFile(path).value(), "new");
}

TEST(FilesTest, DirectoriesAreCreatedOneLevelOrAsATree) {
    TempDir dir;
    // This fails because its parent a does not exist yet; the later creation of a fails because a
    // already exists.
    EXPECT_FALSE(CreateDirectory(dir.wide() + u"a/b"));
    EXPECT_TRUE(CreateDirectory(dir.wide() + u"a/"));
    EXPECT_FALSE(CreateDirectory(dir.wide() + u"a"));
    EXPECT_TRUE(CreateDirectoryTree(dir.wide() + u"x/y/z/"));
    // A doubled slash still names the same directory.
    EXPECT_TRUE(IsDirectory(dir.wide() + u"x//y/z"));
}

TEST(FilesTest, ADirectoryIsNotAFile) {
    TempDir dir;
    ASSERT_TRUE(CreateDirectory(dir.wide() + u"d"));
    EXPECT_FALSE(AppendToFile(dir.wide() + u"d", "x"));
    // Reading a directory or a missing file gives no value, not empty text.
    EXPECT_FALSE(ReadWholeFile(dir.wide() + u"d").has_value());
    EXPECT_FALSE(ReadWholeFile(dir.wide() + u"none").has_value());
}

TEST(FilesTest, NonAsciiNamesAreUtf8OnDisk) {
    TempDir dir;
    EXPECT_TRUE(WriteWholeFile(dir.wide() + u"配置.cfg", "x"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "\xe9\x85\x8d\xe7\xbd\xae.cfg"));
}

TEST(FoldersTest, AppDataAndTempFollowTheEnvironment) {
    const char* home = std::getenv("HOME");
    std::string savedHome = home ? home : "";
    setenv("XDG_CONFIG_HOME", "/tmp/xdg", 1);
    EXPECT_EQ(AppDataFolder(), u"/tmp/xdg/");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/user/", 1);
    // A trailing slash in HOME is not doubled, and with neither variable set the folder is empty.
    EXPECT_EQ(AppDataFolder(), u"/home/user/.config/");
    unsetenv("HOME");
    EXPECT_EQ(AppDataFolder(), u"");
    setenv("HOME", savedHome.c_str(), 1);

    setenv("TMPDIR", "/var/tmp", 1);
    EXPECT_EQ(TempPath(), u"/var/tmp/");
    unsetenv("TMPDIR");
    EXPECT_EQ(TempPath(), u"/tmp/");
    EXPECT_EQ(ExecutableDirectory().back(), u'/');
}

}  // namespace
