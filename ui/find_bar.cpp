/*
 * Drives the find bar over one page at a time. Open binds a page and shows the bar, typing and the
 * buttons call Find on that page, and ShowResult writes the engine's answer as active match over
 * count. The bound page m_pPage is the shared state: binding another page or closing stops the old
 * page's finding first, and answers carrying any other browser id are dropped. Each step quietly
 * does nothing when its skin control is missing.
 */
#include "ui/find_bar.h"

#include "dui/controls/edit_ui.h"
#include "dui/controls/paint_manager_ui.h"
#include "engine/cef_webkit_ui.h"
#include "service/text_utils.h"

CFindBar::CFindBar(CPaintManagerUI& pm)
    : m_pm(pm),
      m_pBar(pm.FindControl(u"container_find")),
      m_pEdit(static_cast<CEditUI*>(pm.FindControl(u"edit_find"))),
      m_pCount(pm.FindControl(u"label_find_count")) {}

bool CFindBar::IsOpen() const { return m_pBar && m_pBar->IsVisible(); }

void CFindBar::Open(CCefWebkitUI* page) {
    if (!m_pBar || !m_pEdit || !page) return;
    // A page opened while another was bound loses its highlighted matches before the bar moves
    // over.
    if (m_pPage && m_pPage != page) m_pPage->StopFinding();
    m_pPage = page;
    m_pBar->SetVisible(true);
    m_pEdit->SetFocus();
    m_pEdit->SetSelAll();
    if (!m_pEdit->GetText().empty()) Find(true);
}

void CFindBar::Close() {
    if (!IsOpen()) return;
    m_pBar->SetVisible(false);
    if (m_pCount) m_pCount->SetText(u"");
    if (m_pPage) {
        m_pPage->StopFinding();
        m_pPage->SetFocus();
    }
    m_pPage = nullptr;
}

void CFindBar::FindAgain(bool forward) {
    if (IsOpen()) Find(forward);
}

void CFindBar::Find(bool forward) {
    if (!m_pPage || !m_pEdit) return;
    const std::u16string text = m_pEdit->GetText();
    // An emptied box clears the page's matches and the count instead of searching for nothing.
    if (text.empty()) {
        m_pPage->StopFinding();
        if (m_pCount) m_pCount->SetText(u"");
        return;
    }
    m_pPage->Find(text, forward);
}

bool CFindBar::HasFocus() const { return m_pEdit && m_pm.GetFocus() == m_pEdit; }

bool CFindBar::Notify(TNotifyUI& msg) {
    if (!msg.pSender) return false;
    const std::u16string& name = msg.pSender->GetName();
    if (msg.sType == DUI_MSGTYPE_TEXTCHANGED && name == u"edit_find") {
        Find(true);
    } else if (msg.sType == DUI_MSGTYPE_CLICK && name == u"btn_find_next") {
        FindAgain(true);
    } else if (msg.sType == DUI_MSGTYPE_CLICK && name == u"btn_find_prev") {
        FindAgain(false);
    } else if (msg.sType == DUI_MSGTYPE_CLICK && name == u"btn_find_close") {
        Close();
    } else {
        return false;
    }
    return true;
}

void CFindBar::ShowResult(int browserId, const FindResult& result) {
    if (!IsOpen() || !m_pPage || m_pPage->GetBrowserId() != browserId || !m_pCount) return;
    m_pCount->SetText(FormatText(u"%d/%d", result.activeMatch, result.count));
}
