#pragma once
// The real PelloraExplorer program run by a test, with an environment of its own.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

std::string ReadFile(const std::filesystem::path& path);

struct ProcessResult {
    int exitCode = -1;  // -1 when a signal ended it, or it had to be killed
    // The program got ready (by default: opened its first tab) while it ran, within a minute.
    bool ready = false;
    std::string output;
};

// Starts the browser with a private environment, lets it open its first tab, then ends it as
// a desktop logging out would (SIGTERM, or `end` when given) and waits for it (bounded: what
// does not end is killed). A program that never got ready is ended all the same.
// `ready` says when, from what it printed so far; by default once the first tab is open.
// A QT_QPA_PLATFORM in `env` replaces the offscreen platform. With `asUser` (only as root) the
// program runs as that user and group. `program` is the browser's path; empty: the build's.
ProcessResult StartBrowser(const std::vector<std::string>& env,
                           const std::function<bool(const std::string&)>& ready = {},
                           const std::function<void(pid_t)>& end = {},
                           std::optional<uid_t> asUser = std::nullopt,
                           const std::filesystem::path& program = {});

// Success when the run got ready; otherwise a failure that shows what the program printed.
::testing::AssertionResult WasReady(const ProcessResult& run);
