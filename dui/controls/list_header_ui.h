#pragma once
// The header of a list: a row of column titles whose widths set the list's columns.
#include "dui/controls/horizontal_layout_ui.h"
#include "dui/controls/label_ui.h"

class CListHeaderUI : public CHorizontalLayoutUI {
public:
    std::u16string GetClass() const override;
    void* GetInterface(const std::u16string& name) override;
    SIZE EstimateSize(SIZE szAvailable) override;
};

// One column title; its width is the column's ("width"), and its "align" aligns the cells.
class CListHeaderItemUI : public CLabelUI {
public:
    CListHeaderItemUI();
    std::u16string GetClass() const override;
    void* GetInterface(const std::u16string& name) override;
};
