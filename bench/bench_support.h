#pragma once
// Small helpers for the benchmarks: timing, running another program, peak memory, the memory
// of a process tree.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// Wall-clock seconds that `work` takes.
template <typename Work>
double SecondsFor(Work&& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs the program (searched in PATH) to its end; true when it exits with 0.
bool RunProgram(const std::vector<std::string>& argv);

// Starts the program at argv[0] with the variables ("NAME=value") put over this process's
// environment, its standard output and error appended to the log file; its id, or -1.
pid_t StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& variables,
                   const std::string& logFile);

// Ends the started program with SIGTERM (SIGKILL after 20 s) and waits until every process it
// left behind has gone too, which needs this process to be their subreaper
// (prctl PR_SET_CHILD_SUBREAPER). The program's exit code, or -1 when a signal ended it.
int EndProgram(pid_t pid);

// CPU seconds (user and system) used so far by the calling thread, and by the ended
// programs this process has waited for.
double ThreadCpuSeconds();
double ChildrenCpuSeconds();

// The peak resident memory of this process so far, in MiB.
double PeakMemoryMiB();

// The process and every process below it, the process first; empty when it is gone.
std::vector<pid_t> ProcessTree(pid_t root);

// The proportional set size (shared pages split among their users) of processes, in MiB, and
// its part that no file backs (heaps, stacks), which other programs mapping the same libraries
// do not change. A process that ends while it is read counts as nothing.
struct Memory {
    double pssMiB = 0;
    double anonMiB = 0;
};
Memory MemoryOf(const std::vector<pid_t>& processes);

// The middle value (the mean of the two middle ones for an even count); 0 for none.
double Median(std::vector<double> values);
