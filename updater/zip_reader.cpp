/*
 * Unpacks single items of a zip archive with minizip reading from a memory map of it. The
 * constructor walks the central directory once and keeps each item's position, so GetItem and
 * UnzipItem jump straight to an item by index. UnzipItem checks name and link flag, then makes a
 * directory or has WriteItem open the file and WriteData fill it, inflated whole by libdeflate or
 * streamed through minizip, with length and CRC checked. Calls on one reader share its current
 * item, buffer and decompressor, so they must not overlap.
 */
#include "updater/zip_reader.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>
#include <zlib.h>

#include <cerrno>
#include <utility>

#include "platform/codepage.h"
#include "platform/file_descriptor.h"
#include "platform/files.h"
#include "updater/internal/mapped_zip_io.h"

namespace {

constexpr std::size_t kReadPiece = 256 * 1024;
// Items up to this size, packed and unpacked, are inflated in one piece by libdeflate, which
// is about twice as fast as zlib's stream; larger ones stream through zlib.
constexpr uint64_t kWholeItem = 16 << 20;
// An empty file's deflate stream is a few bytes; anything this long is garbage.
constexpr uint64_t kLongestEmptyStream = 65536;
constexpr uLong kMadeByUnix = 3;

// Closes the archive's current item with its owner; Close reports the CRC check.
class CurrentItem {
public:
    explicit CurrentItem(unzFile zip) : zip_(zip) {}
    ~CurrentItem() {
        if (zip_) unzCloseCurrentFile(zip_);
    }
    CurrentItem(const CurrentItem&) = delete;
    CurrentItem& operator=(const CurrentItem&) = delete;
    // std::exchange empties zip_ so the destructor does not close the item again; only this call's
    // result is reported, while the destructor's is dropped on early returns.
    int Close() { return unzCloseCurrentFile(std::exchange(zip_, nullptr)); }

private:
    unzFile zip_;
};

// Zlib codes reach here through minizip's reads, for example Z_DATA_ERROR from a broken stream
// becomes kZipFlate; UNZ_OK and Z_OK are both 0. Anything unlisted, such as minizip's CRC or
// bad-archive errors, counts as kZipCorrupt.
int CodeOf(int minizipResult) {
    switch (minizipResult) {
        case UNZ_OK:
            return kZipOk;
        case Z_DATA_ERROR:
        case Z_STREAM_ERROR:
        case Z_MEM_ERROR:
        case Z_BUF_ERROR:
        case Z_NEED_DICT:
            return kZipFlate;
        case UNZ_ERRNO:
            return kZipRead;
        case UNZ_PARAMERROR:
            return kZipArgs;
        default:
            return kZipCorrupt;
    }
}

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// minizip's date holds the full year and months counted from 0, so only the year is shifted; the
// result is local time, with tm_isdst -1 letting mktime decide about daylight saving.
std::time_t TimeOf(const tm_unz& dos) {
    std::tm tm{};
    tm.tm_year = static_cast<int>(dos.tm_year) - 1900;
    tm.tm_mon = static_cast<int>(dos.tm_mon);
    tm.tm_mday = static_cast<int>(dos.tm_mday);
    tm.tm_hour = static_cast<int>(dos.tm_hour);
    tm.tm_min = static_cast<int>(dos.tm_min);
    tm.tm_sec = static_cast<int>(dos.tm_sec);
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

}  // namespace

std::u16string FormatZipMessage(int code) {
    switch (code) {
        case kZipOk:
            return u"success";
        case kZipNotOpenable:
            return u"the archive could not be opened";
        case kZipNoFile:
            return u"a file or directory could not be created";
        case kZipWrite:
            return u"could not write to the file";
        case kZipNotFound:
            return u"no such item in the archive";
        case kZipCorrupt:
            return u"the archive is corrupt";
        case kZipRead:
            return u"could not read the archive";
        case kZipPassword:
            return u"the item is encrypted and needs a password";
        case kZipArgs:
            return u"invalid arguments";
        case kZipUnsafeName:
            return u"the item's name leads outside the target directory";
        case kZipLinkItem:
            return u"the item is a link";
        case kZipFlate:
            return u"an internal error in the de/inflation code";
        default:
            return u"unknown zip result code";
    }
}

// Rejects empty names, names starting with a separator, a drive such as "C:x", embedded zeros and
// any ".." part between either kind of separator. Example: a\..\b fails at its second part, while
// "a..b/c" and "dir/" pass.
bool IsSafeItemName(std::u16string_view name) {
    if (name.empty() || IsSeparator(name[0])) return false;
    if (name.size() >= 2 && name[1] == u':') return false;
    if (name.find(u'\0') != std::u16string_view::npos) return false;
    std::size_t start = 0;
    // The <= runs one more round after the last separator, so a final part such as the ".." of
    // "a/.." is checked too; a trailing separator gives an empty part, which passes.
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        if (name.substr(start, end - start) == u"..") return false;
        start = end + 1;
    }
    return true;
}

