#pragma once
// Small helpers for the benchmarks: timing, running another program, peak memory.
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

// CPU seconds (user and system) used so far by the calling thread, and by the ended
// programs this process has waited for.
double ThreadCpuSeconds();
double ChildrenCpuSeconds();

// The peak resident memory of this process so far, in MiB.
double PeakMemoryMiB();
