// The download window under load: five parallel 200 MB downloads from 127.0.0.1 with the
// window open, against five parallel curl processes in the same run (in turns); the
// browser's memory while they run; and the UI thread's cost of one refresh tick with 1,000
// rows. The server runs in a child process, so the memory figures are the window's alone.
// Run by hand: QT_QPA_PLATFORM=offscreen build/bin/DownloadWndBench
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "dui/controls/paint_manager_ui.h"
#include "dui/core/window_messages.h"
#include "dui/resources/resource_manager.h"
#include "platform/codepage.h"
#include "tests/support/wait_until.h"
#include "ui/download_wnd.h"

// Declared for posix_spawnp, so that each curl child gets this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Each download is 200 × 1024 × 1024 = 209,715,200 bytes: the length the server announces, and the
// size WholeFiles demands of every copy.
constexpr size_t kFileSize = 200ull * 1024 * 1024;
// Five downloads run at once in each turn, both in the window and as curl processes; MiBPerSecond
// multiplies by this count.
constexpr int kParallel = 5;
constexpr int kRounds = 5;
// The target row count for the refresh measurement; the records left over from the rounds count
// toward it, and the loop in main adds only the rest.
constexpr int kRows = 1000;
constexpr int kTicks = 20;

// The server's child process: the same 1 MiB block over and over, from memory.
pid_t StartServer(int& port) {
    // The pipe carries the bound port from the child to the parent, whose read blocks until the
    // child writes it or exits.
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // The block lives in the child's memory, so neither it nor the server's threads count
        // toward the parent's RSS.
        std::string block(1 << 20, '\0');
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 131) >> 3);
        httplib::Server server;
        // Sixteen worker threads, more than the five requests of a turn.
        server.new_task_queue = [] { return new httplib::ThreadPool(16); };
        // The path takes any number, so each parallel download has its own URL while all serve the
        // same bytes.
        server.Get(R"(/big/(\d+)\.bin)", [&block](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(
                kFileSize, "application/octet-stream",
                [&block](size_t offset, size_t length, httplib::DataSink& sink) {
                    // The offset wraps inside the block. For offset 3,145,733, at = 5 and n is at
                    // most 1,048,571, so a write never runs past the block's end; the provider is
                    // called again for the rest.
                    const size_t at = offset % block.size();
                    const size_t n = std::min(length, block.size() - at);
                    return sink.write(block.data() + at, n);
                });
        });
        const int bound = server.bind_to_any_port("127.0.0.1");
        // If the port can't be sent, the child exits with 1 before serving.
        if (write(fds[1], &bound, sizeof bound) != sizeof bound) _exit(1);
        server.listen_after_bind();
        // _exit, so that the child runs none of the atexit handlers or static destructors it
        // inherited.
        _exit(0);
    }
    close(fds[1]);
    // A short read, as when the child died before writing, leaves port 0, which main treats as
    // failure.
    if (read(fds[0], &port, sizeof port) != sizeof port) port = 0;
    close(fds[0]);
    return pid;
}

std::string Url(int port, int i) {
    return "http://127.0.0.1:" + std::to_string(port) + "/big/" + std::to_string(i) + ".bin";
}

// Parses a line such as "VmRSS:   123456 kB": stol skips the spaces and stops at " kB", giving
// KiB. The result is 0 if no such line exists.
long CurrentRssKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

// Every file is removed even after an earlier one failed, so the next round starts with none of
// this prefix left.
bool WholeFiles(const fs::path& dir, const std::string& prefix) {
    bool ok = true;
    for (int i = 0; i < kParallel; ++i) {
        const fs::path file = dir / (prefix + std::to_string(i) + ".bin");
        ok &= fs::exists(file) && fs::file_size(file) == kFileSize;
        fs::remove(file);
    }
    return ok;
}

struct WindowRun {
    double seconds;
    long maxRssKiB;
};

// Five downloads at once through the window; the UI thread runs a real event loop, woken
// every 100 ms to sample the memory and to see whether all have ended.
WindowRun DownloadWithWindow(CDownloadWnd& window, int port, size_t first) {
    // Memory is sampled only at the 100 ms ticks, so a peak between two ticks is not seen.
    long maxRss = 0;
    const double seconds = SecondsFor([&] {
        for (int i = 0; i < kParallel; ++i) {
            // Names win0.bin to win4.bin, the names WholeFiles later checks in the bench
            // directory.
            window.AddDownload(FromNativePath(Url(port, i)),
                               FromNativePath("win" + std::to_string(i) + ".bin"));
        }
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            maxRss = std::max(maxRss, CurrentRssKiB());
            // first is the record count before this turn's five were added, so earlier rounds'
            // records are skipped; returning early keeps the loop running until a later tick.
            for (size_t i = first; i < window.Downloads().size(); ++i) {
                const int state = window.Downloads()[i]->state;
                // A failed download also ends the wait; its missing or short file is then caught
                // by WholeFiles.
                if (state != DownloadInfo::kFinished && state != DownloadInfo::kFailed) return;
            }
            loop.quit();
        });
        // The window's time for a turn is therefore only as fine as 100 ms.
        poll.start(100);
        loop.exec();
    });
    return {seconds, maxRss};
}

// All five children are spawned before any is waited on, so they run in parallel; one that fails
// to spawn is left out, and its missing file fails WholeFiles.
double DownloadWithCurl(int port, const fs::path& dir) {
    return SecondsFor([&] {
        std::vector<pid_t> children;
        for (int i = 0; i < kParallel; ++i) {
            const std::string out = (dir / ("curl" + std::to_string(i) + ".bin")).string();
            const std::string url = Url(port, i);
            const char* argv[] = {"curl", "-s", "-o", out.c_str(), url.c_str(), nullptr};
            pid_t pid = 0;
            if (posix_spawnp(&pid, "curl", nullptr, nullptr, const_cast<char**>(argv), environ) ==
                0) {
                children.push_back(pid);
            }
        }
        for (pid_t pid : children) waitpid(pid, nullptr, 0);
    });
}

