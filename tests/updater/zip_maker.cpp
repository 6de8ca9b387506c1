/*
 * Writes zip archives for the tests through minizip, one entry per ZipMakerItem, stopping at the
 * first failing call. Items can be Unix or DOS made, directories, or raw entries whose bytes are
 * stored as given.
 */
#include "tests/updater/zip_maker.h"

#include <sys/stat.h>
#include <zip.h>

#include <memory>

namespace {

struct ZipCloser {
    void operator()(void* zip) const { zipClose(zip, nullptr); }
};

// The high byte names the host system and the low byte the zip spec version, as the zip format
// defines for "version made by".
constexpr uLong kMadeByUnix = (3 << 8) | 20;
constexpr uLong kMadeByDos = 20;

}  // namespace

bool MakeZip(const std::string& path, const std::vector<ZipMakerItem>& items) {
    std::unique_ptr<void, ZipCloser> zip(zipOpen64(path.c_str(), APPEND_STATUS_CREATE));
    if (!zip) return false;
    for (const ZipMakerItem& item : items) {
        zip_fileinfo info{};
        info.tmz_date.tm_year = 2024;
        info.tmz_date.tm_mon = 2;
        info.tmz_date.tm_mday = 15;
        info.tmz_date.tm_hour = 12;
        // Unix modes sit in the upper 16 bits of the external attributes; 0x10 is the DOS
        // directory bit, set for directories either way.
        info.external_fa = item.madeOnUnix ? static_cast<uLong>(item.mode) << 16 : 0;
        if (S_ISDIR(item.mode)) info.external_fa |= 0x10;
        if (zipOpenNewFileInZip4_64(zip.get(), item.name.c_str(), &info, nullptr, 0, nullptr, 0,
                                    nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, item.raw ? 1 : 0,
                                    -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                    item.madeOnUnix ? kMadeByUnix : kMadeByDos, 0, 0) != ZIP_OK) {
            return false;
        }
        if (!item.data.empty() &&
            zipWriteInFileInZip(zip.get(), item.data.data(),
                                static_cast<unsigned>(item.data.size())) != ZIP_OK) {
            return false;
        }
        // A raw entry is closed with the stated uncompressed size and a zero CRC, so no check of
        // the stored bytes happens here.
        const int rc = item.raw ? zipCloseFileInZipRaw64(zip.get(), item.rawSize, 0)
                                : zipCloseFileInZip(zip.get());
        if (rc != ZIP_OK) return false;
    }
    return true;
}