CZipReader::CZipReader(std::u16string_view path, const std::string& password)
    : file_(std::make_unique<CMappedFile>(std::u16string(path))), password_(password) {
    zlib_filefunc64_def functions = MappedZipFunctions(*file_);
    zip_ = unzOpen2_64(ToNativePath(path).c_str(), &functions);
    if (!zip_) return;
    int rc = unzGoToFirstFile(zip_);
    for (; rc == UNZ_OK; rc = unzGoToNextFile(zip_)) {
        unz64_file_pos position{};
        unzGetFilePos64(zip_, &position);
        positions_.emplace_back(position.pos_in_zip_directory, position.num_of_file);
    }
    // A walk that stops on an error keeps the items found so far; GetItemCount reports both.
    if (rc != UNZ_END_OF_LIST_OF_FILE) listResult_ = CodeOf(rc);
}

CZipReader::~CZipReader() {
    if (zip_) unzClose(zip_);
}

int CZipReader::SetBaseDirectory(std::u16string_view directory) {
    if (directory.empty()) return kZipArgs;
    baseDir_ = directory;
    if (!IsSeparator(baseDir_.back())) baseDir_ += u'/';
    return kZipOk;
}

int CZipReader::GetItemCount(int* count) const {
    if (!zip_) return kZipArgs;
    *count = static_cast<int>(positions_.size());
    return listResult_;
}

int CZipReader::GoTo(int index) {
    if (!zip_ || index < 0 || static_cast<std::size_t>(index) >= positions_.size()) {
        return kZipNotFound;
    }
    unz64_file_pos position{positions_[index].first, positions_[index].second};
    return CodeOf(unzGoToFilePos64(zip_, &position));
}

int CZipReader::GetItem(int index, ZipItemInfo* info) {
    if (int rc = GoTo(index); rc != kZipOk) return rc;
    unz_file_info64 raw{};
    if (int rc = unzGetCurrentFileInfo64(zip_, &raw, nullptr, 0, nullptr, 0, nullptr, 0);
        rc != UNZ_OK) {
        return CodeOf(rc);
    }
    std::string name(raw.size_filename, '\0');
    if (int rc = unzGetCurrentFileInfo64(zip_, &raw, name.data(), raw.size_filename + 1, nullptr, 0,
                                         nullptr, 0);
        rc != UNZ_OK) {
        return CodeOf(rc);
    }
    // Bit 11 marks UTF-8 names; others are in the code page of the machine that made them.
    info->name = MultiByteToWide((raw.flag & 0x800) ? CodePage::Utf8 : CodePage::Ansi, name);
    info->compressedSize = raw.compressed_size;
    info->uncompressedSize = raw.uncompressed_size;
    info->encrypted = (raw.flag & 1) != 0;
    info->deflated = raw.compression_method == Z_DEFLATED;
    // Example: external attributes 0x81A40000 from a Unix archive give mode 0100644, a regular
    // file, so mode becomes 0644; from another host the mode is 0.
    const bool unix = (raw.version >> 8) == kMadeByUnix;
    const uint32_t unixMode = static_cast<uint32_t>(raw.external_fa >> 16);
    info->isLink = unix && S_ISLNK(unixMode);
    // A trailing separator, the DOS directory attribute 0x10 or a Unix directory mode each marks a
    // directory.
    info->isDirectory = (!info->name.empty() && IsSeparator(info->name.back())) ||
                        (raw.external_fa & 0x10) != 0 || (unix && S_ISDIR(unixMode));
    info->mode = unix ? (unixMode & 07777) : 0;
    info->crc = static_cast<uint32_t>(raw.crc);
    info->modified = TimeOf(raw.tmu_date);
    return kZipOk;
}

