// Times the item-page buttons in the browser's own window against the stand-in service on
// 127.0.0.1, each figure beside its peers of the same run:
//  (a) today's layouts: from the moment the page renders its price block (after its load event)
//      to the buttons right after it, and from a fresh mount of the purchase panel to the
//      buttons back in place, both timed inside the page;
//  (b) the older layout: from an item page's load end to the buttons in the page, beside the
//      two service round trips and one run of the finished script, each measured alone;
//  (c) the same with the service 40 ms away (a relay that holds each new connection for one
//      round trip and each chunk for half of one), with connections kept between requests,
//      against a service that closes every connection after its answer (a new connection per
//      request, as the browser used to make them).
// The page must be reached under its item host name, so run it with a private hosts file:
//   printf '127.0.0.1 localhost item.taobao.com\n' > /tmp/hosts
//   unshare -nm sh -c 'ip link set lo up; mount --bind /tmp/hosts /etc/hosts;
//     QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 build/bin/ItemPageBench'
//     2>&1 >/dev/null | grep runs   (all on one line)
// (standard output carries the stand-in's request log, standard error the client's lines and
// the figures).
#include <netdb.h>
#include <unistd.h>

#include <QWebEnginePage>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "bench/latency_relay.h"
#include "bench/window_bench_support.h"
#include "engine/cef_init.h"
#include "engine/cef_webkit_ui.h"
#include "service/account_state.h"
#include "service/item_info.h"
#include "service/link_conversion.h"
#include "service/session_query.h"
#include "tests/support/wait_until.h"
#include "tools/stand_in.h"
#include "ui/item_lookup.h"

namespace {

constexpr int kLoads = 50;
constexpr int kDistantLoads = 20;
constexpr int kRemounts = 3;
constexpr int64_t kItem = 520000000001;
constexpr auto kRoundTrip = std::chrono::milliseconds(40);

// Records in the page, on its own clock: when its load event has run, when buttons first
// arrived, and each time a price block stood without the buttons after it, how long until
// they were there.
constexpr char kProbe[] = R"(
window.benchLoadAt = -1; window.benchButtonsAt = -1; window.benchPlaced = [];
window.addEventListener('load', function () {
  setTimeout(function () { window.benchLoadAt = performance.now(); }, 0); });
(function () {
  var unplacedSince = -1;
  new MutationObserver(function () {
    if (window.benchButtonsAt < 0 && document.querySelector('.kx-area a'))
      window.benchButtonsAt = performance.now();
    var price = document.querySelector('[class*="priceWrap--"],[class*="Price--root--"]');
    if (!price) return;
    var block = document.querySelector('.kx-area');
    var placed = !!block && block.previousElementSibling === price;
    if (!placed && unplacedSince < 0) unplacedSince = performance.now();
    if (placed && unplacedSince >= 0) {
      window.benchPlaced.push(performance.now() - unplacedSince);
      unplacedSince = -1;
    }
  }).observe(document, {childList: true, subtree: true});
})();
)";

struct Figures {
    double median = 0, p95 = 0;
};

Figures Summarise(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) return {};
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

void Report(const char* what, const std::vector<double>& ms) {
    const Figures f = Summarise(ms);
    std::fprintf(stderr, "%-58s median %7.2f ms   p95 %7.2f ms   (%zu runs)\n", what, f.median,
                 f.p95, ms.size());
}

bool ItemHostIsLoopback() {
    addrinfo* found = nullptr;
    if (getaddrinfo("item.taobao.com", nullptr, nullptr, &found) != 0) return false;
    bool loopback = false;
    char address[64];
    for (addrinfo* a = found; a; a = a->ai_next) {
        if (getnameinfo(a->ai_addr, a->ai_addrlen, address, sizeof address, nullptr, 0,
                        NI_NUMERICHOST) == 0 &&
            std::string(address) == "127.0.0.1") {
            loopback = true;
        }
    }
    freeaddrinfo(found);
    return loopback;
}

// Loads the URL in the tab and waits until the page's buttons are in and the load has ended
// for the browser as well; the page's load and buttons times.
std::pair<double, double> LoadUntilButtons(TabInfo& tab, QWebEnginePage& page, const QString& url) {
    tab.webkit->LoadURL(url.toStdU16String());
    double loadAt = -1, buttonsAt = -1;
    const bool arrived = WaitUntil([&] {
        const QVariantList times =
            RunScript(page, QStringLiteral("[location.href, window.benchLoadAt, "
                                           "window.benchButtonsAt]"))
                .toList();
        if (times.size() != 3 || times[0].toString() != url) return false;
        loadAt = times[1].toDouble();
        buttonsAt = times[2].toDouble();
        return loadAt >= 0 && buttonsAt >= 0 && !tab.loading;
    });
    if (!arrived) Fail(QStringLiteral("%1: no buttons").arg(url));
    return {loadAt, buttonsAt};
}

// (b), and (c) with the service behind a relay: load end to buttons over `loads` loads.
std::vector<double> LoadEndToButtons(TabInfo& tab, QWebEnginePage& page, const QString& itemUrl,
                                     int loads) {
    std::vector<double> ms;
    for (int i = 0; i < loads; ++i) {
        const auto [loadAt, buttonsAt] =
            LoadUntilButtons(tab, page, itemUrl + QStringLiteral("&load=%1").arg(i));
        ms.push_back(buttonsAt - loadAt);
    }
    return ms;
}

