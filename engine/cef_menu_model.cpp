/*
 * Builds a context menu in two passes. AppendEngineMenu first adds the engine's default entries
 * for what was clicked. BuildProgramMenu then relabels those entries through SetLabel and appends
 * the program's own. Items stay in insertion order, and SetLabel changes only items already
 * present.
 */
#include "engine/cef_menu_model.h"

#include "engine/engine_messages.h"

void CefMenuModel::Clear() { items_.clear(); }

void CefMenuModel::AddItem(int commandId, const std::u16string& label, bool enabled) {
    items_.push_back(Item{commandId, label, enabled});
}

// A separator is an item whose id is kSeparator, with an empty label.
void CefMenuModel::AddSeparator() { items_.push_back(Item{kSeparator, {}, true}); }

// Only the first item with the id is relabelled; later duplicates keep their labels.
bool CefMenuModel::SetLabel(int commandId, const std::u16string& label) {
    for (Item& item : items_) {
        if (item.commandId == commandId) {
            item.label = label;
            return true;
        }
    }
    return false;
}

void AppendEngineMenu(const CefContextMenuParams& params, CefMenuModel& model) {
    // can(flag) tests one edit flag. Example: editFlags 0x09 (undo 1 | copy 8) enables only undo
    // and copy.
    const auto can = [&params](unsigned flag) { return (params.editFlags & flag) != 0; };
    // The branches exclude each other and are tested in this order, so an editable field that has
    // a selection gets the full editing menu.
    if (params.typeFlags & CM_TYPEFLAG_EDITABLE) {
        model.AddItem(MENU_ID_UNDO, u"撤消", can(CM_EDITFLAG_CAN_UNDO));
        model.AddItem(MENU_ID_REDO, u"重做", can(CM_EDITFLAG_CAN_REDO));
        model.AddSeparator();
        model.AddItem(MENU_ID_CUT, u"剪切", can(CM_EDITFLAG_CAN_CUT));
        model.AddItem(MENU_ID_COPY, u"复制", can(CM_EDITFLAG_CAN_COPY));
        model.AddItem(MENU_ID_PASTE, u"粘贴", can(CM_EDITFLAG_CAN_PASTE));
        model.AddItem(MENU_ID_DELETE, u"删除", can(CM_EDITFLAG_CAN_DELETE));
        model.AddSeparator();
        model.AddItem(MENU_ID_SELECT_ALL, u"全选", can(CM_EDITFLAG_CAN_SELECT_ALL));
    } else if (params.typeFlags & CM_TYPEFLAG_SELECTION) {
        model.AddItem(MENU_ID_COPY, u"复制", can(CM_EDITFLAG_CAN_COPY));
    } else if (params.typeFlags & (CM_TYPEFLAG_PAGE | CM_TYPEFLAG_FRAME)) {
        // This engine offers no printing from the menu.
        model.AddItem(MENU_ID_BACK, u"返回", params.canGoBack);
        model.AddItem(MENU_ID_FORWARD, u"前进", params.canGoForward);
        model.AddSeparator();
        model.AddItem(MENU_ID_VIEW_SOURCE, u"查看网页源代码");
    }
}

void BuildProgramMenu(int typeFlags, CefMenuModel& model) {
    // A link replaces everything added before, so a link inside a selection or a field still shows
    // only the two link entries.
    if (typeFlags & CM_TYPEFLAG_LINK) {
        model.Clear();
        model.AddItem(MENU_ID_OPEN_IN_NEW_TAB, u"在新标签页中打开(&T)");
        model.AddSeparator();
        model.AddItem(MENU_ID_COPY_LINK_ADDRESS, u"复制链接地址(&C)");
        return;
    }
    // Page and editable flags can both apply; the page changes are made first.
    if (typeFlags & CM_TYPEFLAG_PAGE) {
        model.SetLabel(MENU_ID_BACK, u"后退");
        model.SetLabel(MENU_ID_FORWARD, u"前进");
        model.AddSeparator();
        model.AddItem(MENU_ID_RELOAD, u"刷新");
        model.AddItem(MENU_ID_RELOAD_NOCACHE, u"强制刷新");
        model.AddItem(MENU_ID_STOPLOAD, u"停止加载");
        model.AddSeparator();
        model.SetLabel(MENU_ID_PRINT, u"打印");
        model.SetLabel(MENU_ID_VIEW_SOURCE, u"查看源代码");
        model.AddItem(MENU_ID_SHOW_DEVTOOLS, u"开发者工具");
    }
    if (typeFlags & CM_TYPEFLAG_EDITABLE) {
        model.SetLabel(MENU_ID_UNDO, u"撤销");
        model.SetLabel(MENU_ID_REDO, u"重做");
        model.SetLabel(MENU_ID_CUT, u"剪切");
        model.SetLabel(MENU_ID_COPY, u"复制");
        model.SetLabel(MENU_ID_PASTE, u"粘贴");
        model.SetLabel(MENU_ID_DELETE, u"删除");
        model.SetLabel(MENU_ID_SELECT_ALL, u"全选");
    }
}
