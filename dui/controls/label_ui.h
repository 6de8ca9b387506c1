#pragma once
// A line of text with its colour, font and alignment.
#include "dui/controls/control_ui.h"

class CLabelUI : public CControlUI {
public:
    CLabelUI();
    std::u16string GetClass() const override;
    void* GetInterface(const std::u16string& name) override;

    DWORD GetTextColor() const { return m_dwTextColor; }
    void SetTextColor(DWORD color);
    void SetDisabledTextColor(DWORD color);
    int GetFont() const { return m_iFont; }
    void SetFont(int id);
    UINT GetTextStyle() const { return m_uTextStyle; }
    void SetTextStyle(UINT style);
    // Room between the control's edges and its text.
    const RECT& GetTextPadding() const { return m_rcTextPadding; }
    void SetTextPadding(RECT rc);

    SIZE EstimateSize(SIZE szAvailable) override;
    void SetAttribute(const std::u16string& name, const std::u16string& value) override;
    void PaintText(QPainter& painter) override;

protected:
    // The colour text is drawn in now; buttons vary it with their state.
    virtual DWORD CurrentTextColor() const;
    RECT TextRect() const;

    DWORD m_dwTextColor = 0;
    DWORD m_dwDisabledTextColor = 0;
    int m_iFont = -1;
    UINT m_uTextStyle = DT_VCENTER | DT_SINGLELINE;
    RECT m_rcTextPadding;
};
