/*
 * Builds an in-memory table of a zip archive's items from a block of bytes. Open gives minizip a
 * set of memory callbacks over the block and walks every item. For each one it checks the claimed
 * size against the archive's size, inflates the item in pieces and stores it under its normalised
 * name. Read and Contains only look names up in that table, and Open appends each item's bytes to
 * its own buffer, so the caller's block is not needed once Open returns.
 */
#include "dui/resources/zip_archive.h"

#include <minizip/unzip.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace dui {
namespace {

// minizip reads through these callbacks, here over a block of memory.
struct MemoryStream {
    const unsigned char* data;
    uint64_t size;
    uint64_t pos;
};

// The opaque pointer is the MemoryStream itself, so every later callback gets it as its stream
// argument; the file name minizip passes is ignored.
voidpf ZCALLBACK MemOpen(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK MemRead(voidpf, voidpf stream, void* buf, uLong size) {
    auto* s = static_cast<MemoryStream*>(stream);
    // MemSeek never lets pos pass size, so this cannot wrap; at the end it is 0 and the read
    // returns 0 bytes.
    uint64_t left = s->size - s->pos;
    uLong n = static_cast<uLong>(std::min<uint64_t>(left, size));
    std::memcpy(buf, s->data + s->pos, n);
    s->pos += n;
    return n;
}

uLong ZCALLBACK MemWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK MemTell(voidpf, voidpf stream) {
    return static_cast<MemoryStream*>(stream)->pos;
}

long ZCALLBACK MemSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* s = static_cast<MemoryStream*>(stream);
    uint64_t base = origin == ZLIB_FILEFUNC_SEEK_SET   ? 0
                    : origin == ZLIB_FILEFUNC_SEEK_CUR ? s->pos
                                                       : s->size;
    // Seeking to exactly the end is allowed, past it fails: with 100 bytes, SEEK_END plus 0 gives
    // pos 100, while SEEK_SET plus 101 returns -1 and leaves pos as it was.
    if (base + offset > s->size) return -1;
    s->pos = base + offset;
    return 0;
}

int ZCALLBACK MemClose(voidpf, voidpf) { return 0; }
int ZCALLBACK MemError(voidpf, voidpf) { return 0; }

struct UnzCloser {
    // unzClose ends by calling MemClose, which has nothing to free.
    void operator()(void* file) const { unzClose(file); }
};

// Deflate packs at most 1032 bytes into one; an item claiming more than that many times the
// archive's whole size is lying.
constexpr uint64_t kMaxInflateRatio = 1032;

// The current item's information and its name, whatever the name's length.
bool CurrentItem(unzFile zip, unz_file_info64* info, std::string* name) {
    // This first call passes no name buffer; it only learns the name's length in size_filename.
    if (unzGetCurrentFileInfo64(zip, info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        return false;
    }
    // The second call fills exactly that many bytes; the std::string keeps its own terminator, so
    // name.c_str() is usable afterwards.
    name->assign(info->size_filename, '\0');
    return unzGetCurrentFileInfo64(zip, info, name->data(), info->size_filename, nullptr, 0,
                                   nullptr, 0) == UNZ_OK;
}

// Reads the open item in pieces, so that memory follows the data actually inflated rather
// than the size the item claims; true when exactly `expected` bytes came.
bool ReadCurrentItem(unzFile zip, uint64_t expected, QByteArray* content) {
    char piece[16384];
    for (;;) {
        // A negative result is an inflate or decryption error; 0 means the item has ended.
        int read = unzReadCurrentFile(zip, piece, sizeof piece);
        if (read < 0) return false;
        if (read == 0) break;
        // Stops as soon as the data would pass the claimed size, so content never grows beyond
        // `expected`.
        if (static_cast<uint64_t>(content->size()) + static_cast<uint64_t>(read) > expected) {
            return false;
        }
        content->append(piece, read);
    }
    // Too few bytes also fails; a zero-length item ends on its first read and succeeds with 0 ==
    // 0.
    return static_cast<uint64_t>(content->size()) == expected;
}

}  // namespace

// Stored keys and looked-up names both pass through here: "\Skin\Main.XML" becomes
// "skin/main.xml".
QString ZipArchive::NormalName(const QString& name) {
    QString normal = name.toLower();
    normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (normal.startsWith(QLatin1Char('/'))) normal.remove(0, 1);
    return normal;
}

bool ZipArchive::Open(const void* data, size_t size, const std::string& password) {
    m_files.clear();
    // stream lives in this frame; zip is declared after it, so the handle is closed before the
    // stream it reads from goes away.
    MemoryStream stream{static_cast<const unsigned char*>(data), size, 0};
    zlib_filefunc64_def io{};
    io.zopen64_file = MemOpen;
    io.zread_file = MemRead;
    io.zwrite_file = MemWrite;
    io.ztell64_file = MemTell;
    io.zseek64_file = MemSeek;
    io.zclose_file = MemClose;
    io.zerror_file = MemError;
    io.opaque = &stream;
    std::unique_ptr<void, UnzCloser> zip(unzOpen2_64(nullptr, &io));
    if (!zip) {
        std::fprintf(stderr, "skin: the skin archive cannot be opened (%zu bytes)\n", size);
        return false;
    }
    for (int status = unzGoToFirstFile(zip.get()); status == UNZ_OK;
         status = unzGoToNextFile(zip.get())) {
        std::string name;
        unz_file_info64 info;
        if (!CurrentItem(zip.get(), &info, &name)) continue;
        QString entry = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        // Directory entries carry no data.
        if (entry.endsWith(QLatin1Char('/'))) continue;
        // The size is the archive's own claim; no item of a real archive inflates beyond what
        // deflate can pack into the whole archive.
        if (info.uncompressed_size / kMaxInflateRatio > size) {
            // Dividing instead of multiplying cannot overflow: in a 10,000-byte archive an item
            // claiming 20,000,000 bytes gives 19,379, above 10,000, and is skipped.
            std::fprintf(stderr,
                         "skin: \"%s\" in the skin archive claims %llu bytes, more than the "
                         "archive can hold\n",
                         name.c_str(), static_cast<unsigned long long>(info.uncompressed_size));
            continue;
        }
        // An empty password opens the item as unencrypted.
        int opened = password.empty() ? unzOpenCurrentFile(zip.get())
                                      : unzOpenCurrentFilePassword(zip.get(), password.c_str());
        if (opened != UNZ_OK) {
            std::fprintf(stderr, "skin: cannot read \"%s\" in the skin archive\n", name.c_str());
            continue;
        }
        QByteArray content;
        bool complete = ReadCurrentItem(zip.get(), info.uncompressed_size, &content);
        // The item is closed whether or not the read completed, before moving to the next one.
        unzCloseCurrentFile(zip.get());
        if (!complete) {
            std::fprintf(stderr, "skin: \"%s\" in the skin archive is damaged\n", name.c_str());
            continue;
        }
        // Names that normalise alike, such as "A.png" and "a.PNG", keep the last item read.
        m_files[NormalName(entry)] = content;
    }
    // True even when every item was skipped; Empty tells that case apart.
    return true;
}

bool ZipArchive::Read(const QString& name, QByteArray* content) const {
    auto it = m_files.find(NormalName(name));
    if (it == m_files.end()) return false;
    *content = it->second;
    return true;
}

bool ZipArchive::Contains(const QString& name) const {
    return m_files.count(NormalName(name)) != 0;
}

}  // namespace dui