// Rate of a whole turn: 5 × 200 MiB = 1000 MiB over the elapsed time, e.g. 2 s gives 500 MiB/s.
double MiBPerSecond(double seconds) { return kParallel * (kFileSize / 1048576.0) / seconds; }

// Average UI-thread time of one refresh tick over `kTicks` ticks; `change` runs before each.
template <typename Change>
double TickMs(CDownloadWnd& window, Change change) {
    double total = 0;
    for (int tick = 0; tick < kTicks; ++tick) {
        change(tick);
        // Times the window's handling of one WM_TIMER message with id 1.
        total += SecondsFor([&] { window.SendMessage(WM_TIMER, 1); });
        // Painting the changed rows belongs to the tick's cost as well.
        total += SecondsFor([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
    }
    // Mean milliseconds per tick: e.g. 0.1 s in all over 20 ticks gives 5 ms.
    return total * 1000 / kTicks;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    const pid_t server = StartServer(port);
    // A failed fork gives -1, and port 0 means the child never reported; either ends the bench
    // before any window exists.
    if (server <= 0 || port <= 0) return 1;

    const fs::path dir =
        fs::temp_directory_path() / ("pellora-wnd-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    CPaintManagerUI::SetInstance(argc, argv);
    LoadSkinResource(103);
    DownloadDialogs dialogs;
    // Answers the save dialog with no UI: the bench directory plus the requested file name, where
    // WholeFiles looks.
    dialogs.askSavePath = [&dir](const SaveFileRequest& request) {
        return FromNativePath((dir / "").string()) + request.fileName;
    };
    CDownloadWnd window(dialogs);
    window.Create(nullptr, u"Pellora浏览器 - 下载管理", 0, 0);
    window.ShowDownloadWindow();
    // The baseline idleRss is taken after the window has had 300 ms of events to show itself.
    RunEventsFor(300);
    const long idleRss = CurrentRssKiB();

    std::vector<double> windowTimes, curlTimes;
    long maxRss = 0;
    bool allOk = true;
    for (int round = 0; round < kRounds; ++round) {
        WindowRun run{};
        double curl = 0;
        // Flushes earlier writes, so that their write-back does not fall inside the next timed
        // turn.
        sync();
        if (round % 2 == 0) {
            // The current record count marks where this turn's records begin.
            run = DownloadWithWindow(window, port, window.Downloads().size());
            sync();
            curl = DownloadWithCurl(port, dir);
        } else {
            curl = DownloadWithCurl(port, dir);
            sync();
            run = DownloadWithWindow(window, port, window.Downloads().size());
        }
        // Both sets of files are checked and removed every round.
        allOk &= WholeFiles(dir, "win") && WholeFiles(dir, "curl");
        maxRss = std::max(maxRss, run.maxRssKiB);
        std::printf("round %d: window %.0f MiB/s, curl %.0f MiB/s (5 x 200 MB each)\n", round + 1,
                    MiBPerSecond(run.seconds), MiBPerSecond(curl));
        windowTimes.push_back(run.seconds);
        curlTimes.push_back(curl);
    }
    const double windowRate = MiBPerSecond(Median(windowTimes));
    const double curlRate = MiBPerSecond(Median(curlTimes));
    std::printf("median: window %.0f MiB/s, curl %.0f MiB/s, ratio %.2f (goal >= 0.95)\n",
                windowRate, curlRate, windowRate / curlRate);
    std::printf(
        "browser memory: %.1f MiB before, at most %.1f MiB during the downloads "
        "(%.1f MiB more for 1000 MB in flight); peak %.1f MiB\n",
        idleRss / 1024.0, maxRss / 1024.0, (maxRss - idleRss) / 1024.0, PeakMemoryMiB());
    // Once the server is stopped, nothing listens on its port any more.
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);

    // 1,000 rows: downloads from a closed port fail at once, then every row is made to look
    // running with new counts each tick, the worst case of a refresh.
    const int closedPort = port;
    for (int i = static_cast<int>(window.Downloads().size()); i < kRows; ++i) {
        window.AddDownload(FromNativePath(Url(closedPort, i)),
                           FromNativePath("row" + std::to_string(i) + ".bin"));
    }
    // Three seconds for every added download to reach its failed state.
    RunEventsFor(3000);
    const double changing = TickMs(window, [&window](int tick) {
        for (const auto& record : window.Downloads()) {
            // Every record is made to look received-in-progress, with counts that differ each
            // tick: received grows by 1 MiB a tick and the speed cycles through 1, 2 and 3 MiB/s,
            // so each row differs from its last paint.
            record->state = DownloadInfo::kReceiving;
            record->totalBytes = int64_t{200} << 20;
            record->receivedBytes = (int64_t{1} << 20) * (tick + 1);
            record->bytesPerSecond = (int64_t{1} << 20) * (tick % 3 + 1);
        }
    });
    // The same ticks with no change, for comparison.
    const double unchanged = TickMs(window, [](int) {});
    std::printf(
        "refresh tick with %zu rows: %.2f ms when every row changes, %.2f ms when none "
        "does\n",
        window.Downloads().size(), changing, unchanged);
    fs::remove_all(dir);
    const bool met = allOk && windowRate / curlRate >= 0.95;
    std::printf("%s\n", !allOk ? "a download failed" : met ? "goals met" : "goals missed");
    std::fflush(nullptr);
    // Output was flushed just before, since _exit skips stdio flushing, static destructors and the
    // window's teardown.
    _exit(met ? 0 : 1);
}
