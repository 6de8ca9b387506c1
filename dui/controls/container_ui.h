#pragma once
// A control holding other controls. It owns its children: removing one destroys it (after the
// current message, so a control may remove itself from its own event).
#include <vector>

#include "dui/controls/control_ui.h"

class CContainerUI : public CControlUI {
public:
    CContainerUI();
    ~CContainerUI() override;

    std::u16string GetClass() const override;
    void* GetInterface(const std::u16string& name) override;

    CControlUI* GetItemAt(int index) const;
    int GetItemIndex(CControlUI* control) const;
    bool SetItemIndex(CControlUI* control, int index);
    int GetCount() const { return static_cast<int>(m_items.size()); }
    virtual bool Add(CControlUI* control);
    // An index outside 0..count appends.
    virtual bool AddAt(CControlUI* control, int index);
    // With doNotDestroy the control is only taken out and becomes the caller's.
    virtual bool Remove(CControlUI* control, bool doNotDestroy = false);
    virtual bool RemoveAt(int index, bool doNotDestroy = false);
    virtual void RemoveAll();

    // Inner margins between the container's edge and its children.
    const RECT& GetInset() const { return m_rcInset; }
    void SetInset(RECT rc);
    // Space between neighbouring children; negative values overlap them.
    int GetChildPadding() const { return m_iChildPadding; }
    void SetChildPadding(int padding);
    // DT_LEFT/DT_CENTER/DT_RIGHT across a vertical layout, DT_TOP.. along a horizontal one.
    void SetChildAlign(UINT align);
    void SetChildVAlign(UINT align);
    void SetMouseChildEnabled(bool enabled) { m_bMouseChildEnabled = enabled; }

    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible = true) override;
    void SetAttribute(const std::u16string& name, const std::u16string& value) override;
    CControlUI* FindControl(FINDCONTROLPROC proc, void* data, UINT flags) override;
    void DoPaint(QPainter& painter, const RECT& rcPaint) override;

protected:
    // The rectangle children are laid out in: the control's minus its inset.
    RECT InnerRect(const RECT& rc) const;
    // Where a child of the given size goes inside the slot, by the child alignment.
    RECT AlignInSlot(const RECT& slot, SIZE size, bool horizontalLayout) const;
    void PaintChildren(QPainter& painter, const RECT& rcPaint);

    std::vector<CControlUI*> m_items;
    RECT m_rcInset;
    int m_iChildPadding = 0;
    UINT m_uChildAlign = DT_LEFT;
    UINT m_uChildVAlign = 0;  // top
    bool m_bMouseChildEnabled = true;
};
