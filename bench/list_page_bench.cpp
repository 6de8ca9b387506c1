// Times the list pages' badges in the browser's own window against the stand-in service 40 ms
// away (a relay that holds each new connection for one round trip and each chunk for half of
// one), each figure beside its peer of the same run:
//  (a) a search page of 48 cards (44 items, 4 ads), from its load end to the last badge with its
//      answer, with nothing in the cache (a promotion slot of its own for each run), against the
//      same 44 conversions made one after another by the service client alone;
//  (b) the same page loaded again: the requests it made (none expected) and its load end to the
//      last badge, from the cache.
// The page must be reached under the search host name, so run it with a private hosts file:
//   printf '127.0.0.1 localhost s.taobao.com\n' > /tmp/hosts
//   unshare -nm sh -c 'ip link set lo up; mount --bind /tmp/hosts /etc/hosts;
//     QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 build/bin/ListPageBench'
//     2>&1 >/dev/null | grep -v '^\[' (all on one line)
// (standard output carries the stand-in's request log, standard error the client's lines and
// the figures).
#include <httplib.h>
#include <unistd.h>

#include <QWebEnginePage>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "bench/latency_relay.h"
#include "bench/window_bench_support.h"
#include "engine/cef_init.h"
#include "engine/cef_webkit_ui.h"
#include "service/account_state.h"
#include "service/link_conversion.h"
#include "tests/support/wait_until.h"
#include "tools/stand_in.h"

namespace {

constexpr int kRuns = 7;
// The page's items: 43 of the catalogue and one the service does not know.
constexpr int64_t kFirstItem = 530000000001;
constexpr int kKnownItems = 43;
constexpr int64_t kUnknownItem = 539999999999;
constexpr auto kRoundTrip = std::chrono::milliseconds(40);

// Records in the page, on its own clock: when its load event has run, and when the last of the
// page's item cards had a badge with its answer.
constexpr char kProbe[] = R"(
window.benchLoadAt = -1; window.benchBadgesAt = -1;
window.addEventListener('load', function () {
  setTimeout(function () { window.benchLoadAt = performance.now(); }, 0); });
new MutationObserver(function () {
  if (window.benchBadgesAt >= 0) return;
  var done = document.querySelectorAll('.pellora-list-badge:not([data-look="pending"])');
  if (done.length >= 44) window.benchBadgesAt = performance.now();
}).observe(document, {childList: true, subtree: true, attributes: true});
)";

// Conversions the stand-in has received so far.
int ConversionsSeen(int port) {
    httplib::Client control("127.0.0.1", port);
    const auto answer = control.Get("/_control/requests");
    if (!answer) Fail(QStringLiteral("the stand-in did not answer"));
    int count = 0;
    for (std::size_t at = 0; (at = answer->body.find("/v1/get-privilege", at)) != std::string::npos;
         ++at) {
        ++count;
    }
    return count;
}

// Loads the URL in the tab and waits until every item card has its answer; the page's time from
// its load event to then.
double LoadEndToLastBadge(TabInfo& tab, QWebEnginePage& page, const QString& url) {
    tab.webkit->LoadURL(url.toStdU16String());
    double loadAt = -1, badgesAt = -1;
    const bool arrived = WaitUntil(
        [&] {
            const QVariantList times =
                RunScript(page, QStringLiteral("[location.href, window.benchLoadAt, "
                                               "window.benchBadgesAt]"))
                    .toList();
            // The new document shows its address before the probe has run in it.
            if (times.size() != 3 || times[0].toString() != url || !times[1].isValid() ||
                !times[2].isValid()) {
                return false;
            }
            loadAt = times[1].toDouble();
            badgesAt = times[2].toDouble();
            return loadAt >= 0 && badgesAt >= 0;
        },
        60000);
    if (!arrived) {
        const QString looks =
            RunScript(
                page,
                QStringLiteral(
                    "Array.from(document.querySelectorAll('.pellora-list-badge'), function (b) {"
                    " return b.getAttribute('data-look'); }).join()"))
                .toString();
        Fail(QStringLiteral("%1: the badges did not all come: %2").arg(url, looks));
    }
    return badgesAt - loadAt;
}

void Report(const char* what, const std::vector<double>& ms) {
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    std::fprintf(stderr, "%-62s median %8.1f ms   min %8.1f   max %8.1f   (%zu runs)\n", what,
                 Median(ms), sorted.front(), sorted.back(), ms.size());
}

}  // namespace

int main(int argc, char** argv) {
    const int subProcessCode = CefExecuteProcess(argc, argv);
    if (subProcessCode >= 0) return subProcessCode;
    char folder[] = "/tmp/list-page-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    setenv("XDG_CONFIG_HOME", folder, 1);

    StandIn standIn;
    const int port = standIn.Bind(0);
    if (port < 0) return 1;
    // Detached: the program ends with _exit, whatever the server is doing.
    std::thread([&standIn] { standIn.Serve(); }).detach();
    LatencyRelay relay(port, kRoundTrip);
    UseService(relay.port());

    BrowserSettings settings;
    settings.version = u"1.00";
    settings.home = u"about:blank";
    settings.imageBase = u"http://" + HostOf(port);
    settings.historyPath = QString::fromUtf8(folder).toStdU16String() + u"/history.db";
    TabInfo& tab = OpenBenchWindow(argc, argv, settings, kFirstItem);
    QWebEnginePage* page = PageOf(tab);
    AddProbe(*page, kProbe);
    float rate = 0;

    std::vector<double> cold, warmLoads, alone;
    int warmRequests = 0;
    for (int run = 0; run < kRuns; ++run) {
        // A promotion slot of its own: nothing of the runs before is in the cache for it.
        const std::u16string pid = u"mm_1_2_" + QString::number(1000 + run).toStdU16String();
        g_strPid.Set(pid);
        const QString url =
            QStringLiteral("http://s.taobao.com:%1/search?q=bench&layout=2023&render_ms=0&run=%2")
                .arg(port)
                .arg(run);
        cold.push_back(LoadEndToLastBadge(tab, *page, url));
        const int before = ConversionsSeen(port);
        warmLoads.push_back(LoadEndToLastBadge(tab, *page, url + QStringLiteral("&again=1")));
        warmRequests += ConversionsSeen(port) - before;

        const std::u16string peerPid = pid + u"0";
        alone.push_back(1000 * SecondsFor([&] {
                            PrivilegeResult result;
                            for (int i = 0; i < kKnownItems; ++i)
                                ConvertLink(kFirstItem + i, peerPid, result, rate);
                            ConvertLink(kUnknownItem, peerPid, result, rate);
                        }));
    }

    Report("(a) load end to the last badge, nothing cached (44 items)", cold);
    Report("    the same 44 conversions one after another, client alone", alone);
    std::fprintf(stderr, "(a) badges / client alone (medians): %.2f (goal: at most 0.40)\n",
                 Median(cold) / Median(alone));
    Report("(b) the page loaded again: load end to the last badge", warmLoads);
    std::fprintf(stderr, "(b) conversions asked on the loads again: %d (goal: 0)\n", warmRequests);
    std::fflush(nullptr);
    _exit(0);
}
