#pragma once
// File systems that a test puts over one of its directories: a small tmpfs, or the
// directory itself again, read-only. Mounting needs root; the tests run in a mount namespace
// of their own (scripts/isolated.sh). Unmounted with the owner.
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>

class ScratchMount {
public:
    // A tmpfs of `bytes` over the directory.
    static ScratchMount Tmpfs(const std::filesystem::path& dir, unsigned long bytes) {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        return ScratchMount(dir, mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0);
    }
    // The directory as it is, but read-only, for root too.
    static ScratchMount ReadOnly(const std::filesystem::path& dir) {
        if (mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0) return {dir, false};
        ScratchMount bound(dir, true);
        // A bind that stayed writable goes with `bound`.
        if (mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            return {dir, false};
        }
        return bound;
    }

    ScratchMount(ScratchMount&& other) noexcept : dir_(other.dir_), mounted_(other.mounted_) {
        other.mounted_ = false;
    }
    ScratchMount& operator=(ScratchMount&&) = delete;
    ~ScratchMount() {
        if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
    }

    // False when it could not be mounted (not root, or no mount namespace of its own).
    bool ok() const { return mounted_; }

private:
    ScratchMount(std::filesystem::path dir, bool mounted)
        : dir_(std::move(dir)), mounted_(mounted) {}

    std::filesystem::path dir_;
    bool mounted_;
};
