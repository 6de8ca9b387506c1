#pragma once
// Children stacked top to bottom, sharing the height as CHorizontalLayoutUI shares the width.
// With a vertical scroll bar, content taller than the layout scrolls with the wheel.
#include "dui/controls/container_ui.h"

class CVerticalLayoutUI : public CContainerUI {
public:
    std::u16string GetClass() const override;
    void* GetInterface(const std::u16string& name) override;
    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    void SetAttribute(const std::u16string& name, const std::u16string& value) override;
    void DoEvent(TEventUI& event) override;
    void DoPaint(QPainter& painter, const RECT& rcPaint) override;

    void EnableScrollBar(bool vertical = true);
    int GetScrollPos() const { return m_scrollPos; }
    int GetScrollRange() const { return m_scrollRange; }
    void SetScrollPos(int pos);
    void EndDown();

private:
    bool m_bVScroll = false;
    int m_scrollPos = 0;
    int m_scrollRange = 0;
};
