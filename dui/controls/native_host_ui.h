#pragma once
// A control that shows a native child widget (an edit box, a web page) over its rectangle and
// keeps the widget's position, visibility and focus in step with the control. It owns the
// widget; the widget joins the window once the control does.
#include <QPointer>
#include <QWidget>

#include "dui/controls/control_ui.h"

class CNativeHostUI : public CControlUI {
public:
    CNativeHostUI();
    ~CNativeHostUI() override;

    std::u16string GetClass() const override;
    void* GetInterface(const std::u16string& name) override;
    UINT GetControlFlags() const override;

    // Takes ownership; a previous widget is destroyed.
    void SetNativeWidget(QWidget* widget);
    QWidget* GetNativeWidget() const { return m_widget.data(); }

    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible = true) override;
    void SetEnabled(bool enabled = true) override;
    void SetFocus() override;
    void DoEvent(TEventUI& event) override;

protected:
    // Puts the widget where the control is, shown only while the control is visible.
    void SyncWidget();
    // The part of the control the widget covers; all of it unless a control keeps a margin.
    virtual RECT WidgetArea() const;

private:
    QPointer<QWidget> m_widget;
};
