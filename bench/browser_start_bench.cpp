// The browser from its start to its first tab's load end, and its memory with that one tab (PSS
// of the browser and all its engine sub-processes), each against MinimalWebView loading the
// same page with the same engine switches, in turns. Both are measured from outside: the clock
// runs from the program's start to the page's own report of its load end.
// Run by hand, loopback only:
//   unshare -n bash -c 'ip link set lo up; exec build/bin/BrowserStartBench'
#include <httplib.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "bench/bench_support.h"
#include "engine/cef_client_app.h"
#include "engine/cef_settings.h"
#include "platform/codepage.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWarmUpRounds = 1;
constexpr int kRounds = 7;
constexpr auto kLoadTimeout = std::chrono::seconds(60);
// Memory is read this long after the load end, when the page's late work is done.
constexpr auto kSettle = std::chrono::seconds(3);
constexpr double kTimeGoal = 1.3;
constexpr double kMemoryGoal = 1.2;

// A home page of ordinary weight that reports its load end to the server.
constexpr char kPage[] = R"(<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>起始页</title>
<style>body{font-family:sans-serif;margin:40px}li{margin:6px 0}</style></head>
<body><h1>起始页</h1><p>今日推荐商品：</p>
<ul><li>商品一</li><li>商品二</li><li>商品三</li><li>商品四</li></ul>
<script>window.onload = function () { fetch('/done', {cache: 'no-store'}); };</script>
</body></html>
)";

// Load ends reported by the page, counted, with the time of the last one.
struct LoadEnds {
    std::mutex lock;
    std::condition_variable arrived;
    int count = 0;
    Clock::time_point last;
};

void ServePage(httplib::Server& server, LoadEnds& ends) {
    server.Get("/", [](const httplib::Request&, httplib::Response& res) {
        // Neither program may take the page from a cache of an earlier round.
        res.set_header("Cache-Control", "no-store");
        res.set_content(kPage, "text/html; charset=utf-8");
    });
    server.Get("/done", [&ends](const httplib::Request&, httplib::Response& res) {
        {
            std::lock_guard<std::mutex> hold(ends.lock);
            ++ends.count;
            ends.last = Clock::now();
        }
        ends.arrived.notify_all();
        res.set_header("Cache-Control", "no-store");
        res.set_content("ok", "text/plain");
    });
}

struct Timeline {
    std::optional<Clock::time_point> engineStart;  // the program's first sub-process seen
    std::optional<Clock::time_point> loadEnd;
};

// Waits for a load end after the first `countBefore`, looking for the program's first engine
// sub-process every few milliseconds meanwhile.
Timeline WaitForLoadEnd(LoadEnds& ends, int countBefore, pid_t program) {
    Timeline timeline;
    const auto deadline = Clock::now() + kLoadTimeout;
    std::unique_lock<std::mutex> hold(ends.lock);
    while (ends.count <= countBefore && Clock::now() < deadline) {
        if (!timeline.engineStart) {
            hold.unlock();
            if (ProcessTree(program).size() > 1) timeline.engineStart = Clock::now();
            hold.lock();
        }
        ends.arrived.wait_for(hold, std::chrono::milliseconds(5));
    }
    if (ends.count > countBefore) timeline.loadEnd = ends.last;
    return timeline;
}

// The switches the browser gives its engine, made by the same functions.
std::string BrowserEngineSwitches() {
    CefCommandLine switches;
    AppendSettingSwitches(ProgramCefSettings(u""), switches);
    CCefClientApp(ScriptMessageBox()).OnBeforeCommandLineProcessing(u"", switches);
    return ToNativePath(switches.ToString());
}

struct Program {
    const char* name;
    std::vector<std::string> argv;
    std::vector<std::string> variables;
    std::string log;
    bool mustExitCleanly;
};

struct Sample {
    bool loaded = false;
    double engineSeconds = 0;
    double seconds = 0;
    Memory memory;
    int exitCode = -1;
};

Sample RunOnce(const Program& program, LoadEnds& ends) {
    Sample sample;
    int countBefore = 0;
    {
        std::lock_guard<std::mutex> hold(ends.lock);
        countBefore = ends.count;
    }
    const auto start = Clock::now();
    const pid_t pid = StartProgram(program.argv, program.variables, program.log);
    if (pid < 0) return sample;
    const Timeline timeline = WaitForLoadEnd(ends, countBefore, pid);
    if (timeline.loadEnd) {
        sample.loaded = true;
        sample.seconds = std::chrono::duration<double>(*timeline.loadEnd - start).count();
        if (timeline.engineStart)
            sample.engineSeconds =
                std::chrono::duration<double>(*timeline.engineStart - start).count();
        std::this_thread::sleep_for(kSettle);
        std::vector<pid_t> processes = ProcessTree(getpid());
        processes.erase(processes.begin());  // this bench and its server
        sample.memory = MemoryOf(processes);
    }
    sample.exitCode = EndProgram(pid);
    return sample;
}

struct Figures {
    std::vector<double> engineSeconds;
    std::vector<double> seconds;
    std::vector<double> pssMiB;
    std::vector<double> anonMiB;
    bool allLoaded = true;
    bool allExitedCleanly = true;
};

