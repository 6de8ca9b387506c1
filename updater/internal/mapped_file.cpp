/*
 * Maps a regular file read-only in full; if anything fails the object stays not open, with no
 * error reported.
 */
#include "updater/internal/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/codepage.h"

// An empty file counts as open with null data, since a zero-length mapping cannot be made. The
// descriptor is closed at the end, and the mapping stays valid without it.
CMappedFile::CMappedFile(const std::u16string& path) {
    const int fd = open(ToNativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        size_ = static_cast<std::size_t>(info.st_size);
        if (size_ == 0) {
            open_ = true;
        } else {
            void* mapped = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
            if (mapped != MAP_FAILED) {
                // Read once from start to end.
                madvise(mapped, size_, MADV_SEQUENTIAL);
                data_ = static_cast<const unsigned char*>(mapped);
                open_ = true;
            }
        }
    }
    close(fd);
}

CMappedFile::~CMappedFile() {
    if (data_) munmap(const_cast<unsigned char*>(data_), size_);
}
