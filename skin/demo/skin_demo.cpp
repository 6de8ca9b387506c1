// Opens the four skinned windows with sample content, for a look at the skins:
//   SkinDemo                 the browser frame, interactive
//   SkinDemo --shots DIR     each window once, saved as DIR/<skin>.png (scripts/screenshots.sh)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <cstdio>
#include <functional>

#include "dui/builder/dialog_builder.h"
#include "dui/builder/window_impl_base.h"
#include "dui/controls/button_ui.h"
#include "dui/controls/container_ui.h"
#include "dui/controls/edit_ui.h"
#include "dui/controls/label_ui.h"
#include "dui/controls/list_text_element_ui.h"
#include "dui/controls/list_ui.h"
#include "dui/controls/native_host_ui.h"
#include "dui/controls/option_ui.h"
#include "dui/controls/paint_manager_ui.h"
#include "dui/controls/progress_ui.h"
#include "dui/controls/rich_edit_ui.h"
#include "dui/controls/ring_ui.h"
#include "dui/core/resources.h"
#include "dui/resources/resource_manager.h"

namespace {

// A tab strip button as the browser draws one: caption option, page icon, close button.
class DemoTab : public CContainerUI {
public:
    // Stores caption, icon path and loading flag only; the child controls are built later in
    // DoInit, so Option() returns null until DoInit has run.
    DemoTab(std::u16string caption, std::u16string icon, bool loading)
        : m_caption(std::move(caption)), m_icon(std::move(icon)), m_loading(loading) {}

    COptionUI* Option() const { return m_option; }

    // Builds the three children in a fixed order: the caption option, then the page-icon ring,
    // then the close button. The tab itself is fixed at 180 wide.
    void DoInit() override {
        m_option = new COptionUI;
        m_option->SetName(u"tab_sub_option");
        m_option->SetText(m_caption);
        m_option->SetAttribute(u"normalimage", u"file='Tab/tab_1.png' corner='21,2,22,2'");
        m_option->SetAttribute(u"hotimage", u"file='Tab/tab_2.png' corner='21,2,22,2'");
        m_option->SetAttribute(u"pushedimage", u"file='Tab/tab_3.png' corner='21,2,22,2'");
        m_option->SetAttribute(u"selectedimage", u"file='Tab/tab_3.png' corner='21,2,22,2'");
        m_option->SetAttribute(u"textcolor", u"#FF666666");
        m_option->SetAttribute(u"selectedtextcolor", u"#FF000000");
        // The 25-unit text padding on each side keeps the caption clear of the pieces that SetPos
        // lays over the option: the 17-wide icon at left + 6 to left + 23, and the 20-wide close
        // button at right - 21 to right - 1.
        m_option->SetAttribute(u"textpadding", u"25,0,25,0");
        m_option->SetAttribute(u"align", u"left");
        m_option->SetAttribute(u"endellipsis", u"true");
        m_option->SetGroup(u"web_tabs");
        Add(m_option);
        m_ring = new CRingUI;
        m_ring->SetBkImage(m_icon, m_loading);
        // The ring sits on top of the option, so it is told to take no mouse input.
        m_ring->SetMouseEnabled(false);
        Add(m_ring);
        auto* close = new CButtonUI;
        close->SetName(u"tab_sub_btn_close");
        close->SetFixedWidth(20);
        close->SetFixedHeight(17);
        close->SetNormalImage(u"file='Tab/btn_tab_close_1.png'");
        close->SetHotImage(u"file='Tab/btn_tab_close_2.png'");
        close->SetPushedImage(u"file='Tab/btn_tab_close_3.png'");
        // Kept so that SetPos can place it. Because it is assigned after m_ring, a non-null
        // m_close also means the ring exists.
        m_close = close;
        Add(close);
        SetFixedWidth(180);
    }

