/*
 * Implements the history window on top of the history thread. Every query goes through Ask, which
 * numbers it and sends the current filter and page to the thread; the answer is posted back to the
 * window's thread and Show displays it only if no newer query was made. The filter is rebuilt from
 * the search box and chosen range each time, and the page index resets to 0 when either changes.
 * Watch makes additions and deletions refresh a visible window, and closing only hides it.
 */
#include "ui/history_wnd.h"

#include <utility>

#include "dui/controls/edit_ui.h"
#include "dui/controls/list_text_element_ui.h"
#include "dui/controls/list_ui.h"
#include "dui/core/window_api.h"
#include "dui/desktop/clipboard.h"
#include "platform/clock.h"
#include "service/text_utils.h"
#include "ui/promotion_text.h"

namespace {

constexpr UINT kIconResource = 101;
// The search waits this long after the last key before it asks.
constexpr UINT_PTR kSearchTimer = 1;
constexpr UINT kSearchDelayMs = 300;
constexpr UINT_PTR kTipTimer = 2;
// How long a copy or export tip stays before the tip timer clears it.
constexpr UINT kTipMs = 3000;
constexpr int kRowHeight = 36;

// "浏览历史_20250612.csv"
std::u16string ExportFileName() {
    const LocalTime today = GetLocalTime();
    return FormatText(u"浏览历史_%04d%02d%02d.csv", today.year, today.month, today.day);
}

// A name typed without an extension gets ".csv", so that spreadsheet programs open it.
std::u16string WithCsvExtension(std::u16string path) {
    const size_t slash = path.rfind(u'/');
    const size_t dot = path.rfind(u'.');
    // A dot counts as an extension only after the last slash: "out/a.b/list" gets ".csv",
    // "list.txt" is kept.
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        path += u".csv";
    return path;
}

}  // namespace

CHistoryWnd::CHistoryWnd(std::shared_ptr<CHistoryThread> history, std::u16string promotionTemplate,
                         HistoryActions actions)
    : m_history(std::move(history)),
      m_template(std::move(promotionTemplate)),
      m_actions(std::move(actions)) {}

CHistoryWnd::~CHistoryWnd() {
    // Clears the watcher so the thread stops calling into a destroyed window.
    if (m_history) m_history->Watch(nullptr);
}

std::u16string CHistoryWnd::GetWindowClassName() const { return u"PelloraExplorer History"; }

std::u16string CHistoryWnd::GetSkinFile() { return u"history_wnd.xml"; }

void CHistoryWnd::InitWindow() {
    SetIcon(kIconResource);
    m_pList = dynamic_cast<CListUI*>(m_pm.FindControl(u"list_history"));
    m_pSearch = dynamic_cast<CEditUI*>(m_pm.FindControl(u"edit_history_search"));
    m_pTip = m_pm.FindControl(u"label_history_tip");
    m_pPageText = m_pm.FindControl(u"label_history_page");
    m_pPrev = m_pm.FindControl(u"btn_history_prev");
    m_pNext = m_pm.FindControl(u"btn_history_next");
    if (m_pPrev) m_pPrev->SetEnabled(false);
    if (m_pNext) m_pNext->SetEnabled(false);
    // Rows added or deleted: a window on screen shows them at once; a hidden one asks afresh
    // when it is shown.
    const HWND window = m_hWnd;
    // The watcher runs on the history thread, so it only posts; the visibility check happens later
    // on the window's thread.
    m_history->Watch([window, this] {
        PostTask(window, [this] {
            if (IsVisible()) Ask();
        });
    });
}

void CHistoryWnd::ShowHistoryWindow() {
    CenterWindow();
    ShowWindow(true, true);
    Ask();
}

HistoryFilter CHistoryWnd::Filter() const {
    return {SearchWords(m_pSearch ? m_pSearch->GetText() : std::u16string()),
            RangeStart(m_range, UnixTimeMs())};
}

void CHistoryWnd::Ask() {
    // Each question gets a new serial; Show drops any answer whose serial is not the latest.
    const uint64_t serial = ++m_asked;
    const HWND window = m_hWnd;
    m_history->Page(
        Filter(), m_pageIndex * kPageSize, kPageSize, [window, serial, this](HistoryPage page) {
            PostTask(window, [this, serial, page = std::move(page)] { Show(serial, page); });
        });
}

void CHistoryWnd::Show(uint64_t serial, const HistoryPage& page) {
    // An older answer than the last question's: the next one is on its way.
    if (serial != m_asked) return;
    // Rows went while the last page was shown: the page that is left is the last one.
    if (page.rows.empty() && page.total > 0 && m_pageIndex > 0) {
        // Example: total 101 with a page size of 50 gives index 2, the last page holding one row;
        // Ask then fetches it.
        m_pageIndex = (page.total - 1) / kPageSize;
        Ask();
        return;
    }
    m_shown = serial;
    m_rows = page.rows;
    m_total = page.total;
    if (m_pList) {
        m_pList->RemoveAll();
        for (const HistoryRow& row : m_rows) {
            auto* element = new CListTextElementUI;
            element->SetFixedHeight(kRowHeight);
            // The row id is kept as text on the element; OnLink matches it back to m_rows.
            element->SetUserData(FormatText(u"%lld", static_cast<long long>(row.id)));
            m_pList->Add(element);
            const std::vector<std::u16string> texts = HistoryRowTexts(row);
            for (size_t column = 0; column < texts.size(); ++column)
                element->SetText(static_cast<int>(column), texts[column]);
        }
    }
    if (m_pPageText) {
        // An unavailable history shows a pointer to the log in place of the page counts.
        m_pPageText->SetText(page.available ? HistoryPageText(m_pageIndex, m_total, kPageSize)
                                            : u"浏览历史不可用，详见程序日志");
    }
    if (m_pPrev) m_pPrev->SetEnabled(m_pageIndex > 0);
    // Next is enabled only when rows exist beyond this page: index 1, page size 50, total 100
    // gives 100 < 100, so disabled.
    if (m_pNext) m_pNext->SetEnabled((m_pageIndex + 1) * kPageSize < m_total);
}

