#include "tests/ui/item_page_fixture.h"

#include <rapidjson/document.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>
#include <utility>

#include "engine/cef_browser.h"
#include "service/service_endpoints.h"

namespace {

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

StandInProcess& ItemPageWindowTest::StandIn() {
    static StandInProcess standIn;
    return standIn;
}

void ItemPageWindowTest::SetUp() { OpenItemFrame(ItemPageSettings()); }

BrowserSettings ItemPageWindowTest::ItemPageSettings() {
    BrowserSettings settings;
    settings.version = u"1.00";
    settings.home = ItemUrl("id=520000000001");
    settings.imageBase = ImageBase();
    settings.itemPageAnchorWaitMs = kAnchorWaitMs;
    return settings;
}

void ItemPageWindowTest::OpenItemFrame(const BrowserSettings& settings,
                                       HistoryActions historyActions) {
    ASSERT_TRUE(StandIn().Reset());
    const std::u16string host = StandIn().HostText();
    SetServiceEndpoints(host, host + u"/v1", host + u"/v2");
    OpenFrame(settings, std::move(historyActions));
    ASSERT_TRUE(WaitUntil([this] {
        return Client().TabCount() == 1 && Client().CurrentTab()->webkit->GetBrowserId() != 0;
    }));
    homeKey_ = Client().Tabs()[0].key;
}

std::u16string ItemPageWindowTest::ItemUrl(const std::string& query, const std::string& host) {
    return QString::fromStdString("http://" + host + ":" + std::to_string(StandIn().port()) +
                                  "/item.htm?" + query)
        .toStdU16String();
}

std::u16string ItemPageWindowTest::ImageBase() { return u"http://" + StandIn().HostText(); }

QVariant ItemPageWindowTest::RunPageScript(TabInfo& tab, const QString& script) {
    const auto browser = tab.webkit->GetBrowser();
    auto* view = browser ? static_cast<QWebEngineView*>(browser->GetHostWindow()) : nullptr;
    if (!view) return {};
    // The engine may answer after the wait gave up: the answer goes to state of its own.
    auto done = std::make_shared<bool>(false);
    auto result = std::make_shared<QVariant>();
    view->page()->runJavaScript(script, [done, result](const QVariant& value) {
        *result = value;
        *done = true;
    });
    WaitUntil([done] { return *done; });
    return *result;
}

std::vector<ButtonBlock> ItemPageWindowTest::Blocks(TabInfo& tab) {
    std::vector<ButtonBlock> blocks;
    const QJsonArray array =
        QJsonDocument::fromJson(RunPageScript(tab, kBlocksScript).toString().toUtf8()).array();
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

bool ItemPageWindowTest::WaitForBlock(TabInfo& tab,
                                      const std::function<bool(const ButtonBlock&)>& check) {
    return WaitUntil([&tab, &check] {
        const std::vector<ButtonBlock> blocks = Blocks(tab);
        return blocks.size() == 1 && check(blocks[0]);
    });
}

bool ItemPageWindowTest::LoadAgain(TabInfo& tab, const std::u16string& url) {
    // The record's address is set again only by the new page (its commit or its load end).
    tab.url.clear();
    const std::u16string key = tab.key;
    tab.webkit->LoadURL(url);
    return WaitUntil([this, &key, &url] {
        TabInfo* t = Tab(key);
        return t && t->url == url && !t->loading;
    });
}

std::vector<std::string> ItemPageWindowTest::BodiesOf(const std::string& path) {
    std::vector<std::string> bodies;
    rapidjson::Document log;
    log.Parse(StandIn().Requests().c_str());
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

QStringList ItemPageWindowTest::ClickFirstButton(TabInfo& tab) {
    RunPageScript(
        tab,
        QStringLiteral("window.shownAlerts = [];"
                       "window.alert = function (text) { window.shownAlerts.push(String(text)); };"
                       "document.querySelector('.kx-area a').click(); true"));
    QStringList shown;
    WaitUntil(
        [&] {
            shown = RunPageScript(tab, QStringLiteral("window.shownAlerts")).toStringList();
            return !shown.isEmpty();
        },
        3000);
    return shown;
}
