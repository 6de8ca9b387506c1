#pragma once
// Files and directories by wide path. Paths use "/"; a doubled "/" is harmless.
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

bool PathExists(std::u16string_view path);
bool IsDirectory(std::u16string_view path);
// Creates one level; false when it exists already or cannot be made.
bool CreateDirectory(std::u16string_view path);
// Creates the directory and every missing parent; true when it exists afterwards.
bool CreateDirectoryTree(std::u16string_view path);
// Opens or creates the file and appends the bytes at its end.
bool AppendToFile(std::u16string_view path, std::string_view bytes);
// Creates or truncates the file and writes the bytes.
bool WriteWholeFile(std::u16string_view path, std::string_view bytes);
std::optional<std::string> ReadWholeFile(std::u16string_view path);
bool DeleteFile(std::u16string_view path);

// An open file that is closed with its owner.
class CFile {
public:
    enum class Mode {
        OpenAlwaysAppend,  // open or create, write at the end
        CreateAlways,      // create or truncate
        ReadOnly,
    };

    CFile() = default;
    CFile(std::u16string_view path, Mode mode);
    ~CFile();
    CFile(CFile&& other) noexcept;
    CFile& operator=(CFile&& other) noexcept;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    bool Write(const void* data, std::size_t size);
    std::size_t Read(void* data, std::size_t size);
    bool Flush();
    void Close();

private:
    std::FILE* file_ = nullptr;
};

// Writes every byte to the open descriptor, again after an interruption or a short write.
// False on the first failure, with errno set.
bool WriteFully(int fd, std::string_view bytes);

// Copies what is left of the open file `from` to the open file `to`, in the kernel:
// copy_file_range, or sendfile where the two file systems cannot share it. False on the
// first failure, with errno set.
bool CopyFileData(int from, int to);

// Replaces `to` by `from` in one step.
bool RenameFile(std::u16string_view from, std::u16string_view to);
