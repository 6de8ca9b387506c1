#include "browser_window_fixture.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>

#include "cef_browser.h"
#include "cef_webkit_ui.h"
#include "frame_wnd.h"
#include "paint_manager_ui.h"
#include "service_endpoints.h"

namespace {

std::unique_ptr<StandInProcess> g_standIn;
CFrameWnd* g_frame = nullptr;

constexpr char kBlocksScript[] = R"(JSON.stringify(Array.from(
  document.querySelectorAll('.kx-area'), function (block) {
    var before = block.previousElementSibling;
    return {after: before ? before.className : '',
            buttons: Array.from(block.querySelectorAll('a'), function (a) {
              return {href: a.getAttribute('href'), text: a.textContent,
                      image: a.style.backgroundImage};
            })};
  })))";

}  // namespace

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

void BrowserWindowTest::SetUpTestSuite() {
    if (g_frame) return;
    g_standIn = std::make_unique<StandInProcess>();
    const std::u16string host = g_standIn->HostText();
    SetServiceEndpoints(host, host + u"/v1", host + u"/v2");
    BrowserSettings settings;
    settings.version = u"1.00";
    settings.home = ItemUrl("id=520000000001");
    settings.imageBase = ImageBase();
    g_frame = new CFrameWnd(settings);
    g_frame->Create(nullptr, u"Pellora浏览器", WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE, 0, 0, 1200,
                    800);
    g_frame->ShowWindow(true);
}

StandInProcess& BrowserWindowTest::StandIn() { return *g_standIn; }

std::u16string BrowserWindowTest::ItemUrl(const std::string& query) {
    return QString::fromStdString("http://item.taobao.com:" + std::to_string(g_standIn->port()) +
                                  "/item.htm?" + query)
        .toStdU16String();
}

std::u16string BrowserWindowTest::ImageBase() { return u"http://" + g_standIn->HostText(); }

QVariant BrowserWindowTest::RunScript(TabInfo& tab, const QString& script) {
    const auto browser = tab.webkit->GetBrowser();
    auto* view = browser ? static_cast<QWebEngineView*>(browser->GetHostWindow()) : nullptr;
    if (!view) return {};
    auto done = std::make_shared<bool>(false);
    auto result = std::make_shared<QVariant>();
    view->page()->runJavaScript(script, [done, result](const QVariant& value) {
        *result = value;
        *done = true;
    });
    WaitUntil([done] { return *done; });
    return *result;
}

std::vector<ButtonBlock> BrowserWindowTest::Blocks(TabInfo& tab) {
    std::vector<ButtonBlock> blocks;
    const QJsonArray array =
        QJsonDocument::fromJson(RunScript(tab, kBlocksScript).toString().toUtf8()).array();
    for (const QJsonValue& value : array) {
        ButtonBlock block;
        block.after = value[QStringLiteral("after")].toString();
        for (const QJsonValue& button : value[QStringLiteral("buttons")].toArray()) {
            block.buttons.push_back({button[QStringLiteral("href")].toString(),
                                     button[QStringLiteral("text")].toString(),
                                     button[QStringLiteral("image")].toString()});
        }
        blocks.push_back(block);
    }
    return blocks;
}

bool BrowserWindowTest::WaitForBlock(TabInfo& tab,
                                     const std::function<bool(const ButtonBlock&)>& check) {
    return WaitUntil([&tab, &check] {
        const std::vector<ButtonBlock> blocks = Blocks(tab);
        return blocks.size() == 1 && check(blocks[0]);
    });
}

bool BrowserWindowTest::WaitLoaded(TabInfo& tab, const std::u16string& url) {
    return WaitUntil([&tab, &url] { return tab.url == url && !tab.loading; });
}

bool BrowserWindowTest::Load(TabInfo& tab, const std::u16string& url) {
    const std::u16string key = tab.key;
    tab.webkit->LoadURL(url);
    // The tab's record is read again each time: opening a tab may move it.
    return WaitUntil([key, &url] {
        const int index = Client().IndexOfKey(key);
        if (index < 0) return false;
        const TabInfo& t = Client().Tabs()[index];
        return t.url == url && !t.loading;
    });
}

std::vector<std::string> BrowserWindowTest::BodiesOf(const std::string& path) {
    std::vector<std::string> bodies;
    rapidjson::Document log;
    log.Parse(g_standIn->Requests().c_str());
    if (log.HasParseError() || !log.IsArray()) return bodies;
    for (const auto& entry : log.GetArray()) {
        if (!entry.IsObject() || !entry.HasMember("path") || !entry["path"].IsString() ||
            entry["path"].GetString() != path || !entry.HasMember("body") ||
            !entry["body"].IsString()) {
            continue;
        }
        bodies.emplace_back(entry["body"].GetString(), entry["body"].GetStringLength());
    }
    return bodies;
}

QStringList BrowserWindowTest::ClickFirstButton(TabInfo& tab) {
    RunScript(tab, QStringLiteral(
                       "window.shownAlerts = [];"
                       "window.alert = function (text) { window.shownAlerts.push(String(text)); };"
                       "document.querySelector('.kx-area a').click(); true"));
    QStringList shown;
    WaitUntil(
        [&] {
            shown = RunScript(tab, QStringLiteral("window.shownAlerts")).toStringList();
            return !shown.isEmpty();
        },
        3000);
    return shown;
}

void BrowserWindowTest::ClickControl(const std::u16string& name) {
    CPaintManagerUI& pm = g_frame->GetPaintManager();
    CControlUI* control = pm.FindControl(name);
    ASSERT_NE(control, nullptr) << "no control";
    pm.SendNotify(control, DUI_MSGTYPE_CLICK);
}
