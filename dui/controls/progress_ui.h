#pragma once
// A progress bar: the background image across, the foreground image over the part done.
// UI thread only, as every control.
#include "dui/controls/label_ui.h"

class CProgressUI : public CLabelUI {
public:
    std::u16string GetClass() const override;
    void* GetInterface(const std::u16string& name) override;

    int GetMinValue() const { return m_nMin; }
    void SetMinValue(int value);
    int GetMaxValue() const { return m_nMax; }
    void SetMaxValue(int value);
    int GetValue() const { return m_nValue; }
    // Kept within the range.
    void SetValue(int value);
    void SetForeImage(const std::u16string& image);

    void SetAttribute(const std::u16string& name, const std::u16string& value) override;
    void PaintStatusImage(QPainter& painter) override;

private:
    int m_nMin = 0;
    int m_nMax = 100;
    int m_nValue = 0;
    bool m_bHorizontal = true;
    std::u16string m_sForeImage;
    DWORD m_dwForeColor = 0;
};
