#pragma once
// Children side by side, left to right. Children with a fixed width keep it; the others share
// what is left evenly. Hidden children take no space; the child padding goes between visible
// neighbours and may be negative to overlap them.
#include "dui/controls/container_ui.h"

class CHorizontalLayoutUI : public CContainerUI {
public:
    std::u16string GetClass() const override;
    void* GetInterface(const std::u16string& name) override;
    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
};
