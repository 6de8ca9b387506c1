/*
 * A tab button made of three children that DoInit creates: the caption option, a ring icon at the
 * left and a close button at the right. SetPos lays the icon and the close button over the caption
 * each time the tab is placed. SetKey, SetCaption and SetIconState update the children and skip
 * any that DoInit has not made yet.
 */
#include "ui/tab_ui.h"

#include <algorithm>

#include "dui/controls/button_ui.h"
#include "dui/controls/option_ui.h"
#include "dui/controls/ring_ui.h"

namespace {
constexpr size_t kMaxCaption = 64;
constexpr int kIconSize = 17;
}  // namespace

CTabUI::CTabUI() : m_loadingImage(u"tab/loading.png") {}

CTabUI::~CTabUI() = default;

std::u16string CTabUI::GetClass() const { return u"TabUI"; }

void* CTabUI::GetInterface(const std::u16string& name) {
    if (name == u"TabUI") return this;
    return CContainerUI::GetInterface(name);
}

void CTabUI::SetPos(RECT rc, bool bNeedInvalidate) {
    CContainerUI::SetPos(rc, bNeedInvalidate);
    if (m_pCloseBtn) {
        // The close button sits 1 pixel in from the right edge and 7 down from the top,
        // m_closeWidth by m_closeHeight.
        m_pCloseBtn->SetPos(
            RECT{rc.right - m_closeWidth - 1, rc.top + 7, rc.right - 1, rc.top + 7 + m_closeHeight},
            true);
    }
    if (m_pIcon) {
        // Centred vertically: a tab 31 pixels high gives top = rc.top + 7.
        const int top = rc.top + (rc.bottom - rc.top - kIconSize) / 2;
        m_pIcon->SetPos(RECT{rc.left + 6, top, rc.left + 23, top + kIconSize}, true);
    }
}

void CTabUI::SetFixedWidth(int cx) { CContainerUI::SetFixedWidth(cx); }

void CTabUI::DoEvent(TEventUI& event) { CContainerUI::DoEvent(event); }

void CTabUI::DoInit() {
    CContainerUI::DoInit();
    m_pOption = new COptionUI;
    m_pOption->SetName(u"tab_sub_option");
    m_pOption->SetText(u"新页面");
    m_pOption->SetAttribute(u"normalimage", u"file='Tab/tab_1.png' corner='21,2,22,2'");
    m_pOption->SetAttribute(u"hotimage", u"file='Tab/tab_2.png' corner='21,2,22,2'");
    m_pOption->SetAttribute(u"pushedimage", u"file='Tab/tab_3.png' corner='21,2,22,2'");
    m_pOption->SetAttribute(u"selectedimage", u"file='Tab/tab_3.png' corner='21,2,22,2'");
    m_pOption->SetAttribute(u"textcolor", u"#FF666666");
    m_pOption->SetAttribute(u"selectedtextcolor", u"#FF000000");
    // The 25 on the left clears the icon (left + 6 to + 23); the 25 on the right clears the close
    // button, which is 20 wide.
    m_pOption->SetAttribute(u"textpadding", u"25,0,25,0");
    m_pOption->SetAttribute(u"align", u"left");
    Add(m_pOption);

    m_pIcon = new CRingUI;
    m_pIcon->SetBkImage(m_loadingImage, true);
    // A click on the icon falls through to the caption and selects the tab.
    m_pIcon->SetMouseEnabled(false);
    Add(m_pIcon);

    m_closeWidth = 20;
    m_closeHeight = 17;
    m_pCloseBtn = new CButtonUI;
    m_pCloseBtn->SetName(u"tab_sub_btn_close");
    m_pCloseBtn->SetFixedWidth(m_closeWidth);
    m_pCloseBtn->SetFixedHeight(m_closeHeight);
    m_pCloseBtn->SetNormalImage(u"file='Tab/btn_tab_close_1.png'");
    m_pCloseBtn->SetHotImage(u"file='Tab/btn_tab_close_2.png'");
    m_pCloseBtn->SetPushedImage(u"file='Tab/btn_tab_close_3.png'");
    Add(m_pCloseBtn);

    SetFixedWidth(180);
}

void CTabUI::SetKey(const std::u16string& key) {
    SetUserData(key);
    // The caption and the close button carry the tab's key as user data too; before DoInit only
    // the tab itself gets it.
    if (m_pOption) m_pOption->SetUserData(key);
    if (m_pCloseBtn) m_pCloseBtn->SetUserData(key);
}

void CTabUI::SetCaption(const std::u16string& text) {
    if (!m_pOption) return;
    size_t length = std::min(text.size(), kMaxCaption);
    // Never show half of a character that needs two units.
    if (length < text.size() && length > 0 && text[length - 1] >= 0xD800 &&
        text[length - 1] <= 0xDBFF) {
        --length;
    }
    m_pOption->SetText(text.substr(0, length));
    // The whole title where the pointer rests on the tab.
    m_pOption->SetToolTip(text);
}

void CTabUI::SetIconState(const std::u16string& state) {
    if (!m_pIcon) return;
    // Empty shows the unknown-page image, "loading" the image set at construction, and any other
    // state is taken as the image's path.
    if (state.empty()) {
        m_pIcon->SetBkImage(u"tab/unknow.png", false);
    } else if (state == u"loading") {
        m_pIcon->SetBkImage(m_loadingImage, true);
    } else {
        m_pIcon->SetBkImage(state, false);
    }
    Invalidate();
}