    // Lays out the container first, then places the close button and the icon over the option by
    // hand. For rc = {0,0,180,33}, the close button lands at {159,8,179,25}, which is 20x17 and
    // matches its fixed size. The icon top is (33 - 17) / 2 = 8, so the icon lands at {6,8,23,25}.
    void SetPos(RECT rc, bool bNeedInvalidate) override {
        CContainerUI::SetPos(rc, bNeedInvalidate);
        // SetPos can arrive before DoInit has created the children. Checking m_close, which is set
        // last, covers m_ring as well.
        if (!m_close) return;
        m_close->SetPos(RECT{rc.right - 21, rc.top + 8, rc.right - 1, rc.top + 25}, true);
        int top = rc.top + (rc.bottom - rc.top - 17) / 2;
        m_ring->SetPos(RECT{rc.left + 6, top, rc.left + 23, top + 17}, true);
    }

private:
    std::u16string m_caption;
    std::u16string m_icon;
    bool m_loading;
    COptionUI* m_option = nullptr;
    CRingUI* m_ring = nullptr;
    // Held as a plain CControlUI because only its position is touched after creation.
    CControlUI* m_close = nullptr;
};

// A stand-in for the browser's client area: the client skin with sample tabs and a page.
class DemoClient : public CContainerUI {
public:
    // Builds the client skin in the constructor with the window's paint manager, so its named
    // controls exist before DoInit looks them up. When builder.Create returns null, nothing is
    // added.
    explicit DemoClient(CPaintManagerUI* pm) {
        CDialogBuilder builder;
        if (CControlUI* skin = builder.Create(u"client_ui.xml", u"", nullptr, pm)) Add(skin);
    }

    // Fills the skin with sample content: three tabs, the first of them selected, an address, a
    // disabled forward button and a native page widget.
    void DoInit() override {
        CPaintManagerUI* pm = GetManager();
        auto* tabs = static_cast<CContainerUI*>(pm->FindControl(u"container_tabs"));
        auto* web = static_cast<CContainerUI*>(pm->FindControl(u"container_web"));
        // Both containers are required. If either is missing, the method adds nothing at all.
        if (!tabs || !web) return;
        DemoTab* first = nullptr;
        // Only the third sample is marked loading. It gets tab/loading.png and the loading flag;
        // the others get tab/unknow.png.
        const struct {
            const char16_t* caption;
            bool loading;
        } samples[] = {{u"Pellora推广助手 - 今日爆款", false},
                       {u"淘宝网 - 淘！我喜欢", false},
                       {u"天猫tmall.com--理想生活上天猫", true}};
        for (const auto& sample : samples) {
            auto* tab =
                new DemoTab(sample.caption, sample.loading ? u"tab/loading.png" : u"tab/unknow.png",
                            sample.loading);
            // Each tab is inserted just before the container's current last child, so that child
            // stays last and the tabs keep sample order. Starting with one child, the inserts go
            // at 0, then 1, then 2.
            tabs->AddAt(tab, tabs->GetCount() - 1);
            if (!first) first = tab;
        }
        // first cannot be null here, because samples has three entries and the loop sets first on
        // its first pass.
        first->Option()->Selected(true, false);
        if (auto* address = static_cast<CEditUI*>(pm->FindControl(u"edit_navbar_url_addr"))) {
            address->SetText(u"https://www.pellora.com/today");
        }
        if (CControlUI* forward = pm->FindControl(u"btn_navbar_goforward"))
            forward->SetEnabled(false);
        // The page is a plain Qt widget hosted inside the control tree through CNativeHostUI.
        auto* page = new CNativeHostUI;
        page->SetNativeWidget(SamplePage());
        web->Add(page);
    }

private:
    static QWidget* SamplePage() {
        auto* label = new QLabel;
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setStyleSheet(QStringLiteral("QLabel{background:#ffffff;}"));
        // Template for one product cell: %1 is the colour of the 120-high picture box, %2 the
        // title, %3 the price after the currency sign, and %4 and %5 the two amounts in the badge
        // lines.
        QString card = QStringLiteral(
            "<td width='200' style='padding:10px'>"
            "<table width='190' cellpadding='10' bgcolor='#fff7f2' style='border:1px solid "
            "#ffe3d3'>"
            "<tr><td height='120' bgcolor='%1'></td></tr>"
            "<tr><td><span style='color:#333333;font-size:13px'>%2</span><br>"
            "<span style='color:#ff5000;font-size:18px'><b>¥%3</b></span>"
            "<span style='color:#999999;font-size:12px'>　券后价</span><br>"
            "<span style='color:#ffffff;background-color:#ff5000;font-size:12px'>&nbsp;券 %4 "
            "元&nbsp;</span>"
            "&nbsp;<span style='color:#37ba0c;font-size:12px'>佣金 %5 "
            "元</span></td></tr></table></td>");
        // A multi-argument QString::arg fills %1 to %5 in a single pass, so text it inserts is not
        // substituted again. The four cards are concatenated into one table row.
        QString row1 = card.arg("#ffd8c2", "夏季新款纯棉短袖T恤", "39.90", "10", "6.13") +
                       card.arg("#d9e8ff", "无线蓝牙降噪耳机", "129.00", "30", "14.85") +
                       card.arg("#d8f3dc", "有机高山绿茶礼盒装", "88.00", "20", "9.52") +
                       card.arg("#f6e0ff", "北欧风陶瓷马克杯", "25.80", "5", "3.12");
        // The row goes into a centred single-row table, below the heading and the line of grey
        // text.
        label->setText(
            QStringLiteral(
                "<div style='margin-top:36px'>"
                "<span style='font-size:34px;color:#ff5000'><b>Pellora</b></span>"
                "<span style='font-size:20px;color:#666666'>　推广助手</span></div>"
                "<p "
                "style='color:#888888;font-size:14px'>"
                "打开任意淘宝、天猫商品页，自动显示优惠券与佣金</p>"
                "<table align='center' cellspacing='0' style='margin-top:18px'><tr>%1</tr></table>")
                .arg(row1));
        return label;
    }
};

// A skinned window whose skin file is fixed at construction. Skin elements of class ClientUI
// become DemoClient, and an optional fill callback runs from InitWindow.
class DemoWindow : public WindowImplBase {
public:
    explicit DemoWindow(std::u16string skin) : m_skin(std::move(skin)) {}
    // Assigned before Create in Shots and left empty for the frame window. In that case InitWindow
    // skips the call.
    std::function<void(CPaintManagerUI&)> fill;

