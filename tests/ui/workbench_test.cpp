// The marketer's workbench in real frames against the stand-in service: the promotion text of
// the current tab's item, and the history of every item looked up.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QWidget>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>

#include "dui/controls/edit_ui.h"
#include "dui/controls/list_text_element_ui.h"
#include "dui/controls/list_ui.h"
#include "dui/desktop/clipboard.h"
#include "engine/cef_browser.h"
#include "engine/cef_client_handler.h"
#include "engine/cef_menu_model.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/item_page_fixture.h"
#include "ui/item_page_controller.h"

namespace {

namespace fs = std::filesystem;

// The slot id that every converted link built by LinkOf ends with.
constexpr char16_t kSlot[] = u"mm_240917355_31850462_72095318";

// Goes through QString, which reads the std::string as UTF-8, to get UTF-16 text.
std::u16string Wide(const std::string& text) {
    return QString::fromStdString(text).toStdU16String();
}

// SetUp is left empty, so each test must call OpenItemFrame itself with the settings it needs; a
// test that opens several frames calls TearDown between them.
class Workbench : public ItemPageWindowTest {
protected:
    // Each test opens its frame with the settings it needs.
    void SetUp() override {}

    // The history in a folder of its own; the first tab on the item page of the query.
    BrowserSettings WithHistory(const std::string& query) {
        BrowserSettings settings = ItemPageSettings();
        settings.home = ItemUrl(query);
        // Each test keeps its history database in its own temporary folder, so lookups from one
        // test never show up in another.
        settings.historyPath = dir_.wide() + u"history.db";
        return settings;
    }
    // The stand-in's converted link for the item.
    static std::u16string LinkOf(int64_t item, const char* kind = "plain") {
        // Host, item id, link kind and slot make up the link that StandIn() hands back for a
        // converted item.
        return u"http://" + StandIn().HostText() + u"/coupon?item=" + Wide(std::to_string(item)) +
               u"&kind=" + Wide(kind) + u"&pid=" + kSlot;
    }
    CControlUI* CopyButton() { return Find(u"btn_navbar_copytext"); }
    // Waits until the tab's page shows its buttons: its lookup has answered.
    bool Answered(TabInfo& tab) {
        // The lookup counts as answered once the page's button block holds any button, whether the
        // lookup worked or failed.
        return WaitForBlock(tab, [](const ButtonBlock& block) { return !block.buttons.empty(); });
    }
    // The page menu's last entry when it is "复制文案".
    static std::optional<CefMenuModel::Item> CopyEntry(TabInfo& tab) {
        const auto browser = tab.webkit->GetBrowser();
        CefContextMenuParams params;
        params.typeFlags = CM_TYPEFLAG_PAGE;
        CefMenuModel model;
        AppendEngineMenu(params, model);
        browser->GetClient()->OnBeforeContextMenu(*browser, params, model);
        if (model.items().empty() || model.items().back().commandId != MENU_ID_COPY_PROMOTION_TEXT)
            return std::nullopt;
        return model.items().back();
    }

    CHistoryWnd& History() { return *Frame().HistoryWindow(); }
    CListTextElementUI* ListRow(int index) {
        auto* list =
            static_cast<CListUI*>(History().GetPaintManager().FindControl(u"list_history"));
        // A missing list or an index past the last row gives null, so a test can ask for a row
        // that is not there yet.
        if (!list || index >= list->GetCount()) return nullptr;
        return static_cast<CListTextElementUI*>(list->GetItemAt(index));
    }
    // The item ids the history window lists, once it has shown its last answer.
    std::vector<int64_t> Listed() {
        std::vector<int64_t> ids;
        for (const HistoryRow& row : History().Rows()) ids.push_back(row.itemId);
        return ids;
    }
    bool WaitListed(const std::vector<int64_t>& ids) {
        // Both conditions are checked so that a list matching by chance before the window's last
        // answer does not count.
        return WaitUntil([&] { return History().Answered() && Listed() == ids; });
    }
    void Search(const std::u16string& text) {
        CControlUI* box = History().GetPaintManager().FindControl(u"edit_history_search");
        box->SetText(text);
        // RETURN stands for pressing Enter in the search box, which starts the search.
        History().GetPaintManager().SendNotify(box, DUI_MSGTYPE_RETURN);
    }
    // Sends the row's link as a click on it would.
    void ClickLink(int row, const std::u16string& word) {
        CListTextElementUI* element = ListRow(row);
        ASSERT_NE(element, nullptr);
        for (int i = 0; i < element->GetLinkCount(); ++i) {
            if (*element->GetLinkContent(i) == word) {
                History().GetPaintManager().SendNotify(element, DUI_MSGTYPE_LINK, i);
                return;
            }
        }
        ADD_FAILURE() << "no link " << QString::fromStdU16String(word).toStdString();
    }

