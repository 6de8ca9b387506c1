#pragma once
// Everything below a directory, to compare before and after: each item's kind, mode and
// bytes (a link's target), by relative path.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

struct TreeItem {
    char kind;  // 'd' directory, 'f' file, 'l' link
    mode_t mode;
    std::string data;
    bool operator==(const TreeItem& other) const {
        return kind == other.kind && mode == other.mode && data == other.data;
    }
};

using TreeSnapshot = std::map<std::string, TreeItem>;

inline TreeSnapshot SnapshotTree(const std::filesystem::path& root) {
    TreeSnapshot tree;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::filesystem::path& path = it->path();
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) continue;
        TreeItem item{'f', static_cast<mode_t>(info.st_mode & 07777), {}};
        if (S_ISDIR(info.st_mode)) {
            item.kind = 'd';
        } else if (S_ISLNK(info.st_mode)) {
            item.kind = 'l';
            item.data = std::filesystem::read_symlink(path, error).string();
        } else {
            std::ifstream in(path, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            item.data = bytes.str();
        }
        tree[std::filesystem::relative(path, root).string()] = item;
    }
    return tree;
}

// The first path whose item differs, for a failure message; empty when the trees are equal.
inline std::string FirstDifference(const TreeSnapshot& a, const TreeSnapshot& b) {
    for (const auto& [path, item] : a) {
        auto it = b.find(path);
        if (it == b.end() || !(it->second == item)) return path;
    }
    for (const auto& [path, item] : b) {
        if (a.find(path) == a.end()) return path;
    }
    return {};
}
