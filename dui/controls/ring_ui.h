#pragma once
// A label whose background image can spin, as a page icon does while its page loads.
#include "dui/controls/label_ui.h"

class CRingUI : public CLabelUI {
public:
    ~CRingUI() override;
    std::u16string GetClass() const override;
    void* GetInterface(const std::u16string& name) override;

    // The image, spinning while rotate is true and still otherwise.
    void SetBkImage(const std::u16string& image, bool rotate);
    void SetBkImage(const std::u16string& image) override;
    bool IsRotating() const { return m_bRotate; }
    float GetAngle() const { return m_fAngle; }

    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
    void DoEvent(TEventUI& event) override;
    void PaintBkImage(QPainter& painter) override;

private:
    void SyncTimer();

    bool m_bRotate = false;
    float m_fAngle = 0;
};