int CZipReader::UnzipItem(int index, std::u16string_view name) {
    ZipItemInfo info;
    if (int rc = GetItem(index, &info); rc != kZipOk) return rc;
    if (baseDir_.empty()) return kZipArgs;
    if (!IsSafeItemName(name)) return kZipUnsafeName;
    if (info.isLink) return kZipLinkItem;

    std::u16string target = baseDir_ + std::u16string(name);
    for (char16_t& c : target) {
        if (c == u'\\') c = u'/';
    }
    if (info.isDirectory || target.back() == u'/') {
        return CreateDirectoryTree(target) ? kZipOk : kZipNoFile;
    }
    return WriteItem(info, target);
}

int CZipReader::WriteWhole(const ZipItemInfo& info, int fd) {
    int method = 0;
    int level = 0;
    // Opened raw, so minizip inflates nothing and only locates the packed data.
    if (int rc = unzOpenCurrentFile2(zip_, &method, &level, 1); rc != UNZ_OK) return CodeOf(rc);
    CurrentItem item(zip_);
    // The packed data straight from the mapped archive.
    const ZPOS64_T start = unzGetCurrentFileZStreamPos64(zip_);
    // Keeps the read inside the mapping: with start 100 in a 1000-byte file, a packed size of 950
    // exceeds the 900 bytes left and gives kZipRead.
    if (start > file_->size() || info.compressedSize > file_->size() - start) return kZipRead;
    if (!decompressor_) decompressor_.reset(libdeflate_alloc_decompressor());
    if (!decompressor_) return kZipFlate;
    buffer_.resize(static_cast<std::size_t>(info.uncompressedSize));
    std::size_t out = 0;
    // libdeflate is given the exact output size; a stream yielding fewer bytes than
    // uncompressedSize fails as kZipFlate too.
    if (libdeflate_deflate_decompress(decompressor_.get(), file_->data() + start,
                                      static_cast<std::size_t>(info.compressedSize), buffer_.data(),
                                      buffer_.size(), &out) != LIBDEFLATE_SUCCESS ||
        out != buffer_.size()) {
        return kZipFlate;
    }
    // What minizip checks when it inflates an item itself.
    if (libdeflate_crc32(0, buffer_.data(), buffer_.size()) != info.crc) return kZipCorrupt;
    if (!WriteFully(fd, std::string_view(buffer_.data(), buffer_.size()))) return kZipWrite;
    return CodeOf(item.Close());
}

int CZipReader::CheckEmptyStream(const ZipItemInfo& info) {
    // A stored item, or one with no packed bytes, has no stream to check.
    if (!info.deflated || info.compressedSize == 0) return kZipOk;
    if (info.compressedSize > kLongestEmptyStream) return kZipFlate;
    int method = 0;
    int level = 0;
    if (int rc = unzOpenCurrentFile2(zip_, &method, &level, 1); rc != UNZ_OK) return CodeOf(rc);
    CurrentItem item(zip_);
    std::string raw(static_cast<std::size_t>(info.compressedSize), '\0');
    if (unzReadCurrentFile(zip_, raw.data(), static_cast<unsigned>(raw.size())) !=
        static_cast<int>(raw.size())) {
        return kZipRead;
    }
    z_stream stream{};
    // Negative window bits select a raw deflate stream, without the zlib header, as stored in zip
    // items.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return kZipFlate;
    // Any output at all disproves emptiness, so a small buffer suffices; a stream with more data
    // does not reach Z_STREAM_END in this one call.
    char out[64];
    stream.next_in = reinterpret_cast<Bytef*>(raw.data());
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = reinterpret_cast<Bytef*>(out);
    stream.avail_out = sizeof out;
    const int rc = inflate(&stream, Z_FINISH);
    const bool empty = rc == Z_STREAM_END && stream.total_out == 0;
    inflateEnd(&stream);
    return empty ? kZipOk : kZipFlate;
}

