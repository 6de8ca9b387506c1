/*
 * Tests ZipArchive against archives built by hand from stored items, so that their headers can
 * claim whatever a test needs. StoredArchive writes a local header and the data for each item,
 * then the central directory, then the end record. The tests open those bytes, check names and
 * contents, and compare what was written on standard error.
 */
#include "dui/resources/zip_archive.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/dui/stderr_capture.h"

namespace {

struct StoredItem {
    std::string name;
    std::string data;
    // The size the headers claim for the item; by default the data's own.
    uint32_t claimedSize = UINT32_MAX;
};

// Little-endian, as zip stores its integers: 0x1234 becomes the bytes 0x34, 0x12.
void Put16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void Put32(std::string& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

// An archive of stored (uncompressed) items, written byte by byte so that a test can make
// its headers claim what it likes.
std::string StoredArchive(const std::vector<StoredItem>& items) {
    std::string local;
    std::string central;
    for (const StoredItem& item : items) {
        // The CRC is taken over the real data even when the claimed size differs, so only the size
        // is false.
        uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(item.data.data()), item.data.size()));
        uint32_t size = static_cast<uint32_t>(item.data.size());
        uint32_t claimed = item.claimedSize == UINT32_MAX ? size : item.claimedSize;
        // The offset of this local header from the start of the archive, recorded in the central
        // entry.
        uint32_t offset = static_cast<uint32_t>(local.size());
        Put32(local, 0x04034b50);
        Put16(local, 10);  // version needed
        Put16(local, 0);   // flags
        Put16(local, 0);   // stored
        Put32(local, 0);   // time and date
        Put32(local, crc);
        // Compressed size: the bytes actually stored.
        Put32(local, size);
        // Uncompressed size: what the test claims the item expands to.
        Put32(local, claimed);
        Put16(local, static_cast<uint16_t>(item.name.size()));
        Put16(local, 0);
        local += item.name + item.data;

        Put32(central, 0x02014b50);
        Put16(central, 20);  // made by
        Put16(central, 10);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, crc);
        Put32(central, size);
        Put32(central, claimed);
        Put16(central, static_cast<uint16_t>(item.name.size()));
        Put16(central, 0);  // extra
        Put16(central, 0);  // comment
        Put16(central, 0);  // disk
        Put16(central, 0);  // internal attributes
        Put32(central, 0);  // external attributes
        Put32(central, offset);
        central += item.name;
    }
    // The central directory follows all local entries directly.
    std::string archive = local + central;
    Put32(archive, 0x06054b50);
    Put16(archive, 0);
    Put16(archive, 0);
    Put16(archive, static_cast<uint16_t>(items.size()));
    Put16(archive, static_cast<uint16_t>(items.size()));
    // The central directory's size, then its offset, which equals the length of the whole local
    // part.
    Put32(archive, static_cast<uint32_t>(central.size()));
    Put32(archive, static_cast<uint32_t>(local.size()));
    Put16(archive, 0);
    return archive;
}

bool Open(dui::ZipArchive& archive, const std::string& bytes) {
    return archive.Open(bytes.data(), bytes.size(), "");
}

TEST(ZipArchiveTest, NamesOfAnyLengthAreReadWhole) {
    // Lengths around 512 check that names are not cut at a buffer boundary, and 65535 is the most
    // the 16-bit length field holds.
    for (size_t length : {1u, 511u, 512u, 513u, 600u, 4000u, 65535u}) {
        SCOPED_TRACE(length);
        // The name ends in x, so a name cut short would not match the full one.
        std::string name = std::string(length - 1, 'n') + "x";
        dui::ZipArchive archive;
        StderrCapture capture;
        ASSERT_TRUE(Open(archive, StoredArchive({{name, "content"}, {"next.xml", "<Window/>"}})));
        QByteArray content;
        EXPECT_TRUE(archive.Read(QString::fromStdString(name), &content));
        EXPECT_EQ(content, QByteArray("content"));
        // A 511-character prefix must not be found, which shows the name was not truncated.
        if (length > 511) {
            EXPECT_FALSE(archive.Contains(QString::fromStdString(name.substr(0, 511))));
        }
        EXPECT_TRUE(archive.Contains(QStringLiteral("next.xml")));
        // A sound archive writes nothing to standard error.
        EXPECT_EQ(capture.Text(), "");
    }
}

TEST(ZipArchiveTest, ItemClaimingMoreThanTheArchiveHoldsIsRefused) {
    struct Row {
        uint32_t claimed;
        const char* report;
    } rows[] = {
        {0xF0000000u,
         "skin: \"big.xml\" in the skin archive claims 4026531840 bytes, more than the archive "
         "can hold\n"},
        {200000000u,
         "skin: \"big.xml\" in the skin archive claims 200000000 bytes, more than the archive "
         "can hold\n"},
        // Within what deflate could pack, but more than the item holds: damaged.
        {4000u, "skin: \"big.xml\" in the skin archive is damaged\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.claimed);
        dui::ZipArchive archive;
        StderrCapture capture;
        // Open still succeeds, because only the item with the false size is refused.
        ASSERT_TRUE(Open(
            archive, StoredArchive({{"big.xml", "abc", row.claimed}, {"small.xml", "<Window/>"}})));
        EXPECT_FALSE(archive.Contains(QStringLiteral("big.xml")));
        EXPECT_TRUE(archive.Contains(QStringLiteral("small.xml")));
        // The report must match exactly, including the claimed size in decimal and the trailing
        // newline.
        EXPECT_EQ(capture.Text(), row.report);
    }
}

}  // namespace
