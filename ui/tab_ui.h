#pragma once
// One tab of the tab strip: a selectable caption in the "web_tabs" group, a page icon that
// spins while the page loads, and a close button. The client area reads the tab's key back
// from the sender of "selectchanged" ("tab_sub_option") and "click" ("tab_sub_btn_close").
// UI thread only.
#include <string>

#include "dui/controls/container_ui.h"

class COptionUI;
class CButtonUI;
class CRingUI;

class CTabUI : public CContainerUI {
public:
    CTabUI();
    ~CTabUI() override;

    std::u16string GetClass() const override;
    void* GetInterface(const std::u16string& name) override;
    // Lays out the caption over the whole tab, then puts the icon and the close button on it.
    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    void SetFixedWidth(int cx) override;
    void DoEvent(TEventUI& event) override;
    // Builds the children once the tab is in a window's tree.
    void DoInit() override;

    // Stored as user data on the tab, its caption and its close button.
    void SetKey(const std::u16string& key);
    // At most the first 64 UTF-16 units of the text are shown; the whole text is the tab's
    // tooltip.
    void SetCaption(const std::u16string& text);
    // "" shows the plain page icon, "loading" the spinning one, anything else is an image path.
    void SetIconState(const std::u16string& state);

    // Null until DoInit.
    COptionUI* GetOption() const { return m_pOption; }
    CButtonUI* GetCloseButton() const { return m_pCloseBtn; }
    CRingUI* GetIcon() const { return m_pIcon; }

private:
    COptionUI* m_pOption = nullptr;
    CButtonUI* m_pCloseBtn = nullptr;
    CRingUI* m_pIcon = nullptr;
    int m_closeWidth = 0;
    int m_closeHeight = 0;
    std::u16string m_loadingImage;
};