void CHistoryWnd::Notify(TNotifyUI& msg) {
    const std::u16string& name = msg.pSender ? msg.pSender->GetName() : std::u16string();
    if (msg.sType == DUI_MSGTYPE_CLICK) {
        if (name == u"closebtn") {
            ShowWindow(false, false);
            return;
        }
        if (name == u"btn_history_export") {
            Export();
        } else if (name == u"btn_history_prev" && m_pageIndex > 0) {
            --m_pageIndex;
            Ask();
        } else if (name == u"btn_history_next" && (m_pageIndex + 1) * kPageSize < m_total) {
            ++m_pageIndex;
            Ask();
        }
    } else if (msg.sType == DUI_MSGTYPE_SELECTCHANGED) {
        // Any selection change other than the two named options means All.
        const HistoryRange range = name == u"opt_history_today"  ? HistoryRange::Today
                                   : name == u"opt_history_week" ? HistoryRange::LastSevenDays
                                                                 : HistoryRange::All;
        if (range != m_range) {
            m_range = range;
            m_pageIndex = 0;
            Ask();
        }
    } else if (msg.sType == DUI_MSGTYPE_TEXTCHANGED && name == u"edit_history_search") {
        ::SetTimer(m_hWnd, kSearchTimer, kSearchDelayMs);
    } else if (msg.sType == DUI_MSGTYPE_RETURN && name == u"edit_history_search") {
        ::KillTimer(m_hWnd, kSearchTimer);
        // Enter has already cancelled the timed search; it searches now, from the first page.
        m_pageIndex = 0;
        Ask();
    } else if (msg.sType == DUI_MSGTYPE_LINK && msg.pSender) {
        auto* row = static_cast<CListTextElementUI*>(msg.pSender->GetInterface(u"ListTextElement"));
        // Links from other lists go on to the base class; a link in this list returns here whether
        // or not it names an action.
        if (row && row->GetOwner() == m_pList) {
            const std::u16string* action = row->GetLinkContent(static_cast<int>(msg.wParam));
            if (action) OnLink(*row, *action);
            return;
        }
    }
    WindowImplBase::Notify(msg);
}

LRESULT CHistoryWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) {
    // Assume handled, and let only the final else pass the message on.
    bHandled = true;
    if (uMsg == WM_TIMER && wParam == kSearchTimer) {
        ::KillTimer(m_hWnd, kSearchTimer);
        m_pageIndex = 0;
        Ask();
    } else if (uMsg == WM_TIMER && wParam == kTipTimer) {
        ::KillTimer(m_hWnd, kTipTimer);
        if (m_pTip) m_pTip->SetText(u"");
    } else if (uMsg == WM_CLOSE) {
        // Esc and every other close request: the window stays for the next time.
        ShowWindow(false, false);
    } else {
        bHandled = false;
    }
    return 0;
}

void CHistoryWnd::OnLink(const CListTextElementUI& element, const std::u16string& action) {
    const HistoryRow* row = nullptr;
    for (const HistoryRow& shown : m_rows) {
        // Rows are matched by their id text; with no match, as after a refresh replaced the rows,
        // the link does nothing.
        if (FormatText(u"%lld", static_cast<long long>(shown.id)) == element.GetUserData())
            row = &shown;
    }
    if (!row) return;
    if (action == u"open") {
        if (m_actions.openInNewTab) m_actions.openInNewTab(ItemPageOf(*row));
    } else if (action == u"copylink" && CanPromote(*row)) {
        SetClipboardText(row->link);
        Tip(u"链接已复制");
    } else if (action == u"copytext" && CanPromote(*row)) {
        SetClipboardText(PromotionText(m_template, *row));
        Tip(u"文案已复制");
    } else if (action == u"delete") {
        // Removal goes to the thread; the list updates through the watcher set in InitWindow, not
        // here.
        m_history->Remove(row->id);
    }
}

void CHistoryWnd::Export() {
    SaveFileRequest request;
    request.owner = m_hWnd;
    request.title = u"导出浏览历史";
    request.filterName = u"CSV 文件";
    request.filterPattern = u"*.csv";
    request.fileName = ExportFileName();
    const std::u16string chosen = m_actions.askSavePath(request);
    // An empty answer exports nothing.
    if (chosen.empty()) return;
    const HWND window = m_hWnd;
    m_history->Export(
        Filter(), WithCsvExtension(chosen), [window, this](CHistoryThread::ExportResult result) {
            PostTask(window, [this, result] {
                if (result.ok) {
                    Tip(FormatText(u"已导出 %lld 条记录", static_cast<long long>(result.rows)));
                } else {
                    m_actions.messageBox(u"导出失败：" + result.error, u"错误", MB_OK);
                }
            });
        });
}

void CHistoryWnd::Tip(const std::u16string& text) {
    if (!m_pTip) return;
    m_pTip->SetText(text);
    ::SetTimer(m_hWnd, kTipTimer, kTipMs);
}
