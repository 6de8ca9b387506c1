#pragma once
// Everything below a directory, to compare before and after: each item's kind, mode and
// bytes (a link's target), by relative path.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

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

// The tree once the work areas that an install moved aside (".pellora-update-old-...") have
// been removed by the process it started for that, waiting ten seconds at most.
inline TreeSnapshot SnapshotSettledTree(const std::filesystem::path& root) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        bool retired = false;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
            retired |= entry.path().filename().string().rfind(".pellora-update-old-", 0) == 0;
        }
        if (!retired || std::chrono::steady_clock::now() > deadline) return SnapshotTree(root);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
