/*
 * Loads a zip archive held in memory into a table of its items keyed by normalised name. Open
 * gives minizip memory callbacks over the caller's block and inflates each item with one read into
 * a buffer of the size the item claims. It then stores the result, and Read and Contains only
 * consult the table. Each Open starts from an empty table.
 */
#include "zip_archive.h"

#include <minizip/unzip.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace dui {
namespace {

// minizip reads through these callbacks, here over a block of memory.
struct MemoryStream {
    const unsigned char* data;
    uint64_t size;
    uint64_t pos;
};

// The opaque pointer is &stream, so later callbacks receive it as their stream argument.
voidpf ZCALLBACK MemOpen(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK MemRead(voidpf, voidpf stream, void* buf, uLong size) {
    auto* s = static_cast<MemoryStream*>(stream);
    // pos never exceeds size, because MemSeek refuses to move past the end.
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
    // With 100 bytes, SEEK_END plus 0 lands on 100 and is allowed; SEEK_SET plus 101 returns -1
    // and pos stays put.
    if (base + offset > s->size) return -1;
    s->pos = base + offset;
    return 0;
}

int ZCALLBACK MemClose(voidpf, voidpf) { return 0; }
int ZCALLBACK MemError(voidpf, voidpf) { return 0; }

struct UnzCloser {
    void operator()(void* file) const { unzClose(file); }
};

}  // namespace

// "\Skin\Main.XML" becomes "skin/main.xml"; stored keys and looked-up names both pass through
// here.
QString ZipArchive::NormalName(const QString& name) {
    QString normal = name.toLower();
    normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (normal.startsWith(QLatin1Char('/'))) normal.remove(0, 1);
    return normal;
}

bool ZipArchive::Open(const void* data, size_t size, const std::string& password) {
    m_files.clear();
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
    // Declared after stream, so the handle is closed before the stream it reads from goes away.
    std::unique_ptr<void, UnzCloser> zip(unzOpen2_64(nullptr, &io));
    if (!zip) {
        std::fprintf(stderr, "skin: the skin archive cannot be opened (%zu bytes)\n", size);
        return false;
    }
    for (int status = unzGoToFirstFile(zip.get()); status == UNZ_OK;
         status = unzGoToNextFile(zip.get())) {
        char name[512];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip.get(), &info, name, sizeof(name), nullptr, 0, nullptr, 0) !=
            UNZ_OK) {
            continue;
        }
        QString entry = QString::fromUtf8(name);
        // Directory entries have no data to store.
        if (entry.endsWith(QLatin1Char('/'))) continue;
        // An empty password opens the item as unencrypted.
        int opened = password.empty() ? unzOpenCurrentFile(zip.get())
                                      : unzOpenCurrentFilePassword(zip.get(), password.c_str());
        if (opened != UNZ_OK) {
            std::fprintf(stderr, "skin: cannot read \"%s\" in the skin archive\n", name);
            continue;
        }
        QByteArray content(static_cast<qsizetype>(info.uncompressed_size), Qt::Uninitialized);
        // A zero-length item is not read at all: read is 0, matching size 0, and the item is
        // stored empty.
        int read = content.isEmpty() ? 0
                                     : unzReadCurrentFile(zip.get(), content.data(),
                                                          static_cast<unsigned>(content.size()));
        unzCloseCurrentFile(zip.get());
        // The single read must deliver the whole claimed size; fewer bytes or a negative error
        // result counts as damaged.
        if (read != content.size()) {
            std::fprintf(stderr, "skin: \"%s\" in the skin archive is damaged\n", name);
            continue;
        }
        // Names that normalise alike keep the last item read.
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
