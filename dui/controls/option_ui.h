#pragma once
// A button that stays selected. Options of one group in a window exclude each other: selecting
// one deselects the rest. Becoming selected sends "selectchanged" (in a group, only the newly
// selected option sends it; outside a group every change does).
#include "dui/controls/button_ui.h"

class COptionUI : public CButtonUI {
public:
    ~COptionUI() override;
    std::u16string GetClass() const override;
    void* GetInterface(const std::u16string& name) override;

    const std::u16string& GetGroup() const { return m_sGroupName; }
    void SetGroup(const std::u16string& group);
    bool IsSelected() const { return m_bSelected; }
    virtual void Selected(bool selected, bool triggerEvent = true);

    bool Activate() override;
    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
    void SetAttribute(const std::u16string& name, const std::u16string& value) override;
    void PaintStatusImage(QPainter& painter) override;
    void PaintBkColor(QPainter& painter) override;

    void SetSelectedImage(const std::u16string& image);
    void SetSelectedTextColor(DWORD color);

protected:
    DWORD CurrentTextColor() const override;

private:
    std::u16string m_sGroupName;
    bool m_bSelected = false;
    std::u16string m_sSelectedImage;
    std::u16string m_sSelectedHotImage;
    DWORD m_dwSelectedTextColor = 0;
    DWORD m_dwSelectedBkColor = 0;
};
