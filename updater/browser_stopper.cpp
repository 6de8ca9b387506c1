#include "updater/browser_stopper.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

void StopBrowser(const CloseWindowOfClass& closeWindow) {
    closeWindow(u"PelloraExplorerLogin");
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    closeWindow(u"PelloraExplorerFrame");
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    KillProcessesNamed("PelloraExplorer");
}

int KillProcessesNamed(const std::string& name) {
    std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
    if (!proc) return 0;
    const pid_t self = getpid();
    int killed = 0;
    while (dirent* entry = readdir(proc.get())) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || pid == self) continue;
        const std::string dir = std::string("/proc/") + entry->d_name;
        struct stat info {};
        if (stat(dir.c_str(), &info) != 0 || info.st_uid != getuid()) continue;
        char target[4096];
        const ssize_t n = readlink((dir + "/exe").c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        std::string exe(target, static_cast<std::size_t>(n));
        // A replaced executable still counts as the program it was.
        const std::string deleted = " (deleted)";
        if (exe.size() > deleted.size() &&
            exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0) {
            exe.resize(exe.size() - deleted.size());
        }
        if (exe.substr(exe.rfind('/') + 1) == name && kill(static_cast<pid_t>(pid), SIGKILL) == 0) {
            ++killed;
        }
    }
    return killed;
}
