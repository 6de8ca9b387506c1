#pragma once
// The history window: every item looked up, newest first, a page of rows at a time; a search by
// words of the title or by item id, a date filter (today, 7 days, all), and per row open, copy
// link, copy text and delete; "导出" writes every row the search and the filter show to a CSV
// file. Created hidden by the frame; closing it only hides it. Every question goes to the
// history's own thread, and its answer comes back as a task posted to this window: nothing here
// waits for the disk. UI thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dui/builder/window_impl_base.h"
#include "store/history_thread.h"
#include "ui/history_texts.h"
#include "ui/user_dialogs.h"

class CListUI;
class CListTextElementUI;
class CEditUI;
class CButtonUI;

// What the window asks of the user and of the browser.
struct HistoryActions : UserDialogs {
    // Opens the address in a new tab of the browser window.
    std::function<void(const std::u16string& url)> openInNewTab;
};

class CHistoryWnd : public WindowImplBase {
public:
    static constexpr int kPageSize = 50;

    // `promotionTemplate` as PromotionTemplate gives it.
    CHistoryWnd(std::shared_ptr<CHistoryThread> history, std::u16string promotionTemplate,
                HistoryActions actions);
    ~CHistoryWnd() override;

    // Centred, shown and focused, with the newest rows of its search and filter.
    void ShowHistoryWindow();

    // The rows the list shows, in order.
    const std::vector<HistoryRow>& Rows() const { return m_rows; }
    // True once the answer to the last question asked is shown.
    bool Answered() const { return m_shown == m_asked; }

    void Notify(TNotifyUI& msg) override;

protected:
    std::u16string GetWindowClassName() const override;
    std::u16string GetSkinFile() override;
    void InitWindow() override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

private:
    HistoryFilter Filter() const;
    // Asks for the current page of the search and the filter.
    void Ask();
    void Show(uint64_t serial, const HistoryPage& page);
    void OnLink(const CListTextElementUI& row, const std::u16string& action);
    void Export();
    void Tip(const std::u16string& text);

    std::shared_ptr<CHistoryThread> m_history;
    std::u16string m_template;
    HistoryActions m_actions;
    CListUI* m_pList = nullptr;
    CEditUI* m_pSearch = nullptr;
    CControlUI* m_pTip = nullptr;
    CControlUI* m_pPageText = nullptr;
    CControlUI* m_pPrev = nullptr;
    CControlUI* m_pNext = nullptr;
    HistoryRange m_range = HistoryRange::All;
    int64_t m_pageIndex = 0;
    int64_t m_total = 0;
    std::vector<HistoryRow> m_rows;
    // Serial of the last question, and of the one whose answer is shown.
    uint64_t m_asked = 0;
    uint64_t m_shown = 0;
};
