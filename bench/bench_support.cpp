/*
 * Gives the benchmarks process control and measurement on Linux. posix_spawn starts programs, and
 * ProcessTree rebuilds a tree from the parent ids in /proc. EndProgram and MemoryOf use that tree
 * to reap or kill orphans and to sum their memory. Reaping orphans needs the caller to be their
 * subreaper.
 */
#include "bench/bench_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>

namespace {

double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    // Adds user and system time together. The microsecond parts are summed before scaling, so 0.6
    // s plus 0.6 s adds 1.2 s.
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The parent's id from /proc/<pid>/stat; the command name before it may hold spaces and ")".
pid_t ParentOf(const std::filesystem::path& statFile) {
    // Through the stream, which turns a read of a process that has just ended into a failed
    // read instead of an exception.
    std::ifstream in(statFile);
    std::string stat;
    std::getline(in, stat);
    const std::size_t end = stat.rfind(')');
    if (end == std::string::npos) return -1;
    char state = 0;
    int parent = -1;
    // An empty or cut-off read gives -1, which ProcessTree leaves out of the tree.
    return std::sscanf(stat.c_str() + end + 1, " %c %d", &state, &parent) == 2 ? parent : -1;
}

using Clock = std::chrono::steady_clock;

// Reaps ended children (the program's orphans come here) until only this process is left or
// the time is up.
bool ReapUntilAlone(Clock::duration limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        // Collects every ended child without blocking, so zombies no longer show up in /proc.
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        if (ProcessTree(getpid()).size() <= 1) return true;
        if (Clock::now() >= deadline) return false;
        usleep(20 * 1000);
    }
}

}  // namespace

bool RunProgram(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    int status = 0;
    // True only for a normal exit with code 0; a spawn failure, a signal or any other code gives
    // false.
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

pid_t StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& variables,
                   const std::string& logFile) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // The name keeps its "=", so "PATH=" does not match a variable "PATHX=...".
        const std::string name = text.substr(0, text.find('=') + 1);
        const bool replaced = std::any_of(variables.begin(), variables.end(), [&](auto& v) {
            return v.compare(0, name.size(), name) == 0;
        });
        if (!replaced) environment.push_back(text);
    }
    environment.insert(environment.end(), variables.begin(), variables.end());
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const std::string& entry : environment) env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

int EndProgram(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    pid_t ended = 0;
    // Polls every 20 ms for up to 20 s; ended stays 0 while the program runs.
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
        usleep(20 * 1000);
    }
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    // Orphans left by the program, such as engine sub-processes, get 10 s to end on their own
    // before the rest are killed and reaped again.
    if (!ReapUntilAlone(std::chrono::seconds(10))) {
        for (pid_t left : ProcessTree(getpid())) {
            if (left != getpid()) kill(left, SIGKILL);
        }
        ReapUntilAlone(std::chrono::seconds(10));
    }
    // A program ended by a signal, including one killed after the timeout, gives -1.
    return ended != 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double ThreadCpuSeconds() { return CpuSeconds(RUSAGE_THREAD); }
double ChildrenCpuSeconds() { return CpuSeconds(RUSAGE_CHILDREN); }

double PeakMemoryMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is in KiB on Linux, so 524288 gives 512 MiB.
    return usage.ru_maxrss / 1024.0;
}

std::vector<pid_t> ProcessTree(pid_t root) {
    std::multimap<pid_t, pid_t> children;
    bool rootSeen = false;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end;
         it.increment(error)) {
        const std::filesystem::path entry = it->path();
        const std::string name = entry.filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        rootSeen |= pid == root;
        const pid_t parent = ParentOf(entry / "stat");
        if (parent > 0) children.emplace(parent, pid);
    }
    std::vector<pid_t> tree;
    if (!rootSeen) return tree;
    tree.push_back(root);
    // Walks breadth-first: tree grows while it is read, so each level of children is appended
    // after its parents.
    for (std::size_t i = 0; i < tree.size(); ++i) {
        auto [first, last] = children.equal_range(tree[i]);
        for (auto it = first; it != last; ++it) tree.push_back(it->second);
    }
    return tree;
}

Memory MemoryOf(const std::vector<pid_t>& processes) {
    long long pss = 0;
    long long anon = 0;
    for (pid_t pid : processes) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
        std::string key;
        long long kib = 0;
        while (in >> key) {
            // smaps_rollup lines read as "Pss: 1234 kB". The number follows the key, and the rest
            // of the line is skipped.
            if (key == "Pss:" && in >> kib) pss += kib;
            if (key == "Pss_Anon:" && in >> kib) anon += kib;
            in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        }
    }
    // Converts KiB to MiB; a process whose file cannot be opened adds nothing.
    return {pss / 1024.0, anon / 1024.0};
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    // Example: {3, 1, 2} gives 2, and {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}
