/*
 * Verifies the skins held in the embedded resource archives. Each test loads an archive by
 * resource ID into the paint manager, builds a window from one of its XML files and checks three
 * things: nothing is reported on standard error, every image file the XML names can be loaded, and
 * the listed controls have the expected sizes, texts, tooltips and visibility. FrameSkinWindow
 * fills the placeholder in the frame skin with the client skin, so one paint manager holds both.
 * Further tests check navigation-bar geometry, download-list columns, images named only in code,
 * and the refusal of a damaged archive.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QRegularExpression>
#include <QWidget>

#include "dui/builder/dialog_builder.h"
#include "dui/controls/button_ui.h"
#include "dui/controls/container_ui.h"
#include "dui/controls/label_ui.h"
#include "dui/controls/list_header_ui.h"
#include "dui/controls/list_ui.h"
#include "dui/controls/progress_ui.h"
#include "dui/core/resources.h"
#include "dui/resources/resource_manager.h"
#include "tests/dui/skin_window.h"
#include "tests/dui/stderr_capture.h"
#include "tests/dui/test_app.h"

namespace {

// Holds the client skin where the frame skin asks for "ClientUI", as the browser's client
// area does.
class FrameSkinWindow : public SkinWindow {
public:
    using SkinWindow::SkinWindow;
    // Only ClientUI gets a control here; every other class name gets null. The container is
    // returned even when client_ui.xml fails to build. The client skin is built into this window's
    // own m_pm, which is why a name used in both skins is found twice through the one manager.
    CControlUI* CreateControl(const std::u16string& className) override {
        if (className != u"ClientUI") return nullptr;
        auto* client = new CContainerUI;
        CDialogBuilder builder;
        if (CControlUI* skin = builder.Create(u"client_ui.xml", u"", nullptr, &m_pm)) {
            client->Add(skin);
        }
        return client;
    }
};

// The embedded archive becomes the skin, as start-up does it.
bool UseSkinArchive(int id) {
    EnsureApplication();
    // The resource type is switched to zip before the archive is handed over.
    CPaintManagerUI::SetResourceType(UILIB_ZIPRESOURCE);
    ResourceData zip;
    // A missing resource or one of size zero returns false without calling SetResourceZip;
    // otherwise the result of SetResourceZip becomes the answer.
    return FindResource(CPaintManagerUI::GetResourceDll(), id, u"ZIPRES", &zip) && zip.size > 0 &&
           CPaintManagerUI::SetResourceZip(zip.data, zip.size);
}

// One control checked by name. Fields set to -1 or null are skipped, while visibility is checked
// in every case.
struct Expect {
    const char16_t* name;
    int width;                // -1: not checked
    int height;               // -1: not checked
    const char16_t* text;     // null: not checked
    const char16_t* tooltip;  // null: not checked
    bool visible;
};

// resource is the archive's resource ID, file is the XML inside it, and size is the expected
// initial window size.
struct SkinCase {
    const char* name;
    int resource;
    const char16_t* file;
    SIZE size;
    std::vector<Expect> controls;
};

// Lets gtest show a failing case by its name.
void PrintTo(const SkinCase& c, std::ostream* os) { *os << c.name; }

class SkinArchiveTest : public ::testing::TestWithParam<SkinCase> {
protected:
    // A fatal failure in SetUp skips the test body, so nothing is built from an archive that did
    // not load.
    void SetUp() override { ASSERT_TRUE(UseSkinArchive(GetParam().resource)); }
};

TEST_P(SkinArchiveTest, BuildsCleanlyWithEveryControl) {
    const SkinCase& c = GetParam();
    // Standard error is collected from here on, and any text containing "skin:" fails the test.
    StderrCapture capture;
    FrameSkinWindow wnd(c.file);
    ASSERT_NE(wnd.Create(nullptr, u"skin", WS_VISIBLE, 0), nullptr);
    CPaintManagerUI& pm = wnd.GetPaintManager();
    pm.UpdateLayout();
    // grab renders the widget into a pixmap, so problems reported while painting are captured
    // along with those from building and layout.
    wnd.GetWidget()->grab();
    EXPECT_EQ(capture.Text().find("skin:"), std::string::npos) << capture.Text();
    // Every image the skin names, in any state, is in the archive and readable.
    QByteArray xml;
    ASSERT_TRUE(CResourceManager::GetInstance()->GetFile(c.file, &xml));
    // Any run of letters, digits, underscores and slashes ending in .png, .jpg or .bmp counts as
    // an image name, wherever it sits in the XML. Names containing other characters, such as a dot
    // or hyphen before the extension, are matched only from that character on.
    QRegularExpression image(QStringLiteral("[A-Za-z_/0-9]+\\.(png|jpg|bmp)"));
    int images = 0;
    for (const auto& match : image.globalMatch(QString::fromUtf8(xml))) {
        ++images;
        EXPECT_NE(CResourceManager::GetInstance()->GetImage(match.captured().toStdU16String()),
                  nullptr)
            << match.captured().toStdString();
    }
    // Requiring at least one match keeps the check from passing when the pattern finds nothing.
    EXPECT_GT(images, 0);
    EXPECT_EQ(pm.GetInitSize().cx, c.size.cx);
    EXPECT_EQ(pm.GetInitSize().cy, c.size.cy);
    for (const Expect& e : c.controls) {
        std::string name = QString::fromStdU16String(e.name).toStdString();
        CControlUI* control = pm.FindControl(e.name);
        ASSERT_NE(control, nullptr) << name;
        if (e.width >= 0) {
            EXPECT_EQ(control->GetWidth(), e.width) << name;
        }
        if (e.height >= 0) {
            EXPECT_EQ(control->GetHeight(), e.height) << name;
        }
        if (e.text) {
            EXPECT_EQ(control->GetText(), e.text) << name;
        }
        if (e.tooltip) {
            EXPECT_EQ(control->GetToolTip(), e.tooltip) << name;
        }
        EXPECT_EQ(control->IsVisible(), e.visible) << name;
    }
}

// frame and download come from archive 103 and update from archive 105; the expected sizes are
// each skin's initial size.
const SkinCase kSkins[] = {
    {"frame",
     103,
     u"frame_wnd.xml",
     {1280, 760},
     {{u"bg", -1, -1, nullptr, nullptr, true},
      {u"label_title", -1, -1, u"Pellora浏览器", nullptr, false},
      {u"client", -1, -1, nullptr, nullptr, true},
      {u"container_top", -1, 40, nullptr, nullptr, true},
      {u"container_tabs", -1, 33, nullptr, nullptr, true},
      {u"btn_new_tab", 28, 28, nullptr, u"打开新页面", true},
      {u"container_nav", -1, 38, nullptr, nullptr, true},
      {u"btn_navbar_goback", 28, -1, nullptr, u"后退", true},
      {u"btn_navbar_goforward", 28, -1, nullptr, u"前进", true},
      {u"btn_navbar_referer", 28, -1, nullptr, u"刷新", true},
      {u"btn_navbar_gohome", 28, -1, nullptr, u"主页", true},
      {u"edit_navbar_url_addr", -1, 27, nullptr, nullptr, true},
      {u"edit_navbar_search", 260, 27, nullptr, nullptr, true},
      {u"btn_navbar_search", -1, -1, nullptr, u"搜索", true},
      {u"btn_navbar_coupon", 28, -1, nullptr, u"查询本页所有商品优惠券", true},
      {u"btn_navbar_download", 28, -1, nullptr, u"下载管理", true},
      {u"container_web", -1, -1, nullptr, nullptr, true}}},
    {"download",
     103,
     u"download_wnd.xml",
     {600, 450},
     {{u"minbtn", -1, -1, nullptr, u"最小化", true},
      {u"closebtn", -1, -1, nullptr, u"关闭", true},
      {u"list_download", -1, -1, nullptr, nullptr, true}}},
    {"update",
     105,
     u"update_wnd.xml",
     {500, 380},
     {{u"minbtn", 24, 24, nullptr, u"最小化", true},
      {u"closebtn", 33, 24, nullptr, u"关闭", true},
      {u"richedit_text", -1, 100, nullptr, nullptr, true},
      {u"progress_download", -1, 5, nullptr, nullptr, true},
      {u"btn_start_update", 200, 30, u"立即更新", nullptr, true},
      {u"label_tips", -1, 17, u"", nullptr, true},
      {u"open_download_page", 115, 30, u"前往网站下载新版", nullptr, true}}},
};

// Each instance takes its case's name, which is a single plain word that gtest accepts.
INSTANTIATE_TEST_SUITE_P(Skins, SkinArchiveTest, ::testing::ValuesIn(kSkins),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(SkinArchiveDetailTest, NavigationBarGeometryAndDownloadColumns) {
    ASSERT_TRUE(UseSkinArchive(103));
    FrameSkinWindow frame(u"frame_wnd.xml");
    CPaintManagerUI& pm = frame.Open(u"frame");
    // The search button is drawn over the right end of the search box.
    EXPECT_LT(pm.FindControl(u"btn_navbar_search")->GetPos().left,
              pm.FindControl(u"edit_navbar_search")->GetPos().right);
    // The visible window buttons are the client area's, at the right end of the tab strip.
    std::vector<CControlUI*> close = pm.FindControlsByName(u"closebtn");
    // Both skins define a closebtn. The first one found must be hidden and the second shown, with
    // the shown one ending at x 1279, one pixel short of the 1280 width.
    ASSERT_EQ(close.size(), 2u);
    EXPECT_FALSE(close[0]->IsVisible());
    EXPECT_TRUE(close[1]->IsVisible());
    EXPECT_EQ(close[1]->GetPos().right, 1280 - 1);

    SkinWindow downloads(u"download_wnd.xml");
    downloads.Open(u"downloads");
    auto* list = static_cast<CListUI*>(downloads.GetPaintManager().FindControl(u"list_download"));
    TListInfoUI info = list->GetListInfo();
    ASSERT_EQ(info.columns.size(), 5u);
    // These are the widths of columns 1 to 4 of the five; column 0 is left unchecked.
    const int widths[] = {80, 80, 80, 160};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(info.columns[i + 1].right - info.columns[i + 1].left, widths[i]);
    }
    EXPECT_FALSE(list->GetHeader()->IsVisible());
    EXPECT_TRUE(info.bShowHtml);
    EXPECT_TRUE(info.bAlternateBk);
}

TEST(SkinArchiveDetailTest, ImagesTheTabButtonNamesInCodeAreThere) {
    ASSERT_TRUE(UseSkinArchive(103));
    // The names are spelled as the code spells them, with both Tab/ and tab/ folders, so each
    // spelling must resolve.
    for (const char16_t* name :
         {u"Tab/tab_1.png", u"Tab/tab_2.png", u"Tab/tab_3.png", u"Tab/btn_tab_close_1.png",
          u"Tab/btn_tab_close_2.png", u"Tab/btn_tab_close_3.png", u"tab/loading.png",
          u"tab/unknow.png"}) {
        EXPECT_NE(CResourceManager::GetInstance()->GetImage(name), nullptr)
            << QString::fromStdU16String(name).toStdString();
    }
    ResourceData icon;
    // The icon is looked up as a resource of its own type next to the archive.
    EXPECT_TRUE(FindResource(CPaintManagerUI::GetResourceDll(), 101, u"ICON", &icon));
    // The archive holds no resource index; asking for it changes nothing and says nothing.
    StderrCapture capture;
    EXPECT_FALSE(CResourceManager::GetInstance()->LoadResource(u"res.xml", nullptr));
    // The failed load must leave the archive's images reachable.
    EXPECT_NE(CResourceManager::GetInstance()->GetImage(u"Tab/tab_1.png"), nullptr);
    EXPECT_EQ(capture.Text(), "");
}

TEST(SkinArchiveDetailTest, DamagedArchiveIsRefusedWithAReport) {
    EnsureApplication();
    // The bytes begin with the zip signature but hold no real archive after it; sizeof also counts
    // the final NUL.
    const unsigned char garbage[] = "PK\x03\x04 not really a zip";
    StderrCapture capture;
    EXPECT_FALSE(CPaintManagerUI::SetResourceZip(garbage, sizeof(garbage)));
    EXPECT_NE(capture.Text().find("skin archive"), std::string::npos);
    ResourceData none;
    // Asking for 104 as an archive and for 103 as an icon both fail. Since 103 is an archive ID
    // elsewhere, a lookup has to match the resource type as well as the ID.
    EXPECT_FALSE(FindResource(CPaintManagerUI::GetResourceDll(), 104, u"ZIPRES", &none));
    EXPECT_FALSE(FindResource(CPaintManagerUI::GetResourceDll(), 103, u"ICON", &none));
}

}  // namespace
