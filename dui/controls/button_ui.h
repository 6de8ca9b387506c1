#pragma once
// A label that reacts to the mouse and sends "click" when pressed and released over it (or on
// Space/Enter while focused). Images and text colours follow its state.
#include "dui/controls/label_ui.h"

class CButtonUI : public CLabelUI {
public:
    CButtonUI();
    std::u16string GetClass() const override;
    void* GetInterface(const std::u16string& name) override;
    UINT GetControlFlags() const override;

    bool Activate() override;
    void SetEnabled(bool enabled = true) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(const std::u16string& name, const std::u16string& value) override;
    void PaintStatusImage(QPainter& painter) override;
    void PaintBkColor(QPainter& painter) override;

    void SetNormalImage(const std::u16string& image);
    void SetHotImage(const std::u16string& image);
    void SetPushedImage(const std::u16string& image);
    void SetDisabledImage(const std::u16string& image);
    void SetHotTextColor(DWORD color);

protected:
    DWORD CurrentTextColor() const override;
    bool IsHot() const { return m_bHot; }
    bool IsPushed() const { return m_bPushed; }

    std::u16string m_sNormalImage;
    std::u16string m_sHotImage;
    std::u16string m_sPushedImage;
    std::u16string m_sFocusedImage;
    std::u16string m_sDisabledImage;
    DWORD m_dwHotTextColor = 0;
    DWORD m_dwPushedTextColor = 0;
    DWORD m_dwHotBkColor = 0;
    DWORD m_dwPushedBkColor = 0;

private:
    bool m_bHot = false;
    bool m_bPushed = false;
    bool m_bCaptured = false;
};