int CZipReader::WriteItem(const ZipItemInfo& info, const std::u16string& path) {
    // An encrypted item without a password is refused before any file is created.
    if (info.encrypted && password_.empty()) return kZipPassword;
    const std::string target = ToNativePath(path);
    // Never through a link that may lie in the way.
    const mode_t mode = info.mode != 0 ? (info.mode & 0777) : 0644;
    // O_TRUNC overwrites an existing file in place; O_NOFOLLOW makes open fail when the last path
    // part is a link.
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW;
    CFileDescriptor file(open(target.c_str(), flags, mode));
    // Directories are made only for the first item that needs them.
    if (!file.IsOpen() && errno == ENOENT &&
        CreateDirectoryTree(path.substr(0, path.rfind(u'/')))) {
        file = CFileDescriptor(open(target.c_str(), flags, mode));
    }
    if (!file.IsOpen()) return kZipNoFile;
    int rc = WriteData(info, file.get());
    if (rc == kZipOk) {
        // Set again after writing because open applies the mode only on creation and through the
        // umask.
        fchmod(file.get(), mode);
        const timespec times[2] = {{info.modified, 0}, {info.modified, 0}};
        futimens(file.get(), times);
        if (!file.Close()) rc = kZipWrite;
    }
    // A broken item must not stay in the unpack directory as if it were whole; an empty item
    // whose stream fails to inflate stays the empty file that the updater tolerates.
    const bool tolerated = rc == kZipFlate && info.uncompressedSize == 0;
    if (rc != kZipOk && !tolerated) unlink(target.c_str());
    return rc;
}

int CZipReader::WriteData(const ZipItemInfo& info, int fd) {
    // A declared empty item must carry an empty stream before the streaming path below copies its
    // zero bytes.
    if (info.uncompressedSize == 0) {
        if (int rc = CheckEmptyStream(info); rc != kZipOk) return rc;
    }
    // Example: a deflated 5 MiB item goes whole; a 20 MiB one, a stored one, an encrypted one or
    // an empty one streams through minizip.
    if (info.deflated && !info.encrypted && info.uncompressedSize > 0 &&
        info.uncompressedSize <= kWholeItem && info.compressedSize <= kWholeItem) {
        return WriteWhole(info, fd);
    }
    const int rc =
        unzOpenCurrentFilePassword(zip_, password_.empty() ? nullptr : password_.c_str());
    if (rc != UNZ_OK) return CodeOf(rc);
    CurrentItem item(zip_);
    buffer_.resize(kReadPiece);
    uint64_t total = 0;
    for (;;) {
        const int n =
            unzReadCurrentFile(zip_, buffer_.data(), static_cast<unsigned>(buffer_.size()));
        // A negative count is a minizip or zlib error; zero ends the item.
        if (n < 0) return CodeOf(n);
        if (n == 0) break;
        if (!WriteFully(fd, std::string_view(buffer_.data(), static_cast<std::size_t>(n)))) {
            return kZipWrite;
        }
        total += static_cast<uint64_t>(n);
    }
    // A deflate stream that ends early leaves the item short without any error of its own.
    if (total != info.uncompressedSize) return kZipFlate;
    // Closing compares the CRC of what was read; a mismatch comes back as minizip's CRC error,
    // which CodeOf maps to kZipCorrupt.
    return CodeOf(item.Close());
}
