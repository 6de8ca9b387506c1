#pragma once
// A list of rows under a header of columns. Rows are list elements; the header may be hidden
// and still sets the columns. The rows scroll when the list has a vertical scroll bar.
#include <vector>

#include "dui/controls/vertical_layout_ui.h"

class CListHeaderUI;

// How the rows of a list look; the columns are the header items' spans, left to right.
struct TListInfoUI {
    std::vector<RECT> columns;
    std::vector<UINT> columnStyles;
    int nFont = -1;
    UINT uTextStyle = DT_VCENTER | DT_SINGLELINE;
    RECT rcTextPadding;
    DWORD dwTextColor = 0;
    DWORD dwBkColor = 0;
    bool bAlternateBk = false;
    DWORD dwAltBkColor = 0;
    DWORD dwHotBkColor = 0;
    DWORD dwSelectedBkColor = 0;
    DWORD dwLineColor = 0;
    bool bShowHtml = false;
};

class CListUI : public CVerticalLayoutUI {
public:
    CListUI();
    std::u16string GetClass() const override;
    void* GetInterface(const std::u16string& name) override;

    CListHeaderUI* GetHeader() const { return m_pHeader; }
    CVerticalLayoutUI* GetList() const { return m_pList; }
    TListInfoUI GetListInfo() const;

    // Rows; a header or header item given here goes to the header instead.
    CControlUI* GetItemAt(int index) const;
    int GetItemIndex(CControlUI* control) const;
    int GetCount() const;
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control, bool doNotDestroy = false) override;
    bool RemoveAt(int index, bool doNotDestroy = false) override;
    void RemoveAll() override;
    int GetCurSel() const { return m_iCurSel; }
    bool SelectItem(int index);

    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    void SetAttribute(const std::u16string& name, const std::u16string& value) override;

private:
    void Renumber();

    CListHeaderUI* m_pHeader;
    CVerticalLayoutUI* m_pList;
    TListInfoUI m_info;
    int m_iCurSel = -1;
};
