/*
 * Tests the name check for archive items and UnZip, which unpacks a zip into a target directory.
 * UnZip records an UnzipEntry in the session for each item it unpacks and writes a log line to the
 * view for each item it refuses. Each archive is built with MakeZip inside a sandbox, with the
 * target directory beside it, so anything written outside the target shows up in the sandbox
 * listing. Return codes tell success (kZipOk) apart from a broken stream (kZipFlate), a bad
 * checksum (kZipCorrupt) and an archive that cannot be opened (kZipNotOpenable).
 */
#include "updater/unzip_package.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "tests/support/temp_dir.h"
#include "tests/updater/recording_view.h"
#include "tests/updater/test_files.h"
#include "tests/updater/zip_maker.h"
#include "updater/zip_reader.h"

namespace {

namespace fs = std::filesystem;

// Every path below `root`, relative to it.
std::vector<std::string> Tree(const fs::path& root) {
    // The recursive directory iterator gives no fixed order, so the list is sorted before it is
    // compared.
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        paths.push_back(fs::relative(entry.path(), root).string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

class UnzipPackageTest : public testing::Test {
protected:
    // Archive and target lie in a sandbox, so that an escape would land beside them.
    void SetUp() override { fs::create_directory(sandbox_.path() / "target"); }

    // Always writes to the same pkg.zip, so each call replaces the archive of the call before.
    int Unpack(const std::vector<ZipMakerItem>& items) {
        const std::string archive = (sandbox_.path() / "pkg.zip").string();
        EXPECT_TRUE(MakeZip(archive, items));
        return UnZip(U16(archive), U16((sandbox_.path() / "target").string()), u"", session_,
                     view_);
    }

    TempDir sandbox_;
    UpdateSession session_;
    RecordingView view_;
};

// Both '/' and '\\' count as separators. ".." is refused only as a whole part of the path, so
// "a..b/c" and "..." pass, but it is refused even where it would stay inside, as in "a/b/../c".
// Drive letters and an embedded NUL are refused too.
TEST(IsSafeItemNameTest, RefusesAbsoluteAndClimbingNames) {
    const std::pair<std::u16string, bool> rows[] = {
        {u"Update", true},
        {u"bin/a.dll", true},
        {u"bin\\a.dll", true},
        {u"bin/", true},
        {u"a..b/c", true},
        {u"./x", true},
        {u"...", true},
        {u"", false},
        {u"/etc/passwd", false},
        {u"\\evil", false},
        {u"C:\\evil", false},
        {u"c:evil", false},
        {u"..", false},
        {u"../evil", false},
        {u"a/../../evil", false},
        {u"a\\..\\..\\evil", false},
        {u"a/..", false},
        {u"a/b/../c", false},
        {std::u16string(u"a\0b", 3), false},
    };
    for (const auto& [name, safe] : rows) {
        EXPECT_EQ(IsSafeItemName(name), safe) << std::string(name.begin(), name.end());
    }
}

TEST_F(UnzipPackageTest, UnpacksNestedItemsWithTheirModesInArchiveOrder) {
    // The third field is a Unix file mode: 040755 is a directory, 0100644 a regular file and
    // 0100755 an executable.
    ASSERT_EQ(Unpack({{"bin/", "", 040755},
                      {"bin/a.dll", "dll", 0100644},
                      {"Update", "#!/bin/sh\n", 0100755},
                      {"x/y/z.txt", "deep", 0100644},
                      {"res\\skin\\b.png", "png", 0100644},
                      {"empty/", "", 040755},
                      {"zero.txt", "", 0100644}}),
              kZipOk);
    const fs::path target = sandbox_.path() / "target";
    // Backslash names become nested directories, so "res\\skin\\b.png" gives res, res/skin and
    // res/skin/b.png.
    EXPECT_EQ(Tree(target),
              (std::vector<std::string>{"Update", "bin", "bin/a.dll", "empty", "res", "res/skin",
                                        "res/skin/b.png", "x", "x/y", "x/y/z.txt", "zero.txt"}));
    EXPECT_EQ(ReadFile(target / "x/y/z.txt"), "deep");
    EXPECT_EQ(ReadFile(target / "zero.txt"), "");
    EXPECT_NE(fs::status(target / "Update").permissions() & fs::perms::owner_exec, fs::perms::none);
    // One entry per item, directories included, in the order the archive lists them.
    ASSERT_EQ(session_.entries.size(), 7u);
    EXPECT_EQ(session_.entries[0].name, u"bin/");
    EXPECT_EQ(session_.entries[4].name, u"res\\skin\\b.png");
    for (const UnzipEntry& entry : session_.entries) EXPECT_EQ(entry.status, u"解压完成");
}

TEST_F(UnzipPackageTest, HostileItemsAreRefusedAndNothingLandsOutside) {
    const std::string outside = (sandbox_.path() / "outside.txt").string();
    // 0120777 is a symbolic link mode; the link's content is the absolute path of the outside
    // file.
    ASSERT_EQ(Unpack({{"../outside.txt", "escaped"},
                      {"a/../../outside.txt", "escaped"},
                      {"..\\outside.txt", "escaped"},
                      {outside, "escaped"},
                      {"link", outside, 0120777},
                      {"ok.txt", "fine"}}),
              kZipOk);
    // Only the archive and the target directory lie in the sandbox, and the only file inside the
    // target is ok.txt.
    EXPECT_EQ(Tree(sandbox_.path()),
              (std::vector<std::string>{"pkg.zip", "target", "target/ok.txt"}));
    ASSERT_EQ(session_.entries.size(), 1u);
    EXPECT_EQ(session_.entries[0].name, u"ok.txt");
    // One log line per refused item. The fourth line is for the absolute name, and the link is
    // refused for being a link rather than for its name.
    ASSERT_EQ(view_.log.size(), 5u);
    EXPECT_EQ(view_.log[0], u"拒绝解压 ../outside.txt：路径超出解压目录");
    EXPECT_EQ(view_.log[3], u"拒绝解压 " + U16(outside) + u"：路径超出解压目录");
    EXPECT_EQ(view_.log[4], u"拒绝解压 link：更新包不应含有链接文件");
}

TEST_F(UnzipPackageTest, InflateFailureOfAnEmptyItemIsToleratedAndRecorded) {
    // These are the same bytes as the garbage-stream row below, but with 0 where that row has
    // 1000. Here the item is tolerated: its error text becomes its entry status and unpacking goes
    // on.
    ZipMakerItem broken{"empty.dat", "\xff\xff\xff\xff", 0100644, true, 0};
    ASSERT_EQ(Unpack({broken, {"after.txt", "after"}}), kZipOk);
    ASSERT_EQ(session_.entries.size(), 2u);
    // The inflate error text, ending in CRLF, stands where the completion text would be.
    EXPECT_EQ(session_.entries[0].status,
              u"UnzipItem empty.dat 0 error: an internal error in the de/inflation code\r\n");
    EXPECT_EQ(session_.entries[1].status, u"解压完成");
}

TEST_F(UnzipPackageTest, BrokenItemStopsTheUnpackingAndLeavesNoFileOfItsOwn) {
    struct Row {
        const char* what;
        ZipMakerItem broken;
        int code;
    };
    const Row rows[] = {
        {"garbage stream", {"data.bin", "\xff\xff\xff\xff", 0100644, true, 1000}, kZipFlate},
        // The whole of "a" inflates, but the stored CRC is zero.
        {"wrong CRC", {"data.bin", std::string("\x4b\x04\x00", 3), 0100644, true, 1}, kZipCorrupt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The session and target are reset for each row, so entries and files from the previous
        // row cannot count.
        session_.entries.clear();
        fs::remove_all(sandbox_.path() / "target");
        fs::create_directory(sandbox_.path() / "target");
        // The row's code comes back, and never.txt, which follows the broken item, is never
        // recorded.
        EXPECT_EQ(Unpack({{"first.txt", "first"}, row.broken, {"never.txt", "never"}}), row.code);
        ASSERT_EQ(session_.entries.size(), 1u);
        EXPECT_EQ(session_.entries[0].name, u"first.txt");
        // Items are unpacked side by side, so the one after it may be there; the staging is
        // dropped whole after a failure.
        EXPECT_FALSE(fs::exists(sandbox_.path() / "target/data.bin"));
    }
}

TEST_F(UnzipPackageTest, DeflateStreamThatEndsEarlyIsAnInflateFailure) {
    // A valid start of a stream that never reaches its end.
    ZipMakerItem shortened{"short.bin", std::string("\x0b\x49\x2d\x2e\x01\x00", 4), 0100644, true,
                           4};
    // Only the first four bytes of the literal are used.
    EXPECT_EQ(Unpack({shortened}), kZipFlate);
}

TEST_F(UnzipPackageTest, ArchiveThatIsNoZipCannotBeOpened) {
    const fs::path archive = sandbox_.path() / "pkg.zip";
    std::ofstream(archive) << "<html>not a zip</html>";
    // A file that is not a zip and a path with no file both give kZipNotOpenable.
    EXPECT_EQ(UnZip(U16(archive.string()), U16((sandbox_.path() / "target").string()), u"",
                    session_, view_),
              kZipNotOpenable);
    EXPECT_EQ(UnZip(U16((sandbox_.path() / "missing.zip").string()),
                    U16((sandbox_.path() / "target").string()), u"", session_, view_),
              kZipNotOpenable);
    // A failure to open records no entry.
    EXPECT_TRUE(session_.entries.empty());
}

}  // namespace
