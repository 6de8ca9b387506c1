/*
 * Runs the burst program as a child writing into a temporary file, and reads from its stdout the
 * highest item id it has committed. It then kills the child with SIGKILL in the middle of its
 * writes and checks the file. SQLite must find the file sound, every id up to the last one printed
 * must be there once, and the store must still open the file and count the rows.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/codepage.h"
#include "store/history_store.h"
#include "tests/store/history_files.h"
#include "tests/support/temp_dir.h"

// environ is declared here and passed to posix_spawn so the child gets the test's environment.
extern char** environ;

namespace {

// The last whole number the child printed, read until it printed at least `least` or `ms` passed.
int64_t ReadUntil(int fd, int64_t least, int ms) {
    std::string pending;
    int64_t last = 0;
    // Each pass counts as 10 ms whether poll waited that long or not, so ms limits the number of
    // passes.
    for (int waited = 0; last < least && waited < ms; waited += 10) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 10) <= 0) continue;
        char buffer[4096];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        // Zero or less means end of file or an error, as when the child is gone.
        if (got <= 0) break;
        pending.append(buffer, static_cast<size_t>(got));
        const size_t end = pending.rfind('\n');
        if (end == std::string::npos) continue;
        const size_t start = pending.rfind('\n', end - 1);
        // Only the last whole line counts, and any partial tail stays pending: with '12\n13\n1',
        // last becomes 13 and '1' waits for more bytes.
        last = std::stoll(pending.substr(start == std::string::npos ? 0 : start + 1, end));
        pending.erase(0, end + 1);
    }
    return last;
}

TEST(HistoryKillTest, EveryRowCommittedBeforeSigkillIsThereAndTheFileIsSound) {
    TempDir dir;
    const std::string file = (dir.path() / "history.db").string();
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string program = PELLORA_BIN_DIR "/HistoryBurst";
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(file.c_str()), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end so that reads see end of file once the child is gone.
    close(out[1]);

    // Enough rows that the journal has been folded into the file (about every 6,000 of these
    // rows), or what a busy machine wrote in 20 s.
    const int64_t committed = ReadUntil(out[0], 8000, 20000);
    // SIGKILL cannot be caught, so the store gets no chance to finish or close anything.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(out[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended before the kill";
    ASSERT_GT(committed, 0);

    EXPECT_EQ(QueryText(file, "PRAGMA integrity_check"), "ok");
    // Ids are filtered because the child may commit more rows after the last number that was read;
    // the total is checked with at-least for the same reason.
    EXPECT_EQ(QueryText(file, "SELECT count(DISTINCT item_id) FROM history WHERE item_id <= " +
                                  std::to_string(committed)),
              std::to_string(committed));
    CHistoryStore store;
    ASSERT_EQ(store.Open(FromNativePath(file)), StoreFault::None);
    HistoryPage page;
    ASSERT_EQ(store.Page({{std::u16string(100, u'长')}, 0}, 0, 1, page), StoreFault::None);
    EXPECT_GE(page.total, committed);
}

}  // namespace