// "median (least..most)" of the values times the factor.
std::string Spread(const std::vector<double>& values, double factor) {
    const auto [least, most] = std::minmax_element(values.begin(), values.end());
    char text[64];
    std::snprintf(text, sizeof text, "%5.0f (%.0f..%.0f)", Median(values) * factor, *least * factor,
                  *most * factor);
    return text;
}

void Summarise(const char* name, const Figures& figures) {
    std::printf(
        "%-15s start to load end %s ms (engine started after %s ms), PSS %s MiB, not "
        "file-backed %s MiB\n",
        name, Spread(figures.seconds, 1000).c_str(), Spread(figures.engineSeconds, 1000).c_str(),
        Spread(figures.pssMiB, 1).c_str(), Spread(figures.anonMiB, 1).c_str());
}

void WriteBrowserConfig(const fs::path& configHome, const std::string& server) {
    fs::create_directories(configHome / "PelloraExplorer");
    std::ofstream config(configHome / "PelloraExplorer" / "config.cfg", std::ios::binary);
    config << "[Service]\r\nsession=" << server << "\r\napi=" << server
           << "/v1\r\napi_fallback=" << server << "/v2\r\nhome=http://" << server
           << "/\r\nimage_base=http://" << server << "\r\n[Update]\r\nautocheck=0\r\n";
}

}  // namespace

int main() {
    // The engine's sub-processes outlive their parent for a moment; they come to this process.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const fs::path binaries = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path dir =
        fs::temp_directory_path() / ("pellora-start-bench-" + std::to_string(getpid()));
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);

    LoadEnds ends;
    httplib::Server server;
    ServePage(server, ends);
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&server] { server.listen_after_bind(); });
    const std::string host = "127.0.0.1:" + std::to_string(port);
    WriteBrowserConfig(dir / "browser", host);

    const std::vector<std::string> common = {"QT_QPA_PLATFORM=offscreen",
                                             "QTWEBENGINE_DISABLE_SANDBOX=1",
                                             "XDG_RUNTIME_DIR=" + (dir / "run").string()};
    Program browser{"PelloraExplorer",
                    {(binaries / "PelloraExplorer").string()},
                    common,
                    (dir / "browser.log").string(),
                    true};
    browser.variables.push_back("XDG_CONFIG_HOME=" + (dir / "browser").string());
    Program peer{"MinimalWebView",
                 {(binaries / "MinimalWebView").string(), "http://" + host + "/"},
                 common,
                 (dir / "peer.log").string(),
                 false};
    peer.variables.push_back("XDG_CONFIG_HOME=" + (dir / "peer").string());
    peer.variables.push_back("QTWEBENGINE_CHROMIUM_FLAGS=" + BrowserEngineSwitches());

    std::printf("engine switches: %s\n", BrowserEngineSwitches().c_str());
    Figures browserFigures;
    Figures peerFigures;
    for (int round = -kWarmUpRounds; round < kRounds; ++round) {
        for (auto [program, figures] :
             {std::pair{&browser, &browserFigures}, std::pair{&peer, &peerFigures}}) {
            const Sample sample = RunOnce(*program, ends);
            if (round < 0) continue;
            std::printf(
                "round %d %-15s %s %.0f ms (engine after %.0f), PSS %.0f MiB (not file-backed "
                "%.0f), exit code %d\n",
                round + 1, program->name, sample.loaded ? "load end after" : "NO LOAD END",
                sample.seconds * 1000, sample.engineSeconds * 1000, sample.memory.pssMiB,
                sample.memory.anonMiB, sample.exitCode);
            std::fflush(stdout);
            figures->allLoaded &= sample.loaded;
            figures->allExitedCleanly &= !program->mustExitCleanly || sample.exitCode == 0;
            if (!sample.loaded) continue;
            figures->seconds.push_back(sample.seconds);
            figures->engineSeconds.push_back(sample.engineSeconds);
            figures->pssMiB.push_back(sample.memory.pssMiB);
            figures->anonMiB.push_back(sample.memory.anonMiB);
        }
    }
    server.stop();
    serving.join();

    if (browserFigures.seconds.empty() || peerFigures.seconds.empty()) {
        std::printf("no load end seen; the programs' output is in %s\n", dir.c_str());
        return 1;
    }
    Summarise(browser.name, browserFigures);
    Summarise(peer.name, peerFigures);
    const double timeRatio = Median(browserFigures.seconds) / Median(peerFigures.seconds);
    const double memoryRatio = Median(browserFigures.pssMiB) / Median(peerFigures.pssMiB);
    std::printf("start to load end: %.2f times the peer's (goal <= %.1f)\n", timeRatio, kTimeGoal);
    std::printf(
        "memory with one tab: %.2f times the peer's (goal <= %.1f); not file-backed: %.2f "
        "times\n",
        memoryRatio, kMemoryGoal, Median(browserFigures.anonMiB) / Median(peerFigures.anonMiB));
    const bool clean =
        browserFigures.allLoaded && peerFigures.allLoaded && browserFigures.allExitedCleanly;
    if (!clean) std::printf("a run failed; the programs' output is in %s\n", dir.c_str());
    const bool met = clean && timeRatio <= kTimeGoal && memoryRatio <= kMemoryGoal;
    std::printf("%s\n", met ? "goals met" : "goals missed");
    if (clean) fs::remove_all(dir);
    return met ? 0 : 1;
}
