#pragma once
// The base of every skin control: a rectangle in a window with a name, texts, colours, images
// and layout hints, painted by the window's paint manager and fed its input as events.
// Controls belong to the UI thread: every member, setters included, is called there only,
// because the UI thread may delete a control at any time. A worker posts its result to the
// window's handle (PostTask in window_api.h), and the UI thread applies it if the window is
// still there.
#include <string>

#include "dui/controls/ui_events.h"
#include "dui/core/win_types.h"

class QPainter;
class CPaintManagerUI;

// Which controls FindControl looks at.
constexpr UINT UIFIND_ALL = 0x00000000;
constexpr UINT UIFIND_VISIBLE = 0x00000001;
constexpr UINT UIFIND_ENABLED = 0x00000002;
constexpr UINT UIFIND_HITTEST = 0x00000004;
constexpr UINT UIFIND_TOP_FIRST = 0x00000008;
constexpr UINT UIFIND_ME_FIRST = 0x80000000;

// What kind of input a control takes (GetControlFlags).
constexpr UINT UIFLAG_TABSTOP = 0x00000001;    // takes the focus and clicks
constexpr UINT UIFLAG_SETCURSOR = 0x00000002;  // shows the hand cursor

class CControlUI;
using FINDCONTROLPROC = CControlUI* (*)(CControlUI*, void*);

// Text alignment flags for labels and buttons.
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_END_ELLIPSIS = 0x8000;

class CControlUI {
public:
    CControlUI();
    virtual ~CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    virtual std::u16string GetClass() const;
    // The control as the named interface ("Control", a class's own name), or null.
    virtual void* GetInterface(const std::u16string& name);
    virtual UINT GetControlFlags() const;

    const std::u16string& GetName() const { return m_sName; }
    void SetName(const std::u16string& name);
    const std::u16string& GetText() const { return m_sText; }
    // The setters below, like every other member, are UI thread only.
    virtual void SetText(const std::u16string& text);
    const std::u16string& GetToolTip() const { return m_sToolTip; }
    void SetToolTip(const std::u16string& text);
    const std::u16string& GetUserData() const { return m_sUserData; }
    void SetUserData(const std::u16string& data);
    UINT_PTR GetTag() const { return m_tag; }
    void SetTag(UINT_PTR tag) { m_tag = tag; }

    CPaintManagerUI* GetManager() const { return m_pManager; }
    CControlUI* GetParent() const { return m_pParent; }
    // Joins a window's control tree; with init, DoInit runs once the control is managed.
    virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true);

    const RECT& GetPos() const { return m_rcItem; }
    // Places the control; containers place their children here. Custom controls override it
    // to arrange what they hold.
    virtual void SetPos(RECT rc, bool bNeedInvalidate = true);
    int GetWidth() const { return m_rcItem.right - m_rcItem.left; }
    int GetHeight() const { return m_rcItem.bottom - m_rcItem.top; }
    // Outer margins the parent layout leaves around the control.
    const RECT& GetPadding() const { return m_rcPadding; }
    void SetPadding(RECT rc);
    int GetFixedWidth() const { return m_cxyFixed.cx; }
    virtual void SetFixedWidth(int cx);
    int GetFixedHeight() const { return m_cxyFixed.cy; }
    virtual void SetFixedHeight(int cy);
    int GetMinWidth() const { return m_cxyMin.cx; }
    void SetMinWidth(int cx);
    int GetMaxWidth() const { return m_cxyMax.cx; }
    void SetMaxWidth(int cx);
    int GetMinHeight() const { return m_cxyMin.cy; }
    void SetMinHeight(int cy);
    int GetMaxHeight() const { return m_cxyMax.cy; }
    void SetMaxHeight(int cy);
    // The size a layout gives the control when it has room; 0 in a direction means "share".
    virtual SIZE EstimateSize(SIZE szAvailable);

    // Visible means shown by itself and by every container above it.
    bool IsVisible() const { return m_bVisible && m_bInternVisible; }
    virtual void SetVisible(bool visible = true);
    // Set by containers when they are shown or hidden.
    virtual void SetInternVisible(bool visible = true);
    bool IsEnabled() const { return m_bEnabled; }
    virtual void SetEnabled(bool enabled = true);
    bool IsMouseEnabled() const { return m_bMouseEnabled; }
    virtual void SetMouseEnabled(bool enabled = true);
    bool IsKeyboardEnabled() const { return m_bKeyboardEnabled; }
    void SetKeyboardEnabled(bool enabled = true) { m_bKeyboardEnabled = enabled; }
    bool IsFocused() const { return m_bFocused; }
    virtual void SetFocus();

    DWORD GetBkColor() const { return m_dwBackColor; }
    void SetBkColor(DWORD color);
    DWORD GetBorderColor() const { return m_dwBorderColor; }
    void SetBorderColor(DWORD color);
    void SetFocusBorderColor(DWORD color);
    // The same width on every side, or one per side.
    void SetBorderSize(int size);
    void SetBorderSize(RECT rc);
    void SetBorderRound(SIZE round);
    const std::u16string& GetBkImage() const { return m_sBkImage; }
    virtual void SetBkImage(const std::u16string& image);

    // Skin attributes; an attribute no class of the control knows is reported on standard
    // error and otherwise ignored.
    virtual void SetAttribute(const std::u16string& name, const std::u16string& value);
    // "name=\"value\" name2=\"value2\"", as default attribute lists are written.
    void ApplyAttributeList(const std::u16string& list);

    virtual CControlUI* FindControl(FINDCONTROLPROC proc, void* data, UINT flags);

    void Invalidate();
    // Layout of this control changed: the window lays its tree out again.
    void NeedUpdate();
    void NeedParentUpdate();

    // Once, when the control has joined a window's tree.
    virtual void DoInit();
    void Init();
    // Input from the paint manager.
    void Event(TEventUI& event);
    virtual void DoEvent(TEventUI& event);
    // The control's reaction to a click or Enter ("click" for buttons); false when disabled.
    virtual bool Activate();

    virtual void DoPaint(QPainter& painter, const RECT& rcPaint);
    virtual void PaintBkColor(QPainter& painter);
    virtual void PaintBkImage(QPainter& painter);
    virtual void PaintStatusImage(QPainter& painter);
    virtual void PaintText(QPainter& painter);
    virtual void PaintBorder(QPainter& painter);

protected:
    // Draws an image description in the rectangle; false when the image cannot be had.
    bool DrawImage(QPainter& painter, const std::u16string& image, const RECT& rc);
    void ReportUnknownAttribute(const std::u16string& name) const;

    CPaintManagerUI* m_pManager = nullptr;
    CControlUI* m_pParent = nullptr;
    std::u16string m_sName;
    std::u16string m_sText;
    std::u16string m_sToolTip;
    std::u16string m_sUserData;
    UINT_PTR m_tag = 0;
    RECT m_rcItem;
    RECT m_rcPadding;
    SIZE m_cxyFixed;
    SIZE m_cxyMin;
    SIZE m_cxyMax{9999, 9999};
    bool m_bVisible = true;
    bool m_bInternVisible = true;
    bool m_bEnabled = true;
    bool m_bMouseEnabled = true;
    bool m_bKeyboardEnabled = true;
    bool m_bFocused = false;
    bool m_bInited = false;
    DWORD m_dwBackColor = 0;
    DWORD m_dwBorderColor = 0;
    DWORD m_dwFocusBorderColor = 0;
    RECT m_rcBorderSize;
    SIZE m_cxyBorderRound;
    std::u16string m_sBkImage;
};
