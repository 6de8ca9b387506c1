#pragma once
// A whole file mapped read-only into memory, unmapped with its owner. The package checks
// read hundreds of megabytes through it without holding a copy.
#include <cstddef>
#include <string>

class CMappedFile {
public:
    explicit CMappedFile(const std::u16string& path);
    ~CMappedFile();
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    // False when the file could not be opened or mapped.
    bool IsOpen() const { return open_; }
    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    bool open_ = false;
    // Null for an empty file, which maps nothing.
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};