int PlacedCount(QWebEnginePage& page) {
    return RunScript(page, QStringLiteral("window.benchPlaced.length")).toInt();
}

// (a): the price block rendered after the load event, then the panel mounted afresh.
void PriceBlockToButtons(TabInfo& tab, QWebEnginePage& page, const QString& itemUrl,
                         std::vector<double>& rendered, std::vector<double>& remounted) {
    for (int i = 0; i < kLoads; ++i) {
        const QString url = itemUrl + QStringLiteral("&layout=2025&hash=b%1&load=%1").arg(i);
        LoadUntilButtons(tab, page, url);
        if (!WaitUntil([&] { return PlacedCount(page) == 1; }))
            Fail(QStringLiteral("%1: the buttons never stood after the price").arg(url));
        for (int r = 0; r < kRemounts; ++r) {
            RunScript(page, QStringLiteral("window.remountPanel(); true"));
            if (!WaitUntil([&] { return PlacedCount(page) == r + 2; }))
                Fail(QStringLiteral("%1: the buttons did not come back").arg(url));
        }
        const QVariantList placed = RunScript(page, QStringLiteral("window.benchPlaced")).toList();
        rendered.push_back(placed[0].toDouble());
        for (int r = 1; r < placed.size(); ++r) remounted.push_back(placed[r].toDouble());
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int subProcessCode = CefExecuteProcess(argc, argv);
    if (subProcessCode >= 0) return subProcessCode;
    if (!ItemHostIsLoopback()) {
        std::fprintf(stderr,
                     "item.taobao.com must resolve to 127.0.0.1 (see the comment at "
                     "the top of bench/item_page_bench.cpp)\n");
        return 2;
    }
    char folder[] = "/tmp/item-page-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    setenv("XDG_CONFIG_HOME", folder, 1);

    StandIn standIn;
    StandIn closingStandIn(false);
    const int port = standIn.Bind(0);
    const int closingPort = closingStandIn.Bind(0);
    if (port < 0 || closingPort < 0) return 1;
    // Detached: the program ends with _exit, whatever the servers are doing.
    std::thread([&standIn] { standIn.Serve(); }).detach();
    std::thread([&closingStandIn] { closingStandIn.Serve(); }).detach();
    LatencyRelay keptRelay(port, kRoundTrip);
    LatencyRelay closingRelay(closingPort, kRoundTrip);
    UseService(port);

    const QString itemUrl =
        QStringLiteral("http://item.taobao.com:%1/item.htm?id=%2").arg(port).arg(kItem);
    BrowserSettings settings;
    settings.version = u"1.00";
    settings.home = u"about:blank";
    settings.imageBase = u"http://" + HostOf(port);
    TabInfo& tab = OpenBenchWindow(argc, argv, settings, kItem);
    QWebEnginePage* page = PageOf(tab);
    AddProbe(*page, kProbe);
    float rate = 0;

    std::vector<double> rendered, remounted;
    PriceBlockToButtons(tab, *page, itemUrl, rendered, remounted);
    const std::vector<double> toButtons = LoadEndToButtons(tab, *page, itemUrl, kLoads);

    std::vector<double> conversion, lookup, both;
    const std::u16string pid = g_strPid.Get();
    for (int i = 0; i < kLoads; ++i) {
        PrivilegeResult result;
        ItemInfo item;
        const double convertMs = 1000 * SecondsFor([&] { ConvertLink(kItem, pid, result, rate); });
        const double lookupMs = 1000 * SecondsFor([&] { GetItemInfo(kItem, item); });
        conversion.push_back(convertMs);
        lookup.push_back(lookupMs);
        both.push_back(convertMs + lookupMs);
    }

    // One run of the finished script in the page, waited for as the page answers.
    std::vector<double> scriptRuns;
    const QString script = QString::fromStdU16String(
        LookUpItem({0, 0, kItem, itemUrl.toStdU16String(), pid, {settings.imageBase}}).script);
    for (int i = 0; i < kLoads; ++i) {
        scriptRuns.push_back(
            1000 * SecondsFor([&] { RunScript(*page, script + QStringLiteral("true")); }));
    }

    UseService(keptRelay.port());
    const std::vector<double> distantKept = LoadEndToButtons(tab, *page, itemUrl, kDistantLoads);
    UseService(closingRelay.port());
    const std::vector<double> distantFresh = LoadEndToButtons(tab, *page, itemUrl, kDistantLoads);

    Report("(a) price block rendered to buttons after it", rendered);
    Report("(a) panel mounted afresh to buttons back in place", remounted);
    Report("(b) load end to buttons in the page", toButtons);
    Report("    the item script run in the page alone", scriptRuns);
    Report("    ConvertLink round trip alone", conversion);
    Report("    GetItemInfo round trip alone", lookup);
    Report("    both round trips, one after the other", both);
    Report("(c) 40 ms away, connections kept: load end to buttons", distantKept);
    Report("(c) 40 ms away, a connection per request: load end to buttons", distantFresh);
    std::fprintf(stderr,
                 "(c) in round trips (median): kept %.2f, a connection per request %.2f; "
                 "connections opened: kept %d, per request %d (runs)\n",
                 Summarise(distantKept).median / kRoundTrip.count(),
                 Summarise(distantFresh).median / kRoundTrip.count(), keptRelay.connections(),
                 closingRelay.connections());
    std::fflush(nullptr);
    _exit(0);
}
