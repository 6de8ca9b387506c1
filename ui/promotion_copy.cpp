/*
 * Drives the copy button and its tip: Bind looks up the controls, Show enables the button only for
 * an item CanPromote accepts, Copy puts PromotionText on the clipboard and shows the tip, and
 * OnTimer hides the tip after kTipMs.
 */
#include "ui/promotion_copy.h"

#include <utility>

#include "dui/controls/control_ui.h"
#include "dui/controls/paint_manager_ui.h"
#include "dui/core/window_api.h"
#include "dui/desktop/clipboard.h"
#include "ui/promotion_text.h"

namespace {

constexpr UINT_PTR kTipTimer = 103;
constexpr UINT kTipMs = 2000;

}  // namespace

CPromotionCopy::CPromotionCopy(std::u16string tmpl) : template_(std::move(tmpl)) {}

void CPromotionCopy::Bind(CPaintManagerUI& pm) {
    window_ = pm.GetPaintWindow();
    button_ = pm.FindControl(u"btn_navbar_copytext");
    tip_ = pm.FindControl(u"label_navbar_tip");
    // Until the first Show with an item, the button stays disabled.
    Show(nullptr);
}

void CPromotionCopy::Show(const HistoryRow* item) {
    if (button_) button_->SetEnabled(item && CanPromote(*item));
}

bool CPromotionCopy::Copy(const HistoryRow* item) {
    if (!item || !CanPromote(*item)) return false;
    SetClipboardText(PromotionText(template_, *item));
    if (tip_) {
        tip_->SetVisible(true);
        SetTimer(window_, kTipTimer, kTipMs);
    }
    return true;
}

bool CPromotionCopy::OnTimer(UINT_PTR id) {
    if (id != kTipTimer) return false;
    // Killed here so the tip's timer fires once for each copy.
    KillTimer(window_, kTipTimer);
    if (tip_) tip_->SetVisible(false);
    return true;
}
