/*
 * Gives minizip read-only callbacks whose stream is just a position over the mapped bytes. Each
 * Open makes a new MappedStream, and Close deletes it.
 */
#include "updater/internal/mapped_zip_io.h"

#include <algorithm>
#include <cstring>

namespace {

struct MappedStream {
    const CMappedFile* file;
    ZPOS64_T position = 0;
};

// The path is ignored; write mode or an unopened file makes the open fail.
voidpf ZCALLBACK Open(voidpf opaque, const void*, int mode) {
    const auto* file = static_cast<const CMappedFile*>(opaque);
    if ((mode & ZLIB_FILEFUNC_MODE_WRITE) != 0 || !file->IsOpen()) return nullptr;
    return new MappedStream{file};
}

// Copies up to size bytes from the position; at or past the end it copies nothing and returns 0.
uLong ZCALLBACK Read(voidpf, voidpf opaque, void* buffer, uLong size) {
    auto* stream = static_cast<MappedStream*>(opaque);
    const ZPOS64_T end = stream->file->size();
    const uLong n = static_cast<uLong>(
        std::min<ZPOS64_T>(size, end - std::min<ZPOS64_T>(stream->position, end)));
    if (n > 0) std::memcpy(buffer, stream->file->data() + stream->position, n);
    stream->position += n;
    return n;
}

uLong ZCALLBACK Write(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK Tell(voidpf, voidpf opaque) {
    return static_cast<MappedStream*>(opaque)->position;
}

// Refuses any target past the end: with 100 bytes, SEEK_END with offset 0 lands on 100, and offset
// 1 returns -1.
long ZCALLBACK Seek(voidpf, voidpf opaque, ZPOS64_T offset, int origin) {
    auto* stream = static_cast<MappedStream*>(opaque);
    ZPOS64_T base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = stream->position;
    if (origin == ZLIB_FILEFUNC_SEEK_END) base = stream->file->size();
    if (offset > stream->file->size() - std::min<ZPOS64_T>(base, stream->file->size())) return -1;
    stream->position = base + offset;
    return 0;
}

int ZCALLBACK Close(voidpf, voidpf opaque) {
    delete static_cast<MappedStream*>(opaque);
    return 0;
}

int ZCALLBACK Error(voidpf, voidpf) { return 0; }

}  // namespace

// The file travels as minizip's opaque pointer, cast from const because the struct takes a plain
// pointer; the callbacks only read through it.
zlib_filefunc64_def MappedZipFunctions(const CMappedFile& file) {
    return zlib_filefunc64_def{Open, Read,  Write, Tell,
                               Seek, Close, Error, const_cast<CMappedFile*>(&file)};
}
