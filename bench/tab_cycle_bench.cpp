// Opens 50 tabs in the browser's own window, one after another and each to its page's load end,
// then closes them, in rounds. Reports the time per tab and the memory (PSS of this process and
// all its engine sub-processes) before, with the 50 tabs and after closing them. Goals: after
// closing, the memory is at most 1.3 times what it was with the home tab alone, as the browser
// leaves it by itself (the bench hands nothing back to the system), and what the closed tabs
// leave in use does not grow from round to round.
// Run by hand, loopback only (the argument is the number of rounds, 3 by default, at most 20):
//   unshare -n bash -c 'ip link set lo up; exec build/bin/TabCycleBench [rounds]'
// The program is its own engine sub-process, as the browser is.
#include <httplib.h>
#include <malloc.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "app/browser_entry.h"
#include "bench/bench_support.h"
#include "engine/cef_init.h"
#include "platform/codepage.h"
#include "tests/support/wait_until.h"
#include "ui/client_ui.h"
#include "ui/frame_wnd.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTabs = 50;
constexpr int kDefaultRounds = 3;
constexpr int kLoadTimeoutMs = 30000;
// The home page is tab 0 and stays open, so that closing the 50 never opens a blank tab.
constexpr int kHomeTab = 0;
// Closed tabs' renderers end in the background; memory is read once they are gone.
constexpr int kSettleTimeoutMs = 15000;
constexpr int kSettleMs = 2000;
// What closed tabs may leave in use per round after the first: 20 KB a tab. A tab holds about
// 9 MiB in this process, so keeping its view, page or controls would show far above this.
constexpr double kMaxGrowthPerRoundMiB = 1.0;
// What all processes may hold after closing the 50, against the home tab alone.
constexpr double kMemoryGoal = 1.3;

// Each page reports its load end with its tab number.
struct LoadEnds {
    std::mutex lock;
    std::set<int> tabs;
};

std::string TabPage(int tab) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>标签页 " +
           std::to_string(tab) + "</title></head><body><h1>标签页 " + std::to_string(tab) +
           "</h1><p>商品列表</p><script>window.onload = function () { fetch('/done?tab=" +
           std::to_string(tab) + "', {cache: 'no-store'}); };</script></body></html>";
}

void ServePages(httplib::Server& server, LoadEnds& ends) {
    server.Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(TabPage(kHomeTab), "text/html; charset=utf-8");
    });
    server.Get(R"(/tab/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(TabPage(std::stoi(req.matches[1])), "text/html; charset=utf-8");
    });
    server.Get("/done", [&ends](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> hold(ends.lock);
        ends.tabs.insert(std::atoi(req.get_param_value("tab").c_str()));
        res.set_content("ok", "text/plain");
    });
}

bool TakeLoadEnd(LoadEnds& ends, int tab) {
    std::lock_guard<std::mutex> hold(ends.lock);
    return ends.tabs.erase(tab) == 1;
}

std::vector<pid_t> OurProcesses() { return ProcessTree(getpid()); }

struct Snapshot {
    Memory all;   // this process and its engine sub-processes
    Memory self;  // this process alone: the window, the engine's browser side
    // Bytes this process has from malloc and not freed, whatever the heap keeps besides.
    double heapInUseMiB = 0;
    std::size_t processes = 0;
};

Snapshot TakeSnapshot() {
    const std::vector<pid_t> processes = OurProcesses();
    const struct mallinfo2 heap = mallinfo2();
    return {MemoryOf(processes), MemoryOf({getpid()}), (heap.uordblks + heap.hblkhd) / 1048576.0,
            processes.size()};
}

// Once the processes that closed tabs leave behind have ended (no more than `count` left).
Snapshot SettledSnapshot(std::size_t count) {
    WaitUntil([count] { return OurProcesses().size() <= count; }, kSettleTimeoutMs);
    RunEventsFor(kSettleMs);
    return TakeSnapshot();
}

// MiB; in brackets the part no file backs.
void PrintSnapshot(const char* label, const Snapshot& snapshot) {
    std::printf(
        "  %-17s all %5.0f (%4.0f), this process %4.0f (%4.0f), its heap in use %4.0f, "
        "%zu processes\n",
        label, snapshot.all.pssMiB, snapshot.all.anonMiB, snapshot.self.pssMiB,
        snapshot.self.anonMiB, snapshot.heapInUseMiB, snapshot.processes);
}

void WriteConfig(const fs::path& configHome, const std::string& server) {
    fs::create_directories(configHome / "PelloraExplorer");
    std::ofstream config(configHome / "PelloraExplorer" / "config.cfg", std::ios::binary);
    config << "[Service]\r\nsession=" << server << "\r\napi=" << server
           << "/v1\r\napi_fallback=" << server << "/v2\r\nhome=http://" << server
           << "/\r\nimage_base=http://" << server << "\r\n[Update]\r\nautocheck=0\r\n";
}

struct Round {
    bool ok = true;
    double openMsPerTab = 0;
    double closeMsPerTab = 0;
    Snapshot withTabs;
    Snapshot afterClosing;
};

