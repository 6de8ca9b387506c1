#include "updater/process_launch.h"

#include <spawn.h>
#include <sys/stat.h>

#include <vector>

#include "platform/codepage.h"
#include "platform/files.h"

extern char** environ;

namespace {

// argv[0] is looked up in PATH when it holds no "/". False when it could not be started.
bool StartDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], nullptr, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    return rc == 0;
}

}  // namespace

bool OpenPackage(const std::u16string& path) {
    const std::string native = ToNativePath(path);
    CFile file(path, CFile::Mode::ReadOnly);
    char head[4] = {};
    const std::size_t n = file.Read(head, sizeof head);
    file.Close();
    const bool elf =
        n == 4 && head[0] == '\x7f' && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
    const bool script = n >= 2 && head[0] == '#' && head[1] == '!';
    if (!elf && !script) return StartDetached({"xdg-open", native});
    struct stat info {};
    if (stat(native.c_str(), &info) != 0) return false;
    chmod(native.c_str(), info.st_mode | S_IXUSR);
    return StartDetached({native});
}
