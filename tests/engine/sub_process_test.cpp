// The browser started with the engine's sub-process switches is the engine's process and
// nothing else: it ends as the engine's own helper program ends and leaves nothing behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLibraryInfo>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/file_text.h"

namespace {

struct Outcome {
    int status = -1;  // as waitpid reports it
    std::string output;
};

// Runs the program with a fresh home and application-data folder, standard output to a file.
Outcome RunProgram(const std::string& program, const std::string& switches,
                   const std::string& home) {
    const std::string outputFile = home + "/../output.txt";
    const pid_t child = fork();
    if (child == 0) {
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        if (!freopen(outputFile.c_str(), "w", stdout)) _exit(126);
        if (!freopen("/dev/null", "w", stderr)) _exit(126);
        // The engine of an earlier test in this process holds descriptors that a sub-process
        // would take for its own channels.
        closefrom(3);
        execl(program.c_str(), program.c_str(), switches.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    Outcome outcome;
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
