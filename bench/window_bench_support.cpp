/*
 * Helpers for benchmarks that drive the browser's real window. OpenBenchWindow starts the engine,
 * creates the frame and blocks until the first tab has a page and a link conversion answers with
 * code 0. PageOf reaches that tab's QWebEnginePage through the tab's host view, and RunScript and
 * AddProbe then run script in it. UseService points every service base at one local port. Fail
 * ends the process at once through _exit, so nothing is torn down on the way out.
 */
#include "bench/window_bench_support.h"

#include <unistd.h>

#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <cstdio>
#include <memory>

#include "dui/controls/paint_manager_ui.h"
#include "dui/resources/resource_manager.h"
#include "engine/cef_browser.h"
#include "engine/cef_init.h"
#include "engine/cef_webkit_ui.h"
#include "service/account_state.h"
#include "service/link_conversion.h"
#include "service/service_endpoints.h"
#include "tests/support/wait_until.h"
#include "ui/client_ui.h"
#include "ui/engine_desktop.h"
#include "ui/frame_wnd.h"

// Returns null while the tab has no browser or its browser has no host window, which lets
// OpenBenchWindow's wait poll until the page exists. The static_cast takes the host window to be a
// QWebEngineView.
QWebEnginePage* PageOf(TabInfo& tab) {
    const auto browser = tab.webkit->GetBrowser();
    auto* view = browser ? static_cast<QWebEngineView*>(browser->GetHostWindow()) : nullptr;
    return view ? view->page() : nullptr;
}

QVariant RunScript(QWebEnginePage& page, const QString& script) {
    // The callback co-owns done and result, so an answer that arrives after this function has
    // returned still writes to live storage. If WaitUntil gives up first, an empty QVariant is
    // returned.
    auto done = std::make_shared<bool>(false);
    auto result = std::make_shared<QVariant>();
    page.runJavaScript(script, [done, result](const QVariant& value) {
        *result = value;
        *done = true;
    });
    WaitUntil([done] { return *done; });
    return *result;
}

void Fail(const QString& what) {
    std::fprintf(stderr, "%s\n", what.toUtf8().constData());
    // _exit skips the normal flushing at exit, so every stream is flushed here or buffered output
    // would be lost.
    std::fflush(nullptr);
    _exit(1);
}

std::u16string HostOf(int port) { return u"127.0.0.1:" + QString::number(port).toStdU16String(); }

void UseService(int port) {
    const std::u16string host = HostOf(port);
    SetServiceEndpoints(host, host + u"/v1", host + u"/v2");
}

TabInfo& OpenBenchWindow(int argc, char** argv, const BrowserSettings& settings, int64_t item) {
    InitCef(BrowserDesktopActions());
    CPaintManagerUI::SetInstance(argc, argv);
    LoadSkinResource(103);
    // Lives as long as the benchmark, which ends with _exit.
    auto* frame = new CFrameWnd(settings);
    frame->Create(nullptr, u"Pellora浏览器", WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE, 0, 0, 1200,
                  800);
    frame->ShowWindow(true);
    PrivilegeResult warm;
    float rate = 0;
    // The condition needs the client UI, a current tab, that tab's page and a conversion returning
    // code 0. warm and rate only receive the conversion's outputs.
    if (!WaitUntil([&] {
            return g_pClientUI && g_pClientUI->CurrentTab() && PageOf(*g_pClientUI->CurrentTab()) &&
                   ConvertLink(item, g_strPid.Get(), warm, rate).code == 0;
        })) {
        Fail(QStringLiteral("the browser did not come up against the stand-in"));
    }
    return *g_pClientUI->CurrentTab();
}

void AddProbe(QWebEnginePage& page, const char* source) {
    QWebEngineScript probe;
    probe.setSourceCode(QString::fromLatin1(source));
    // DocumentCreation runs the probe before the document's own scripts, and MainWorld lets it see
    // and replace the page's globals. Because it is inserted into page.scripts(), it applies to
    // each later load.
    probe.setInjectionPoint(QWebEngineScript::DocumentCreation);
    probe.setWorldId(QWebEngineScript::MainWorld);
    page.scripts().insert(probe);
}
