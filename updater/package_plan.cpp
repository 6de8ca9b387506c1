/*
 * Judges a zip package from its directory alone. ReadPackageItems lists the items, then
 * FindNameConflicts, FindMissingRoom and FindUnwritableDirectory each return log lines about them.
 * All three skip the same items through Installable and work on InstallName's normalised names, so
 * they agree on which names reach the disk. Room is estimated per file system with statvfs, and
 * writability is tested by creating and removing a probe file in each existing target directory.
 */
#include "updater/package_plan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include "platform/ansi_text.h"
#include "platform/codepage.h"
#include "platform/install_transaction.h"
#include "updater/format_w.h"

namespace {

// Journal, file-system and directory entries beside the items' own blocks.
constexpr unsigned long long kSpareBytes = 1 << 20;

// An item whose name normalises to nothing, such as "./", is left out like an unsafe name or a
// link.
bool Installable(const ZipItemInfo& item) {
    return IsSafeItemName(item.name) && !item.isLink && !InstallName(item.name).empty();
}

// Only ASCII letters fold, so names that differ only in letters such as "Ä" and "ä" are not
// reported as differing in case.
std::u16string Folded(std::u16string text) {
    for (char16_t& c : text) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return text;
}

// The name's parents, shortest first.
std::vector<std::u16string> ParentsOf(const std::u16string& name) {
    std::vector<std::u16string> parents;
    // For example, "a/b/c" gives "a" then "a/b", and a name without "/" gives none.
    for (std::size_t slash = name.find(u'/'); slash != std::u16string::npos;
         slash = name.find(u'/', slash + 1)) {
        parents.push_back(name.substr(0, slash));
    }
    return parents;
}

struct Need {
    unsigned long long bytes = 0;
    unsigned long long inodes = 0;
};

Need NeedOn(const std::vector<ZipItemInfo>& items, unsigned long long block) {
    // The spare bytes are counted from the start, so even an empty list needs 1 MiB.
    Need need{kSpareBytes, 0};
    for (const ZipItemInfo& item : items) {
        if (!Installable(item)) continue;
        const unsigned long long size = item.isDirectory ? 0 : item.uncompressedSize;
        // Each file is rounded up to whole blocks plus one more block. With block 4096 and size
        // 5000: (5000+4095)/4096*4096 = 8192, plus 4096 gives 12288. A directory costs one block,
        // and each item costs one inode.
        need.bytes += (size + block - 1) / block * block + block;
        ++need.inodes;
    }
    return need;
}

void CheckRoom(const std::vector<ZipItemInfo>& items, const std::u16string& dir,
               std::vector<std::u16string>* lines) {
    struct statvfs fs {};
    // When statvfs fails, this directory is not judged and no line is added.
    if (statvfs(ToNativePath(dir).c_str(), &fs) != 0) return;
    // f_bavail is counted in f_frsize units, so f_bsize is used only when f_frsize is zero.
    const unsigned long long block = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    // A zero block size would divide by zero in NeedOn, so 4096 is used there instead.
    const Need need = NeedOn(items, block ? block : 4096);
    const unsigned long long bytes = static_cast<unsigned long long>(fs.f_bavail) * block;
    if (need.bytes > bytes) {
        lines->push_back(
            FormatW(u"磁盘空间不足：%s需要%llu字节，只有%llu字节可用", dir, need.bytes, bytes));
    }
    // A file system without a count of inodes makes them as it goes.
    if (fs.f_files != 0 && need.inodes > fs.f_favail) {
        lines->push_back(FormatW(u"磁盘空间不足：%s需要%llu个文件，只能再建%llu个", dir,
                                 need.inodes, static_cast<unsigned long long>(fs.f_favail)));
    }
}

// lstat is used, so a symbolic link to a directory does not count as a directory.
bool IsRealDirectory(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// Both "/" and "\\" separate parts, e.g. "a\\./b//c/" gives "a/b/c".
std::u16string InstallName(std::u16string_view itemName) {
    std::u16string name;
    std::size_t start = 0;
    // The `<=` lets the part after the last separator be taken; the loop ends once start has
    // passed the size.
    while (start <= itemName.size()) {
        std::size_t end = itemName.find_first_of(u"/\\", start);
        if (end == std::u16string_view::npos) end = itemName.size();
        const std::u16string_view part = itemName.substr(start, end - start);
        if (!part.empty() && part != u".") {
            if (!name.empty()) name += u'/';
            name += part;
        }
        start = end + 1;
    }
    return name;
}

int ReadPackageItems(std::u16string_view archivePath, std::vector<ZipItemInfo>* items) {
    CZipReader zip(archivePath, "");
    if (!zip.IsOpen()) return kZipNotOpenable;
    int count = 0;
    if (int rc = zip.GetItemCount(&count); rc != kZipOk) return rc;
    // The items are filled in archive order; on a failure the call returns at once, leaving the
    // later entries default-constructed.
    items->assign(static_cast<std::size_t>(count), ZipItemInfo{});
    for (int i = 0; i < count; ++i) {
        if (int rc = zip.GetItem(i, &(*items)[i]); rc != kZipOk) return rc;
    }
    return kZipOk;
}

std::vector<std::u16string> FindNameConflicts(const std::vector<ZipItemInfo>& items) {
    std::vector<std::u16string> lines;
    // directoryByName records whether each name was seen as a directory, and nameByFolded keeps
    // the first spelling seen for each folded name.
    std::map<std::u16string, bool> directoryByName;
    std::map<std::u16string, std::u16string> nameByFolded;
    auto note = [&](const std::u16string& name, bool directory) {
        // An item whose first part equals kInstallWorkArea in any ASCII case is reported and not
        // recorded any further.
        if (Folded(name.substr(0, name.find(u'/'))) == Folded(kInstallWorkArea)) {
            lines.push_back(FormatW(u"更新包中的%s使用了保留的名称", name));
            return;
        }
        auto [known, added] = directoryByName.emplace(name, directory);
        // A directory met twice is fine because parents recur for every child, but a file met
        // twice is a duplicate.
        if (!added && known->second != directory) {
            lines.push_back(FormatW(u"更新包中的%s既是文件又是目录", name));
        } else if (!added && !directory) {
            lines.push_back(FormatW(u"更新包中的%s出现了不止一次", name));
        }
        // For example, "Lib" then "lib" gives a case line; a parent spelled differently is
        // reported again for each of its children.
        auto [same, fresh] = nameByFolded.emplace(Folded(name), name);
        if (!fresh && same->second != name) {
            lines.push_back(FormatW(u"更新包中的%s与%s只有大小写不同", same->second, name));
        }
    };
    for (const ZipItemInfo& item : items) {
        if (!Installable(item)) continue;
        const std::u16string name = InstallName(item.name);
        // Parents are noted as directories first, so a file "a" together with an item "a/b" is
        // found to be both a file and a directory.
        for (const std::u16string& parent : ParentsOf(name)) note(parent, true);
        note(name, item.isDirectory);
    }
    return lines;
}

std::vector<std::u16string> FindMissingRoom(const std::vector<ZipItemInfo>& items,
                                            const std::u16string& stagingDir,
                                            const std::u16string& installDir) {
    std::vector<std::u16string> lines;
    // The staging directory is always checked.
    CheckRoom(items, stagingDir, &lines);
    struct stat staging {};
    struct stat install {};
    // Staged files reach an installation on the same file system by rename, at no cost.
    if (stat(ToNativePath(stagingDir).c_str(), &staging) != 0 ||
        stat(ToNativePath(installDir).c_str(), &install) != 0 || staging.st_dev != install.st_dev) {
        // When either stat fails, the installation is checked on its own as well, counting the
        // same need again.
        CheckRoom(items, installDir, &lines);
    }
    return lines;
}

std::vector<std::u16string> FindUnwritableDirectory(const std::vector<ZipItemInfo>& items,
                                                    const std::u16string& installDir) {
    // The empty name stands for installDir itself, so the installation's root is probed whenever
    // it exists.
    std::set<std::u16string> directories = {u""};
    for (const ZipItemInfo& item : items) {
        if (!Installable(item)) continue;
        const std::u16string name = InstallName(item.name);
        for (const std::u16string& parent : ParentsOf(name)) directories.insert(parent);
        if (item.isDirectory) directories.insert(name);
    }
    // The probe name carries the process id, and O_EXCL makes open fail rather than reuse an
    // existing file.
    const std::string probeName = "/.pellora-update-probe-" + std::to_string(getpid());
    for (const std::u16string& directory : directories) {
        const std::string path = ToNativePath(installDir + directory);
        // A directory that does not exist yet, or that is a link, is not probed.
        if (!IsRealDirectory(path)) continue;
        const std::string probe = path + probeName;
        const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            // The first failure returns a single line with errno's reason, and later directories
            // are not tried.
            return {FormatW(u"安装目录不可写：%s（%s）", installDir + directory,
                            AnsiToWide(std::strerror(errno)))};
        }
        close(fd);
        unlink(probe.c_str());
    }
    return {};
}
