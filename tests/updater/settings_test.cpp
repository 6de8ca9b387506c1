/*
 * Checks GetQueryValue, which pulls a key's value out of the updater's command line, and the two
 * readers that take the installed version and the update server from config.cfg in an installation
 * directory.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_dir.h"
#include "updater/query_value.h"
#include "updater/update_config.h"

namespace {

struct QueryRow {
    std::u16string text;
    std::u16string key;
    std::u16string value;
};

TEST(GetQueryValueTest, ReadsTheCommandLineTheWayTheBrowserWritesIt) {
    // As the rows show, the key is found as text, so "xver=2" answers for "ver". The value runs up
    // to '&', and a trailing space or quote is kept with it. A '#' cuts the value only when no '&'
    // follows it. Keys are case-sensitive, and a key that is missing gives an empty value.
    const QueryRow rows[] = {
        {u"/opt/p/Update ver=1.00&auto=1", u"ver", u"1.00"},
        {u"/opt/p/Update ver=1.00&auto=1", u"auto", u"1"},
        {u"/opt/p/Update ver=&auto=1", u"ver", u""},
        {u"/opt/p/Update ver=1.00&auto=1 ", u"auto", u"1 "},
        {u"/opt/p/Update auto=1\"", u"auto", u"1\""},
        {u"/opt/p/Update xver=2&ver=1", u"ver", u"2"},
        {u"/opt/p/Update ver=3#frag&x", u"ver", u"3#frag"},
        {u"/opt/p/Update ver=3#frag", u"ver", u"3"},
        {u"/opt/p/Update", u"ver", u""},
        {u"/opt/p/Update VER=1", u"ver", u""},
    };
    for (const QueryRow& row : rows) {
        EXPECT_EQ(GetQueryValue(row.text, row.key), row.value)
            << std::string(row.text.begin(), row.text.end());
    }
}

TEST(UpdateConfigTest, VersionAndServerFromTheInstallationsConfigFile) {
    TempDir dir;
    // With no config file there is no version, and the server falls back to kDefaultUpdateServer.
    EXPECT_EQ(ReadInstalledVersion(dir.wide()), u"");
    EXPECT_EQ(ReadUpdateServer(dir.wide()), kDefaultUpdateServer);
    // CRLF line ends, with the sections and keys written as the file holds them.
    std::ofstream(dir.path() / "config.cfg")
        << "[version]\r\nVer=1.00\r\n[Update]\r\nserver=127.0.0.1:8090\r\n";
    EXPECT_EQ(ReadInstalledVersion(dir.wide()), u"1.00");
    EXPECT_EQ(ReadUpdateServer(dir.wide()), u"127.0.0.1:8090");
}

}  // namespace
