/*
 * Decides how to start a downloaded package from its first bytes, then hands it to StartDetached
 * either directly or through xdg-open.
 */
#include "updater/process_launch.h"

#include <sys/stat.h>

#include "platform/codepage.h"
#include "platform/detached_process.h"
#include "platform/files.h"

bool OpenPackage(const std::u16string& path) {
    const std::string native = ToNativePath(path);
    CFile file(path, CFile::Mode::ReadOnly);
    char head[4] = {};
    const std::size_t n = file.Read(head, sizeof head);
    file.Close();
    // ELF needs all four magic bytes, while "#!" needs only the first two.
    const bool elf =
        n == 4 && head[0] == '\x7f' && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
    const bool script = n >= 2 && head[0] == '#' && head[1] == '!';
    if (!elf && !script) return StartDetached({"xdg-open", native});
    struct stat info {};
    if (stat(native.c_str(), &info) != 0) return false;
    // Only the owner's execute bit is added, and chmod's result is not checked.
    chmod(native.c_str(), info.st_mode | S_IXUSR);
    return StartDetached({native});
}