    // Returns null for any class name other than ClientUI.
    CControlUI* CreateControl(const std::u16string& className) override {
        // Passes this window's paint manager so DemoClient can build its skin in its constructor.
        if (className == u"ClientUI") return new DemoClient(&m_pm);
        return nullptr;
    }
    void InitWindow() override {
        SetIcon(101);
        if (fill) fill(m_pm);
    }

protected:
    std::u16string GetWindowClassName() const override { return u""; }
    std::u16string GetSkinFile() override { return m_skin; }

private:
    std::u16string m_skin;
};

// Adds four sample rows to the download list. It returns with no change when the skin has no
// list_download control.
void FillDownloads(CPaintManagerUI& pm) {
    auto* list = static_cast<CListUI*>(pm.FindControl(u"list_download"));
    if (!list) return;
    // The three link strings differ only in their first action, and each row picks one by its
    // state: finished, running or failed.
    const char16_t* done = u"<a openfile>打开</a>  <a opendir>文件夹</a>  <a delfile>删除</a>";
    const char16_t* running = u"<a stopdown>停止</a>  <a opendir>文件夹</a>  <a delfile>删除</a>";
    const char16_t* failed =
        u"<a down_again>重新下载</a>  <a opendir>文件夹</a>  <a delfile>删除</a>";
    const struct {
        const char16_t* name;
        const char16_t* size;
        const char16_t* progress;
        const char16_t* speed;
        const char16_t* links;
    } rows[] = {{u" PelloraExplorer_1.01.zip", u"12.4 MB", u"完成", u"", done},
                {u" 商品主图素材包_夏季上新.rar", u"86.3 MB", u"47%", u"2.36 MB/S", running},
                {u" 推广数据报表_1212.xlsx", u"0.3 MB", u"失败", u"", failed},
                {u" 优惠券海报_双十二.png", u"1.2 MB", u"100%", u"856 KB/S", running}};
    for (const auto& row : rows) {
        // Each element is added to the list before SetText fills columns 0 to 4: name, size,
        // progress, speed and links.
        auto* element = new CListTextElementUI;
        element->SetFixedHeight(50);
        list->Add(element);
        element->SetText(0, row.name);
        element->SetText(1, row.size);
        element->SetText(2, row.progress);
        element->SetText(3, row.speed);
        element->SetText(4, row.links);
    }
}

void FillUpdate(CPaintManagerUI& pm) {
    // Each of the three controls is optional. A missing one is skipped, and the rest are still
    // filled.
    if (auto* log = static_cast<CRichEditUI*>(pm.FindControl(u"richedit_text"))) {
        log->SetText(
            u"正在检测是否有更新版本...\r\n当前版本：1.00\r\n最新版本：1.01\r\n更新内容：\r\n"
            u"1. 商品页优惠券与佣金查询更快\r\n2. 下载管理显示下载速度\r\n3. 修复若干已知问题\r\n");
    }
    if (auto* tips = static_cast<CLabelUI*>(pm.FindControl(u"label_tips"))) {
        tips->SetText(u"发现新版本，请更新！");
    }
    if (auto* progress = static_cast<CProgressUI*>(pm.FindControl(u"progress_download"))) {
        progress->SetValue(35);
    }
}

// Switches the paint manager to zip resources, then looks up the ZIPRES resource with this id. A
// missing or zero-size resource is reported on stderr and gives false; otherwise the result of
// SetResourceZip is returned.
bool UseSkinArchive(int id) {
    CPaintManagerUI::SetResourceType(UILIB_ZIPRESOURCE);
    ResourceData zip;
    if (!FindResource(CPaintManagerUI::GetResourceDll(), id, u"ZIPRES", &zip) || zip.size == 0) {
        std::fprintf(stderr, "SkinDemo: skin resource %d is missing\n", id);
        return false;
    }
    return CPaintManagerUI::SetResourceZip(zip.data, zip.size);
}

// Keeps running the event loop until at least ms milliseconds have passed, each call handling
// events for at most 20 ms, so pending layout and painting happen before a grab.
void Settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The window with its shadow, on a plain desktop-like backdrop.
bool Shoot(DemoWindow& window, const QString& file) {
    // Centres and shows the window, waits 600 ms, grabs it, and pastes the grab at 24,24 on a
    // canvas 48 larger in each direction. A 400x300 grab gives a 448x348 image with a 24-pixel
    // border.
    window.CenterWindow();
    window.ShowWindow(true, true);
    Settle(600);
    QPixmap shot = window.GetWidget()->grab();
    QPixmap canvas(shot.width() + 48, shot.height() + 48);
    QPainter painter(&canvas);
    QLinearGradient backdrop(0, 0, 0, canvas.height());
    backdrop.setColorAt(0, QColor(0xEE, 0xF1, 0xF5));
    backdrop.setColorAt(1, QColor(0xDD, 0xE3, 0xEA));
    painter.fillRect(canvas.rect(), backdrop);
    painter.drawPixmap(24, 24, shot);
    painter.end();
    // Prints the outcome on stdout and returns it, so Shots can fold it into the exit status.
    bool saved = canvas.save(file);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    return saved;
}

// Creates the output folder. It then shoots the frame and download windows with skin archive 103,
// hides both, switches to archive 105 and shoots the update window. It returns 1 if any step
// failed and 0 otherwise.
int Shots(const QString& dir) {
    QDir().mkpath(dir);
    // A failed archive load is recorded in ok, but the shots still go ahead.
    bool ok = UseSkinArchive(103);
    DemoWindow frame(u"frame_wnd.xml");
    frame.Create(nullptr, u"Pellora浏览器", 0, 0);
    frame.ResizeClient(1100, 680);
    // Shoot comes before && ok, so every window is still shot after an earlier failure. With ok &&
    // Shoot, a failure would short-circuit the remaining shots.
    ok = Shoot(frame, dir + QStringLiteral("/frame_wnd.png")) && ok;
    DemoWindow downloads(u"download_wnd.xml");
    downloads.fill = FillDownloads;
    downloads.Create(nullptr, u"Pellora浏览器 - 下载管理", 0, 0);
    ok = Shoot(downloads, dir + QStringLiteral("/download_wnd.png")) && ok;
    // Both earlier windows are hidden before the archive is switched and the update window is
    // shown.
    frame.ShowWindow(false);
    downloads.ShowWindow(false);
    // The same ordering as above: archive 105 is loaded even when ok is already false.
    ok = UseSkinArchive(105) && ok;
    DemoWindow update(u"update_wnd.xml");
    update.fill = FillUpdate;
    update.Create(nullptr, u"软件更新 - Pellora浏览器", 0, 0);
    ok = Shoot(update, dir + QStringLiteral("/update_wnd.png")) && ok;
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    CPaintManagerUI::SetInstance(argc, argv);
    QStringList args = QApplication::arguments();
    int shots = args.indexOf(QStringLiteral("--shots"));
    // The --shots flag counts only when it is not the program name (index 0) and is followed by a
    // folder. {SkinDemo, --shots, out} gives index 1, and 2 < 3 runs Shots("out"). {SkinDemo,
    // --shots} fails the check and opens the interactive frame instead.
    if (shots > 0 && shots + 1 < args.size()) return Shots(args[shots + 1]);
    // In interactive mode, a skin archive that cannot be loaded ends the program with status 1.
    if (!UseSkinArchive(103)) return 1;
    DemoWindow frame(u"frame_wnd.xml");
    frame.Create(nullptr, u"Pellora浏览器", WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0);
    frame.CenterWindow();
    // The result of the modal loop becomes the process exit status.
    return static_cast<int>(frame.ShowModal());
}
