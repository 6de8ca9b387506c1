/*
 * File-system calls on wide paths: each converts the path to its native UTF-8 form and calls POSIX
 * directly. CFile wraps a stdio stream opened through open and fdopen. AppendToFile,
 * WriteWholeFile and ReadWholeFile each open one CFile, use it and let its destructor close it.
 * WriteFully and CopyFileData work on descriptors the caller already holds.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/codepage.h"

bool PathExists(std::u16string_view path) {
    struct stat st;
    return stat(ToNativePath(path).c_str(), &st) == 0;
}

bool IsDirectory(std::u16string_view path) {
    struct stat st;
    return stat(ToNativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDirectory(std::u16string_view path) {
    return mkdir(ToNativePath(path).c_str(), 0777) == 0;
}

bool CreateDirectoryTree(std::u16string_view path) {
    std::string native = ToNativePath(path);
    // The search starts at index 1 so that the leading "/" of an absolute path does not yield an
    // empty name. For "/a/b/c" it makes "/a" and "/a/b", then the line below makes "/a/b/c".
    // Failures such as EEXIST are ignored, and IsDirectory decides the result.
    for (std::size_t slash = native.find('/', 1); slash != std::string::npos;
         slash = native.find('/', slash + 1)) {
        mkdir(native.substr(0, slash).c_str(), 0700);
    }
    mkdir(native.c_str(), 0700);
    return IsDirectory(path);
}

bool AppendToFile(std::u16string_view path, std::string_view bytes) {
    CFile file(path, CFile::Mode::OpenAlwaysAppend);
    // Flush pushes the stream's buffer to the system, so the result covers the bytes just written.
    return file.IsOpen() && file.Write(bytes.data(), bytes.size()) && file.Flush();
}

bool WriteWholeFile(std::u16string_view path, std::string_view bytes) {
    CFile file(path, CFile::Mode::CreateAlways);
    return file.IsOpen() && file.Write(bytes.data(), bytes.size()) && file.Flush();
}

std::optional<std::string> ReadWholeFile(std::u16string_view path) {
    CFile file(path, CFile::Mode::ReadOnly);
    if (!file.IsOpen()) return std::nullopt;
    std::string data;
    char buffer[65536];
    for (std::size_t n; (n = file.Read(buffer, sizeof buffer)) > 0;) data.append(buffer, n);
    return data;
}

bool DeleteFile(std::u16string_view path) { return unlink(ToNativePath(path).c_str()) == 0; }

CFile::CFile(std::u16string_view path, Mode mode) {
    std::string native = ToNativePath(path);
    // O_CLOEXEC keeps the descriptor out of programs this process starts.
    int flags = O_CLOEXEC;
    const char* how = "rb";
    switch (mode) {
        case Mode::OpenAlwaysAppend:
            flags |= O_WRONLY | O_CREAT | O_APPEND;
            how = "ab";
            break;
        case Mode::CreateAlways:
            flags |= O_WRONLY | O_CREAT | O_TRUNC;
            how = "wb";
            break;
        case Mode::ReadOnly:
            flags |= O_RDONLY;
            break;
    }
    int fd = open(native.c_str(), flags, 0666);
    if (fd < 0) return;
    struct stat st;
    // open succeeds on a directory in read-only mode, so a directory is refused here and the
    // object stays closed.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return;
    }
    // The fdopen mode matches the open flags. If fdopen fails, the descriptor is not owned by any
    // stream and is closed here.
    file_ = fdopen(fd, how);
    if (!file_) close(fd);
}

CFile::~CFile() { Close(); }

CFile::CFile(CFile&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}

CFile& CFile::operator=(CFile&& other) noexcept {
    if (this != &other) {
        Close();
        file_ = std::exchange(other.file_, nullptr);
    }
    return *this;
}

bool CFile::Write(const void* data, std::size_t size) {
    return file_ && std::fwrite(data, 1, size, file_) == size;
}

std::size_t CFile::Read(void* data, std::size_t size) {
    return file_ ? std::fread(data, 1, size, file_) : 0;
}

bool CFile::Flush() { return file_ && std::fflush(file_) == 0; }

void CFile::Close() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

bool RenameFile(std::u16string_view from, std::u16string_view to) {
    return std::rename(ToNativePath(from).c_str(), ToNativePath(to).c_str()) == 0;
}

bool WriteFully(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool CopyFileData(int from, int to) {
    // Null offsets make each call use and advance the files' own offsets. Pieces of up to 1 << 30
    // bytes therefore follow on from each other until a call returns 0 at the end of `from`.
    constexpr std::size_t kPiece = 1 << 30;
    bool inKernelCopy = true;
    for (;;) {
        ssize_t n = inKernelCopy ? copy_file_range(from, nullptr, to, nullptr, kPiece, 0)
                                 : sendfile(to, from, nullptr, kPiece);
        if (n < 0 && errno == EINTR) continue;
        // Across file systems of different kinds copy_file_range refuses before copying.
        if (n < 0 && inKernelCopy &&
            (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            // The switch to sendfile is made once and kept for every remaining piece.
            inKernelCopy = false;
            continue;
        }
        if (n < 0) return false;
        if (n == 0) return true;
    }
}
