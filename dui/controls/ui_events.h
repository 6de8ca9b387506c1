#pragma once
// Events from the paint manager to controls, notifications from controls to windows, and the
// interfaces that receive them.
#include <string>

#include "dui/core/win_types.h"

class CControlUI;

// Input delivered to a control's DoEvent.
enum UiEventType {
    UIEVENT_MOUSEMOVE,
    UIEVENT_MOUSELEAVE,
    UIEVENT_MOUSEENTER,
    UIEVENT_BUTTONDOWN,
    UIEVENT_BUTTONUP,
    UIEVENT_DBLCLICK,
    UIEVENT_RBUTTONDOWN,
    UIEVENT_SCROLLWHEEL,
    UIEVENT_KEYDOWN,
    UIEVENT_SETFOCUS,
    UIEVENT_KILLFOCUS,
    UIEVENT_SETCURSOR,
    UIEVENT_TIMER,
};

struct TEventUI {
    int Type = 0;
    CControlUI* pSender = nullptr;
    DWORD dwTimestamp = 0;
    POINT ptMouse;       // client coordinates of the window
    unsigned chKey = 0;  // virtual key for UIEVENT_KEYDOWN
    WPARAM wParam = 0;   // timer id, wheel delta in the high word, or the message's own
    LPARAM lParam = 0;
};

// Notification types.
inline constexpr char16_t DUI_MSGTYPE_CLICK[] = u"click";
inline constexpr char16_t DUI_MSGTYPE_SELECTCHANGED[] = u"selectchanged";
inline constexpr char16_t DUI_MSGTYPE_LINK[] = u"link";
// The middle mouse button pressed and released over the control.
inline constexpr char16_t DUI_MSGTYPE_MIDDLECLICK[] = u"middleclick";
inline constexpr char16_t DUI_MSGTYPE_RETURN[] = u"return";
inline constexpr char16_t DUI_MSGTYPE_TEXTCHANGED[] = u"textchanged";
inline constexpr char16_t DUI_MSGTYPE_SETFOCUS[] = u"setfocus";
inline constexpr char16_t DUI_MSGTYPE_KILLFOCUS[] = u"killfocus";
inline constexpr char16_t DUI_MSGTYPE_WINDOWINIT[] = u"windowinit";

// What a control tells the window: the type, the control that sent it and its arguments
// ("link": wParam is the index of the link within the sender).
struct TNotifyUI {
    std::u16string sType;
    std::u16string sVirtualWnd;
    CControlUI* pSender = nullptr;
    DWORD dwTimestamp = 0;
    POINT ptMouse;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class INotifyUI {
public:
    virtual ~INotifyUI() = default;
    virtual void Notify(TNotifyUI& msg) = 0;
};

// Sees a window's messages before its handler; setting bHandled stops them there.
class IMessageFilterUI {
public:
    virtual ~IMessageFilterUI() = default;
    virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) = 0;
};

// Asked by the dialog builder for class names the toolkit does not know; null to decline.
class IDialogBuilderCallback {
public:
    virtual ~IDialogBuilderCallback() = default;
    virtual CControlUI* CreateControl(const std::u16string& className) = 0;
};

// Lets a window supply texts for controls whose skin names a text id instead of a text.
class IQueryControlText {
public:
    virtual ~IQueryControlText() = default;
    virtual std::u16string QueryControlText(const std::u16string& textId,
                                            const std::u16string& controlType) = 0;
};
