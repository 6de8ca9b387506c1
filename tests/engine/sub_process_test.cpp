// The browser started with the engine's sub-process switches is the engine's process and
// nothing else: it ends as the engine's own helper program ends and leaves nothing behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLibraryInfo>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/file_text.h"

namespace {

struct Outcome {
    int status = -1;  // as waitpid reports it
    std::string output;
};

// Runs the program with a fresh home and application-data folder, standard output to a file.
// The child gets everything made before the fork: this test program has threads, and a child
// of a threaded process may make only async-signal-safe calls (an allocation there can wait
// for ever on a lock another thread held at the fork).
Outcome RunProgram(std::string program, std::string switches, const std::string& home) {
    const std::string outputFile = home + "/../output.txt";
    std::vector<std::string> variables = {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config"};
    for (char** variable = environ; *variable; ++variable) {
        const std::string_view text = *variable;
        if (text.substr(0, 5) != "HOME=" && text.substr(0, 16) != "XDG_CONFIG_HOME=") {
            variables.emplace_back(text);
        }
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    char* const argv[] = {program.data(), switches.data(), nullptr};
    const int output = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
    Outcome outcome;
    if (output < 0 || nothing < 0) return outcome;
    const pid_t child = fork();
    if (child == 0) {
        if (dup2(output, STDOUT_FILENO) < 0 || dup2(nothing, STDERR_FILENO) < 0) _exit(126);
        // The engine of an earlier test in this process holds descriptors that a sub-process
        // would take for its own channels.
        closefrom(3);
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    close(output);
    close(nothing);
    waitpid(child, &outcome.status, 0);
    outcome.output = FileText(outputFile);
    return outcome;
}

class SubProcess : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/subprocess-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        std::filesystem::create_directory(root_ + "/home");
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::string root_;
};

TEST_P(SubProcess, EndsAsTheEnginesOwnHelperAndCreatesNothing) {
    const std::string home = root_ + "/home";
    const std::string helper =
        QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath).toStdString() +
        "/QtWebEngineProcess";
    const Outcome engine = RunProgram(helper, GetParam(), home);
    ASSERT_TRUE(std::filesystem::is_empty(home));
    const Outcome browser = RunProgram(PELLORA_BIN_DIR "/PelloraExplorer", GetParam(), home);

    EXPECT_EQ(browser.status, engine.status);
    EXPECT_TRUE(std::filesystem::is_empty(home));
    EXPECT_EQ(browser.output.find("InitCef"), std::string::npos) << browser.output;
    EXPECT_EQ(browser.output.find("CommandLine"), std::string::npos) << browser.output;
    if (WIFEXITED(browser.status)) {
        EXPECT_EQ(browser.output, "CefExecuteProcess exit code:" +
                                      std::to_string(WEXITSTATUS(browser.status)) + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Switches, SubProcess,
                         ::testing::Values("--type=renderer", "--type=utility",
                                           "--type=no-such-type"));

}  // namespace
