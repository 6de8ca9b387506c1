#pragma once
// Rows of a list. A text element shows one text per column; with the list's itemshowhtml its
// texts may hold links ("<a word>text</a>"), and a click on one sends "link" with the link's
// index in the row (GetLinkContent gives its word).
#include <string>
#include <vector>

#include "dui/controls/control_ui.h"
#include "dui/controls/internal/html_text.h"

class CListUI;

class CListElementUI : public CControlUI {
public:
    std::u16string GetClass() const override;
    void* GetInterface(const std::u16string& name) override;

    CListUI* GetOwner() const { return m_pOwner; }
    void SetOwner(CListUI* owner) { m_pOwner = owner; }
    int GetIndex() const { return m_iIndex; }
    void SetIndex(int index) { m_iIndex = index; }
    bool IsSelected() const { return m_bSelected; }
    void Select(bool selected = true);

    void DoEvent(TEventUI& event) override;
    void PaintBkColor(QPainter& painter) override;
    void PaintBorder(QPainter& painter) override;

protected:
    bool IsHot() const { return m_bHot; }

    CListUI* m_pOwner = nullptr;
    int m_iIndex = -1;
    bool m_bSelected = false;
    bool m_bHot = false;
};

class CListTextElementUI : public CListElementUI {
public:
    std::u16string GetClass() const override;
    void* GetInterface(const std::u16string& name) override;
    UINT GetControlFlags() const override;

    std::u16string GetText(int column) const;
    void SetText(int column, const std::u16string& text);
    int GetLinkCount() const;
    // The word of the link with that index in the row; null when there is none.
    const std::u16string* GetLinkContent(int index) const;

    SIZE EstimateSize(SIZE szAvailable) override;
    void DoEvent(TEventUI& event) override;
    void PaintText(QPainter& painter) override;

private:
    struct Link {
        QRect box;
        std::u16string word;
    };
    // Where each link of the row is now, in order.
    std::vector<Link> Links() const;
    int LinkAt(POINT pt) const;

    std::vector<std::u16string> m_texts;
    std::vector<std::u16string> m_linkWords;
    int m_iHotLink = -1;
};