    TempDir dir_;
};

TEST_F(Workbench, TheButtonCopiesTheTextOfTheCurrentItemOnceItsLookupHasAnswered) {
    const struct {
        const char* name;
        // The template as written in the config file, with a backslash and n where a line break
        // should go.
        std::u16string configured;  // [Promote] template as config.cfg holds it
        const char* query;
        std::u16string text;  // empty: nothing to copy, the button is disabled
    } rows[] = {
        {"the default", u"", "id=520000000001",
         u"【商品】纯棉短袖T恤男夏季宽松上衣\n【原价】¥59.90\n【优惠券】10元\n【券后价】¥49.90\n"
         u"【佣金】¥10.23\n【领券下单】" +
             LinkOf(520000000001)},
        {"without a coupon its lines go", u"", "id=520000000003",
         u"【商品】手机支架桌面懒人支架\n【原价】¥9.90\n【佣金】¥0.50\n【领券下单】" +
             LinkOf(520000000003)},
        {"a template of one's own",
         u"{title}\\n到手价：{coupon_price}元（券{coupon}元）\\n佣金{rate}%\\n"
         u"下单：{link}\\nID {item_id}",
         "id=520000000004",
         u"316不锈钢保温杯大容量\n到手价：98.00元（券30元）\n佣金30%\n下单：" +
             LinkOf(520000000004, "mm") + u"\nID 520000000004"},
        {"a failed lookup", u"", "id=520000000009", u""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        BrowserSettings settings = WithHistory(row.query);
        settings.promotionTemplate = row.configured;
        // Each row opens a fresh frame with its own template and item.
        OpenItemFrame(settings);
        ASSERT_TRUE(Answered(Current()));
        // The clipboard gets known text first, so that a copy that did not happen can be told
        // apart from one that did.
        SetClipboardText(u"之前");
        if (row.text.empty()) {
            EXPECT_FALSE(CopyButton()->IsEnabled());
            // A failed lookup still puts the entry in the menu, but it cannot be chosen.
            ASSERT_TRUE(CopyEntry(Current()));
            EXPECT_FALSE(CopyEntry(Current())->enabled);
        } else {
            ASSERT_TRUE(WaitUntil([this] { return CopyButton()->IsEnabled(); }));
        }
        // The button is clicked even when disabled, to check that it then leaves the clipboard and
        // the tip unchanged.
        Click(u"btn_navbar_copytext");
        EXPECT_EQ(GetClipboardText(), row.text.empty() ? u"之前" : row.text);
        EXPECT_EQ(Find(u"label_navbar_tip")->IsVisible(), !row.text.empty());
        // Closes this row's frame before the next row opens its own.
        TearDown();
    }
}

TEST_F(Workbench, BeforeTheAnswerAndOnOtherPagesThereIsNothingToCopy) {
    OpenItemFrame(WithHistory("id=520000000001"));
    TabInfo& item = Current();
    ASSERT_TRUE(Answered(item));
    ASSERT_TRUE(WaitUntil([this] { return CopyButton()->IsEnabled(); }));

    // The next item's answer is slow: its page offers the entry, not yet to be chosen.
    ASSERT_TRUE(StandIn().Misbehave("/v1/get-privilege", {{"delay_ms", "1500"}, {"times", "1"}}));
    ASSERT_TRUE(LoadAgain(item, ItemUrl("id=520000000002")));
    // During the wait the previous item's text is no longer offered: the button is off and the
    // entry stays disabled.
    EXPECT_FALSE(CopyButton()->IsEnabled());
    ASSERT_TRUE(CopyEntry(item));
    EXPECT_EQ(CopyEntry(item)->label, u"复制文案");
    EXPECT_FALSE(CopyEntry(item)->enabled);
    ASSERT_TRUE(WaitUntil([this] { return CopyButton()->IsEnabled(); }));
    ASSERT_TRUE(CopyEntry(item));
    EXPECT_TRUE(CopyEntry(item)->enabled);

    // The page's menu entry copies the same text as the button.
    SetClipboardText(u"之前");
    const auto browser = item.webkit->GetBrowser();
    CefContextMenuParams page;
    page.typeFlags = CM_TYPEFLAG_PAGE;
    // Runs the menu command the way choosing the entry would; the text reaches the clipboard
    // later, so the test waits for it to change.
    EXPECT_TRUE(
        browser->GetClient()->OnContextMenuCommand(*browser, page, MENU_ID_COPY_PROMOTION_TEXT));
    ASSERT_TRUE(WaitUntil([] { return GetClipboardText() != u"之前"; }));
    // rfind at position 0 returning 0 checks that the text starts with these lines.
    EXPECT_EQ(GetClipboardText().rfind(u"【商品】进口全脂纯牛奶250ml*24盒\n【原价】¥89.00\n", 0),
              0u);

    // Another page in another tab: nothing to copy there, and no entry in its menu.
    const std::u16string itemKey = item.key;
    const std::u16string other = OpenPage("other");
    EXPECT_FALSE(CopyButton()->IsEnabled());
    // A page that is no item page gets no copy entry at all, not even a disabled one.
    EXPECT_FALSE(CopyEntry(*Tab(other)));
    Client().SelectTab(itemKey);
    EXPECT_TRUE(CopyButton()->IsEnabled());
    // The item's tab goes to another page: its item goes with it.
    ASSERT_TRUE(LoadAgain(*Tab(itemKey), ServerUrl16("/page?title=plain")));
    EXPECT_FALSE(CopyButton()->IsEnabled());
    EXPECT_FALSE(CopyEntry(*Tab(itemKey)));
}

TEST_F(Workbench, TheHistoryWindowListsSearchesExportsAndActsOnEveryItem) {
    const fs::path exported = dir_.path() / "导出";
    HistoryActions actions;
    // The save dialog is replaced: it must ask for CSV files and answers with a path without an
    // extension.
    actions.askSavePath = [&exported](const SaveFileRequest& request) {
        EXPECT_EQ(request.filterPattern, u"*.csv");
        return Wide(exported.string());
    };
    OpenItemFrame(WithHistory("id=520000000001"), actions);
    TabInfo& tab = Current();
    ASSERT_TRUE(Answered(tab));
    // Three lookups in one tab: the first item, a failing one and one without a coupon.
    for (const char* query : {"id=520000000009", "id=520000000003"}) {
        ASSERT_TRUE(LoadAgain(tab, ItemUrl(query)));
        ASSERT_TRUE(Answered(tab));
    }

    Click(u"btn_navbar_history");
    EXPECT_TRUE(History().IsVisible());
    // The list shows the newest lookup first.
    ASSERT_TRUE(WaitListed({520000000003, 520000000009, 520000000001}));
    EXPECT_EQ(ListRow(0)->GetText(2), u"手机支架桌面懒人支架");
    EXPECT_EQ(ListRow(0)->GetText(3), u"¥9.90");
    EXPECT_EQ(ListRow(0)->GetText(6), u"成功");
    EXPECT_EQ(ListRow(1)->GetText(6), u"该商品没有参加活动");
    // The failed row has no link to copy, so it has only two links.
    EXPECT_EQ(ListRow(1)->GetLinkCount(), 2) << "a failed row offers open and delete";
    EXPECT_EQ(ListRow(2)->GetText(4), u"10元");

    // A lookup while the window is open shows up at once.
    ASSERT_TRUE(LoadAgain(tab, ItemUrl("id=520000000004")));
    ASSERT_TRUE(WaitListed({520000000004, 520000000003, 520000000009, 520000000001}));

    Search(u"短袖");
    ASSERT_TRUE(WaitListed({520000000001}));
    Search(u"520000000009");
    ASSERT_TRUE(WaitListed({520000000009}));
    // Both words must match, and their order does not matter.
    Search(u"保温杯 316");
    ASSERT_TRUE(WaitListed({520000000004}));

    // "导出" writes what the search shows.
    Search(u"短袖");
    ASSERT_TRUE(WaitListed({520000000001}));
    History().GetPaintManager().SendNotify(
        History().GetPaintManager().FindControl(u"btn_history_export"), DUI_MSGTYPE_CLICK);
    // The export adds ".csv" to the path the dialog gave.
    const fs::path csv = exported.string() + ".csv";
    ASSERT_TRUE(WaitUntil([&csv] { return fs::exists(csv); }));
    // The expected time column is the row's timeMs in local time, to the second.
    const std::time_t seconds = static_cast<std::time_t>(History().Rows()[0].timeMs / 1000);
    char time[32];
    std::strftime(time, sizeof time, "%Y-%m-%d %H:%M:%S", std::localtime(&seconds));
    const std::string link = QString::fromStdU16String(LinkOf(520000000001)).toStdString();
    const std::string page = QString::fromStdU16String(ItemUrl("id=520000000001")).toStdString();
    const std::string host = QString::fromStdU16String(StandIn().HostText()).toStdString();
    std::ifstream in(csv, std::ios::binary);
    // The file starts with the UTF-8 byte order mark, uses CRLF line ends and holds only the one
    // row the search shows; the price, coupon and rates are written as plain numbers.
    EXPECT_EQ(
        std::string(std::istreambuf_iterator<char>(in), {}),
        "\xEF\xBB\xBF时间,商品ID,标题,价格,优惠券,佣金比例,佣金,推广链接,推广位,图片,页面地址,"
        "结果\r\n" +
            std::string(time) + ",520000000001,纯棉短袖T恤男夏季宽松上衣,59.90,10,20.50,10.23," +
            link + ",mm_240917355_31850462_72095318,http://" + host +
            "/pictures/520000000001.jpg," + page + ",成功\r\n");
    EXPECT_TRUE(WaitUntil([this] {
        return History().GetPaintManager().FindControl(u"label_history_tip")->GetText() ==
               u"已导出 1 条记录";
    }));

    // Per row: copy the text and the link, open the item in a new tab, delete.
    SetClipboardText(u"");
    // Every link acts on list row 0, the only row the search shows.
    ClickLink(0, u"copytext");
    EXPECT_EQ(GetClipboardText().rfind(u"【商品】纯棉短袖T恤男夏季宽松上衣\n", 0), 0u);
    ClickLink(0, u"copylink");
    EXPECT_EQ(GetClipboardText(), LinkOf(520000000001));
    const int tabs = Client().TabCount();
    // Opening the item adds a tab and makes it current at the item's page.
    ClickLink(0, u"open");
    ASSERT_EQ(Client().TabCount(), tabs + 1);
    EXPECT_EQ(Client().CurrentTab()->url, ItemUrl("id=520000000001"));
    // Deleting the only shown row leaves the list empty, and the page label then says there is
    // nothing to show.
    ClickLink(0, u"delete");
    ASSERT_TRUE(WaitListed({}));
    EXPECT_EQ(History().GetPaintManager().FindControl(u"label_history_page")->GetText(),
              u"没有记录");
    // With the search cleared, one of the four earlier rows was deleted and the new tab's lookup
    // added one, so there are four again with this item first.
    Search(u"");
    // The new tab looked the item up again.
    ASSERT_TRUE(WaitUntil([this] {
        return History().Answered() && Listed().size() == 4 && Listed()[0] == 520000000001;
    }));

    // Closing only hides it.
    History().SendMessage(WM_CLOSE);
    EXPECT_FALSE(History().IsVisible());
}

// Real input on a virtual X server (its own CTest entry): the pointer clicks "复制文案", the
// keyboard searches the history.
TEST_F(Workbench, RealClicksCopyTheTextAndRealKeysSearchTheHistory) {
    // xdotool needs a real X display, so the test is skipped on the offscreen platform.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "needs a real display";
    OpenItemFrame(WithHistory("id=520000000003"));
    TabInfo& tab = Current();
    ASSERT_TRUE(Answered(tab));
    // Two lookups, so that the history has two rows to search between.
    ASSERT_TRUE(LoadAgain(tab, ItemUrl("id=520000000001")));
    ASSERT_TRUE(Answered(tab));
    ASSERT_TRUE(WaitUntil([this] { return CopyButton()->IsEnabled(); }));

    // Runs xdotool, waits until it has exited, and succeeds only if it exited with code 0.
    auto xdotool = [](const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral("xdotool"), arguments);
        return WaitUntil([&process] { return process.state() == QProcess::NotRunning; }) &&
               process.exitCode() == 0;
    };
    // Clicks the middle of the control: its position is relative to the window, so it is mapped to
    // screen coordinates first.
    auto clickOn = [&xdotool](CWindowWnd& window, CControlUI* control) {
        const RECT& rc = control->GetPos();
        const QPoint at = window.GetWidget()->mapToGlobal(
            QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
        return xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()),
                        "click", "1"});
    };

    SetClipboardText(u"之前");
    ASSERT_TRUE(clickOn(Frame(), CopyButton()));
    ASSERT_TRUE(WaitUntil([] { return GetClipboardText() != u"之前"; }, 5000));
    EXPECT_EQ(GetClipboardText(),
              u"【商品】纯棉短袖T恤男夏季宽松上衣\n【原价】¥59.90\n【优惠券】10元\n"
              u"【券后价】¥49.90\n【佣金】¥10.23\n【领券下单】" +
                  LinkOf(520000000001));
    EXPECT_TRUE(Find(u"label_navbar_tip")->IsVisible());

    ASSERT_TRUE(clickOn(Frame(), Find(u"btn_navbar_history")));
    ASSERT_TRUE(WaitUntil([this] { return History().IsVisible(); }, 5000));
    ASSERT_TRUE(WaitListed({520000000001, 520000000003}));
    // Lets the history window handle its pending events before it is clicked.
    RunEventsFor(300);
    ASSERT_TRUE(
        clickOn(History(), History().GetPaintManager().FindControl(u"edit_history_search")));
    // Types the id with a 20 ms pause between keys, then Return starts the search.
    ASSERT_TRUE(xdotool({"type", "--delay", "20", "520000000003"}));
    ASSERT_TRUE(xdotool({"key", "Return"}));
    ASSERT_TRUE(WaitListed({520000000003}));
}

}  // namespace
