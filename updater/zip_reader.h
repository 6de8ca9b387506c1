#pragma once
// A zip reader over minizip with the codes the updater reads: 0 is success, kZipFlate the
// inflate failure, and every code has a text (FormatZipMessage). Items are unpacked below
// a base directory only: a name that is absolute or climbs out with "..", and a link
// item, are refused and nothing is written for them.
#include <libdeflate.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CMappedFile;

constexpr int kZipOk = 0;
// The updater's own code for an archive that cannot be opened.
constexpr int kZipNotOpenable = -1;
constexpr int kZipNoFile = 0x00000200;
constexpr int kZipWrite = 0x00000400;
constexpr int kZipNotFound = 0x00000500;
constexpr int kZipCorrupt = 0x00000700;
constexpr int kZipRead = 0x00000800;
constexpr int kZipPassword = 0x00001000;
constexpr int kZipArgs = 0x00010000;
constexpr int kZipUnsafeName = 0x00020000;
constexpr int kZipLinkItem = 0x00040000;
constexpr int kZipFlate = 0x05000000;

std::u16string FormatZipMessage(int code);

// False for an empty name, an absolute one ("/x", "\x", "C:x") and one with a ".."
// part; "/" and "\" both separate.
bool IsSafeItemName(std::u16string_view name);

struct ZipItemInfo {
    std::u16string name;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    bool isDirectory = false;
    bool isLink = false;
    bool encrypted = false;
    bool deflated = false;
    uint32_t mode = 0;  // permission bits when the archive was made on Unix, else 0
    uint32_t crc = 0;   // CRC-32 of the item's data
    std::time_t modified = 0;
};

class CZipReader {
public:
    // The password is ANSI text; empty means none. IsOpen tells whether it worked.
    CZipReader(std::u16string_view path, const std::string& password);
    ~CZipReader();
    CZipReader(const CZipReader&) = delete;
    CZipReader& operator=(const CZipReader&) = delete;

    bool IsOpen() const { return zip_ != nullptr; }
    int SetBaseDirectory(std::u16string_view directory);
    int GetItemCount(int* count) const;
    int GetItem(int index, ZipItemInfo* info);
    // Unpacks item `index` to base directory + `name` ("\" counts as "/"), creating the
    // directories on the way; a directory item creates its directory. An item that fails
    // leaves no file behind, except the empty file of an empty item that fails to inflate.
    int UnzipItem(int index, std::u16string_view name);

private:
    int GoTo(int index);
    int WriteItem(const ZipItemInfo& info, const std::u16string& target);
    // The current item's data into the open file `fd`.
    int WriteData(const ZipItemInfo& info, int fd);
    // A deflated item in one piece through libdeflate.
    int WriteWhole(const ZipItemInfo& info, int fd);
    int CheckEmptyStream(const ZipItemInfo& info);

    // The archive mapped into memory, which minizip reads through; before zip_, which uses it.
    std::unique_ptr<CMappedFile> file_;
    void* zip_ = nullptr;  // unzFile
    std::string password_;
    std::u16string baseDir_;
    // Where each item's central-directory entry is, in archive order.
    std::vector<std::pair<uint64_t, uint64_t>> positions_;
    int listResult_ = kZipOk;
    std::vector<char> buffer_;
    struct DecompressorFree {
        void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
    };
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor_;
};
