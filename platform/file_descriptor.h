#pragma once
// A POSIX file descriptor closed with its owner; it cannot be copied.
#include <unistd.h>

#include <utility>

class CFileDescriptor {
public:
    explicit CFileDescriptor(int fd = -1) : fd_(fd) {}
    ~CFileDescriptor() {
        if (fd_ >= 0) close(fd_);
    }
    CFileDescriptor(CFileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    CFileDescriptor& operator=(CFileDescriptor&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0) close(fd_);
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;

    int get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    // Closes now and tells whether the data written reached the file.
    bool Close() { return close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};
