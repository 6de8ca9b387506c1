// Unpacking an update package. Whatever the archive holds, nothing is written outside the
// unpack directory, no link appears inside it, and every recorded entry has a safe name.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/codepage.h"
#include "updater/unzip_package.h"
#include "updater/zip_reader.h"

namespace {

namespace fs = std::filesystem;

void Require(bool property) {
    if (!property) std::abort();
}

class SilentView : public IUpdateView {
public:
    void SetTip(const std::u16string&) override {}
    void SetTipColor(uint32_t) override {}
    void SetStartButtonText(const std::u16string&) override {}
    void SetProgress(int) override {}
    void AppendLog(const std::u16string&) override {}
    void SetInstalling(bool) override {}
    void Close() override {}
};

// root/work/archive.zip, root/work/unpack/ (the target) and root/outside/sentinel, which
// stands for the installation and everything else on the disk.
fs::path g_root;

void RemoveRoot() {
    std::error_code ignored;
    fs::remove_all(g_root, ignored);
}

std::string Sentinel() {
    std::ifstream in(g_root / "outside" / "sentinel", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Items keep their modes, so a directory may come out unreadable; the next run needs it gone.
void MakeRemovable(const fs::path& dir) {
    chmod(dir.c_str(), 0700);
    std::error_code error;
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error)) MakeRemovable(it->path());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/pellora-unzip-fuzz-XXXXXX";
    Require(mkdtemp(pattern) != nullptr);
    g_root = pattern;
    fs::create_directories(g_root / "work");
    fs::create_directories(g_root / "outside");
    std::ofstream(g_root / "outside" / "sentinel") << "installation";
    std::atexit(RemoveRoot);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path archive = g_root / "work" / "archive.zip";
    const fs::path unpack = g_root / "work" / "unpack";
    std::ofstream(archive, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    fs::create_directories(unpack);
    UpdateSession session;
    SilentView view;
    UnZip(FromNativePath(archive.string()), FromNativePath(unpack.string() + "/"), u"", session,
          view);

    for (const UnzipEntry& entry : session.entries) Require(IsSafeItemName(entry.name));
    Require(Sentinel() == "installation");
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(g_root)) {
        const fs::path& path = entry.path();
        bool known = path == g_root / "work" || path == archive || path == g_root / "outside" ||
                     path == g_root / "outside" / "sentinel";
        std::string text = path.string();
        bool inside = path == unpack || text.rfind(unpack.string() + "/", 0) == 0;
        Require(known || inside);
        Require(!entry.is_symlink());
        if (entry.is_directory() && !entry.is_symlink()) chmod(text.c_str(), 0700);
    }
    MakeRemovable(unpack);
    std::error_code ignored;
    fs::remove_all(unpack, ignored);
    return 0;
}