Round CycleTabs(LoadEnds& ends, const std::string& server, std::size_t homeProcesses) {
    Round round;
    const double openSeconds = SecondsFor([&] {
        for (int tab = 1; tab <= kTabs && round.ok; ++tab) {
            g_pClientUI->NewTab(-1, true,
                                FromNativePath("http://" + server + "/tab/" + std::to_string(tab)));
            round.ok = WaitUntil([&] { return TakeLoadEnd(ends, tab); }, kLoadTimeoutMs);
        }
    });
    round.openMsPerTab = openSeconds * 1000 / kTabs;
    RunEventsFor(kSettleMs);
    round.withTabs = TakeSnapshot();
    const double closeSeconds = SecondsFor([&] {
        while (g_pClientUI->TabCount() > 1) {
            round.ok &= g_pClientUI->CloseTab(g_pClientUI->Tabs().back().key);
            QCoreApplication::processEvents();
        }
    });
    round.closeMsPerTab = closeSeconds * 1000 / kTabs;
    round.afterClosing = SettledSnapshot(homeProcesses);
    return round;
}

// Rounds from the command line, 1 to 20; three by default.
int RoundsFrom(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : kDefaultRounds;
    return std::clamp(rounds, 1, 20);
}

}  // namespace

int main(int argc, char** argv) {
    const int subProcessCode = CefExecuteProcess(argc, argv);
    if (subProcessCode >= 0) return subProcessCode;

    const fs::path dir =
        fs::temp_directory_path() / ("pellora-tab-bench-" + std::to_string(getpid()));
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    LoadEnds ends;
    httplib::Server server;
    ServePages(server, ends);
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&server] { server.listen_after_bind(); });
    const std::string host = "127.0.0.1:" + std::to_string(port);
    WriteConfig(dir / "config", host);

    // The browser's own start-up, up to its frame.
    CFrameWnd* frame = StartBrowserWindow(argc, argv);
    frame->ShowWindow();

    bool ok = WaitUntil([&] { return TakeLoadEnd(ends, kHomeTab); }, kLoadTimeoutMs);
    if (!ok || !g_pClientUI || g_pClientUI->TabCount() != 1) {
        std::printf(
            "the home page did not reach its load end in the only tab within %d ms; the "
            "log is in %s\n",
            kLoadTimeoutMs, dir.c_str());
        std::fflush(nullptr);
        _exit(1);
    }
    const std::size_t homeProcesses = OurProcesses().size();
    const Snapshot base = SettledSnapshot(homeProcesses);
    std::printf("PSS in MiB, in brackets the part no file backs\n");
    PrintSnapshot("home tab only", base);
    const int rounds = RoundsFrom(argc, argv);
    std::vector<Snapshot> after;
    bool processesEnded = true;
    for (int i = 0; i < rounds && ok; ++i) {
        const Round round = CycleTabs(ends, host, homeProcesses);
        ok &= round.ok;
        processesEnded &= round.afterClosing.processes <= homeProcesses;
        std::printf("round %d: open %.0f ms per tab (to its load end), close %.1f ms per tab\n",
                    i + 1, round.openMsPerTab, round.closeMsPerTab);
        PrintSnapshot(("with " + std::to_string(kTabs + 1) + " tabs").c_str(), round.withTabs);
        PrintSnapshot("after closing 50", round.afterClosing);
        std::fflush(stdout);
        after.push_back(round.afterClosing);
    }
    bool met = false;
    if (ok) {
        const Snapshot& first = after.front();
        const Snapshot& last = after.back();
        const double growth = last.heapInUseMiB - first.heapInUseMiB;
        double worstRatio = 0;
        for (const Snapshot& snapshot : after) {
            worstRatio = std::max(worstRatio, snapshot.all.pssMiB / base.all.pssMiB);
        }
        std::printf(
            "after closing, over the home tab alone, round 1 and round %d: heap in use "
            "%+.1f and %+.1f MiB; all %+.0f and %+.0f MiB (%+.0f and %+.0f)\n",
            rounds, first.heapInUseMiB - base.heapInUseMiB, last.heapInUseMiB - base.heapInUseMiB,
            first.all.pssMiB - base.all.pssMiB, last.all.pssMiB - base.all.pssMiB,
            first.all.anonMiB - base.all.anonMiB, last.all.anonMiB - base.all.anonMiB);
        std::printf(
            "after closing, all processes at most %.2f times the home tab alone (goal <= %.1f)\n",
            worstRatio, kMemoryGoal);
        std::printf(
            "heap in use grew %.2f MiB per round after the first (goal <= %.1f); closed "
            "tabs' processes %s\n",
            rounds > 1 ? growth / (rounds - 1) : 0.0, kMaxGrowthPerRoundMiB,
            processesEnded ? "all ended" : "NOT ALL ENDED");
        met = processesEnded && worstRatio <= kMemoryGoal &&
              growth <= kMaxGrowthPerRoundMiB * (rounds - 1);
        std::printf("%s\n", met ? "goals met" : "goals missed");
    } else {
        std::printf("a tab did not reach its load end within %d ms; the log is in %s\n",
                    kLoadTimeoutMs, dir.c_str());
    }

    g_pClientUI->CloseAll();
    CefShutdown();
    server.stop();
    serving.join();
    if (ok) fs::remove_all(dir);
    // As the browser does: the engine's threads are not torn down one by one.
    std::fflush(nullptr);
    _exit(met ? 0 : 1);
}
