#pragma once
// A fresh directory under the system's temporary folder, removed with its owner.
#include <stdlib.h>

#include <filesystem>
#include <string>

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pellora-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        path_ = made ? made : "";
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path as wide text with a trailing "/".
    std::u16string wide() const {
        std::string p = path_.string() + "/";
        return std::u16string(p.begin(), p.end());
    }

private:
    std::filesystem::path path_;
};
