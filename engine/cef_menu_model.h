#pragma once
// A context menu as the engine offers it to the handler, and the handler's rules for it.
#include <string>
#include <vector>

// What the right-click landed on.
constexpr int CM_TYPEFLAG_PAGE = 1 << 0;
constexpr int CM_TYPEFLAG_FRAME = 1 << 1;
constexpr int CM_TYPEFLAG_LINK = 1 << 2;
constexpr int CM_TYPEFLAG_MEDIA = 1 << 3;
constexpr int CM_TYPEFLAG_SELECTION = 1 << 4;
constexpr int CM_TYPEFLAG_EDITABLE = 1 << 5;

// Which editing commands the focused field allows.
constexpr unsigned CM_EDITFLAG_CAN_UNDO = 1 << 0;
constexpr unsigned CM_EDITFLAG_CAN_REDO = 1 << 1;
constexpr unsigned CM_EDITFLAG_CAN_CUT = 1 << 2;
constexpr unsigned CM_EDITFLAG_CAN_COPY = 1 << 3;
constexpr unsigned CM_EDITFLAG_CAN_PASTE = 1 << 4;
constexpr unsigned CM_EDITFLAG_CAN_DELETE = 1 << 5;
constexpr unsigned CM_EDITFLAG_CAN_SELECT_ALL = 1 << 6;

// The engine's own commands.
constexpr int MENU_ID_BACK = 100;
constexpr int MENU_ID_FORWARD = 101;
constexpr int MENU_ID_RELOAD = 102;
constexpr int MENU_ID_RELOAD_NOCACHE = 103;
constexpr int MENU_ID_STOPLOAD = 104;
constexpr int MENU_ID_UNDO = 110;
constexpr int MENU_ID_REDO = 111;
constexpr int MENU_ID_CUT = 112;
constexpr int MENU_ID_COPY = 113;
constexpr int MENU_ID_PASTE = 114;
constexpr int MENU_ID_DELETE = 115;
constexpr int MENU_ID_SELECT_ALL = 116;
constexpr int MENU_ID_PRINT = 131;
constexpr int MENU_ID_VIEW_SOURCE = 132;

struct CefContextMenuParams {
    int typeFlags = 0;
    unsigned editFlags = 0;
    std::u16string linkUrl;            // as the page wrote it
    std::u16string unfilteredLinkUrl;  // before the engine cleaned it for display
    bool canGoBack = false;
    bool canGoForward = false;
};

class CefMenuModel {
public:
    static constexpr int kSeparator = -1;

    struct Item {
        int commandId;
        std::u16string label;
        bool enabled;
    };

    void Clear();
    void AddItem(int commandId, const std::u16string& label, bool enabled = true);
    void AddSeparator();
    // False, and nothing changes, when no item has the command.
    bool SetLabel(int commandId, const std::u16string& label);
    const std::vector<Item>& items() const { return items_; }

private:
    std::vector<Item> items_;
};

// The entries the engine puts into the menu before the handler sees it.
void AppendEngineMenu(const CefContextMenuParams& params, CefMenuModel& model);

// The program's menu: a link gets only "open in new tab" and "copy link address"; otherwise a
// page gets its labels, reload, stop and developer tools, and an editable field its labels.
void BuildProgramMenu(int typeFlags, CefMenuModel& model);
