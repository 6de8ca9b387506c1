#include "tests/app/browser_process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

ProcessResult StartBrowser(const std::vector<std::string>& env,
                           const std::function<bool(const std::string&)>& ready,
                           const std::function<void(pid_t)>& end, std::optional<uid_t> asUser,
                           const fs::path& program) {
    TempDir out;
    fs::path outFile = out.path() / "stdout";
    // Everything the child needs is made before the fork: the test has threads (its servers),
    // and a child of a threaded process may make only async-signal-safe calls; an allocation
    // there can wait for ever on a lock another thread held at the fork (seen under
    // AddressSanitizer).
    std::vector<std::string> variables(env.begin(), env.end());
    // A GUI program needs a display; here Qt's offscreen one unless env names another.
    variables.push_back("QT_QPA_PLATFORM=offscreen");
    // A browser built with AddressSanitizer runs with the test's options, less the one report
    // in Qt WebEngine's own page teardown that cannot be suppressed by file.
    if (const char* options = getenv("ASAN_OPTIONS")) {
        variables.push_back(std::string("ASAN_OPTIONS=") + options + ":new_delete_type_mismatch=0");
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string exe =
        program.empty() ? std::string(PELLORA_BIN_DIR) + "/PelloraExplorer" : program.string();
    char* const argv[] = {exe.data(), nullptr};
    const int stdoutFile = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (stdoutFile < 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        if (dup2(stdoutFile, STDOUT_FILENO) < 0) _exit(126);
        if (asUser &&
            (setgroups(0, nullptr) != 0 || setgid(*asUser) != 0 || setuid(*asUser) != 0)) {
            _exit(126);
        }
        execve(exe.c_str(), argv, envp.data());
        _exit(127);
    }
    close(stdoutFile);
    int status = 0;
    bool ended = false;
    bool wasReady = false;
    for (int i = 0; i < 600 && !ended && !wasReady; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
        } else if (const std::string output = ReadFile(outFile);
                   ready ? ready(output)
                         : output.find("\xe6\x96\xb0\xe9\xa1\xb5\xe9\x9d\xa2 key") !=
                               std::string::npos) {
            wasReady = true;
        } else {
            usleep(100 * 1000);
        }
    }
    if (!ended) {
        if (end) {
            end(pid);
        } else {
            kill(pid, SIGTERM);
        }
        for (int i = 0; i < 300 && !ended; ++i) {
            ended = waitpid(pid, &status, WNOHANG) == pid;
            if (!ended) usleep(100 * 1000);
        }
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    ProcessResult run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.ready = wasReady;
    run.output = ReadFile(outFile);
    return run;
}

::testing::AssertionResult WasReady(const ProcessResult& run) {
    if (run.ready) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "it never got ready (exit code " << run.exitCode << "); it printed:\n"
           << run.output;
}
