#include "updater/browser_stopper.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr std::chrono::milliseconds kPoll{20};

std::string ExecutableName(const std::string& procDir) {
    char target[4096];
    const ssize_t n = readlink((procDir + "/exe").c_str(), target, sizeof target - 1);
    if (n <= 0) return {};
    std::string exe(target, static_cast<std::size_t>(n));
    // A replaced executable still counts as the program it was.
    const std::string deleted = " (deleted)";
    if (exe.size() > deleted.size() &&
        exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0) {
        exe.resize(exe.size() - deleted.size());
    }
    return exe.substr(exe.rfind('/') + 1);
}

std::vector<pid_t> ProcessesNamed(const std::string& name) {
    std::vector<pid_t> found;
    std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
    if (!proc) return found;
    const pid_t self = getpid();
    while (dirent* entry = readdir(proc.get())) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || pid == self) continue;
        const std::string dir = std::string("/proc/") + entry->d_name;
        struct stat info {};
        if (stat(dir.c_str(), &info) != 0 || info.st_uid != getuid()) continue;
        if (ExecutableName(dir) == name) found.push_back(static_cast<pid_t>(pid));
    }
    return found;
}

// The state letter and the parent of a process, from the fields after its name; state 0
// when it is gone.
struct ProcessState {
    char state = 0;
    pid_t parent = 0;
};

ProcessState StateOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    ProcessState result;
    if (!std::getline(stat, line)) return result;
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos || close + 4 >= line.size()) return result;
    result.state = line[close + 2];
    result.parent = static_cast<pid_t>(std::strtol(line.c_str() + close + 4, nullptr, 10));
    return result;
}

// Gone, or a zombie that only waits for its parent.
bool HasEnded(pid_t pid) {
    const char state = StateOf(pid).state;
    return state == 0 || state == 'Z' || state == 'X';
}

// Waits up to `bound` for every process to end; those still running.
std::vector<pid_t> WaitForEnd(std::vector<pid_t> processes, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        std::vector<pid_t> running;
        for (pid_t pid : processes) {
            if (!HasEnded(pid)) running.push_back(pid);
        }
        if (running.empty() || std::chrono::steady_clock::now() >= deadline) return running;
        processes = std::move(running);
        std::this_thread::sleep_for(kPoll);
    }
}

}  // namespace

void StopBrowser(const CloseWindowOfClass& closeWindow, std::chrono::milliseconds grace) {
    closeWindow(u"PelloraExplorerLogin");
    closeWindow(u"PelloraExplorerFrame");
    StopProcessesNamed("PelloraExplorer", grace);
}

int StopProcessesNamed(const std::string& name, std::chrono::milliseconds grace) {
    const std::vector<pid_t> processes = ProcessesNamed(name);
    // The browser's engine processes are instances of the same program: they end with the
    // process that started them, which must not lose them before its own clean end.
    for (pid_t pid : processes) {
        const pid_t parent = StateOf(pid).parent;
        if (std::find(processes.begin(), processes.end(), parent) == processes.end()) {
            kill(pid, SIGTERM);
        }
    }
    const std::vector<pid_t> stubborn = WaitForEnd(processes, grace);
    for (pid_t pid : stubborn) kill(pid, SIGKILL);
    WaitForEnd(stubborn, grace);
    return static_cast<int>(processes.size());
}
