#pragma once
// A fresh directory under the temporary directory, removed with everything in it.
#include <cstdlib>
#include <filesystem>
#include <string>

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pellora-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The directory as the updater writes directories: wide, ending in "/".
    std::u16string Wide() const {
        std::string text = path_.string() + "/";
        return std::u16string(text.begin(), text.end());
    }

private:
    std::filesystem::path path_;
};
