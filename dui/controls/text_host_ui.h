#pragma once
// What the edit boxes share: a native text widget over the control, inside its text padding,
// with the skin's text colour, font and hint.
#include "dui/controls/native_host_ui.h"

class CTextHostUI : public CNativeHostUI {
public:
    DWORD GetTextColor() const { return m_dwTextColor; }
    void SetTextColor(DWORD color);
    void SetFont(int id);
    void SetTextPadding(RECT rc);
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return m_bReadOnly; }

    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
    void SetAttribute(const std::u16string& name, const std::u16string& value) override;

protected:
    RECT WidgetArea() const override;
    // Applies colour, font and read-only state to the widget.
    virtual void StyleWidget() = 0;
    QString ColorName(DWORD color) const;

    DWORD m_dwTextColor = 0;
    DWORD m_dwTipColor = 0xFFA0A0A0;
    int m_iFont = -1;
    RECT m_rcTextPadding;
    bool m_bReadOnly = false;
};
