/*
 * A label whose background image can spin. While rotating, a paint-manager timer fires every 50
 * ms, and each tick adds 30 degrees to the angle and repaints. SyncTimer starts or stops that
 * timer to match the rotate flag. It runs both when the image changes and when the control gets a
 * manager, since no timer can be set before one exists. At angle zero the label paints normally;
 * otherwise the image is drawn rotated about the item's centre.
 */
#include "dui/controls/ring_ui.h"

#include <QPainter>
#include <QPixmap>

#include "dui/controls/internal/attribute_parse.h"
#include "dui/controls/internal/render_engine.h"
#include "dui/controls/paint_manager_ui.h"
#include "dui/resources/resource_manager.h"

namespace {
// Identifies this control's timer to the manager; DoEvent recognises ticks by it.
constexpr UINT kSpinTimer = 0x52494E47;
constexpr UINT kSpinPeriodMs = 50;
// At 30 degrees every 50 ms, a full turn takes 12 ticks, or 600 ms.
constexpr float kSpinStep = 30.0f;
}  // namespace

CRingUI::~CRingUI() {
    // The timer is tied to this control, so it is stopped before the control is gone.
    if (m_pManager) m_pManager->KillTimer(this, kSpinTimer);
}

std::u16string CRingUI::GetClass() const { return u"Ring"; }

void* CRingUI::GetInterface(const std::u16string& name) {
    if (name == u"Ring") return this;
    return CLabelUI::GetInterface(name);
}

void CRingUI::SetBkImage(const std::u16string& image, bool rotate) {
    m_bRotate = rotate;
    // Stopping resets the angle, so the still image is painted upright by the label's own code.
    if (!rotate) m_fAngle = 0;
    CLabelUI::SetBkImage(image);
    SyncTimer();
}

void CRingUI::SetBkImage(const std::u16string& image) { SetBkImage(image, m_bRotate); }

void CRingUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    CLabelUI::SetManager(manager, parent, init);
    SyncTimer();
}

void CRingUI::SyncTimer() {
    if (!m_pManager) return;
    if (m_bRotate) {
        m_pManager->SetTimer(this, kSpinTimer, kSpinPeriodMs);
    } else {
        m_pManager->KillTimer(this, kSpinTimer);
    }
}

void CRingUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_TIMER && event.wParam == kSpinTimer) {
        m_fAngle += kSpinStep;
        // Keeps the angle in [0, 360): 330 + 30 reaches 360 and wraps to 0.
        if (m_fAngle >= 360) m_fAngle -= 360;
        Invalidate();
        return;
    }
    CLabelUI::DoEvent(event);
}

void CRingUI::PaintBkImage(QPainter& painter) {
    if (m_fAngle == 0) {
        CLabelUI::PaintBkImage(painter);
        return;
    }
    const QPixmap* pixmap =
        CResourceManager::GetInstance()->GetImage(dui::ImageAttribute(m_sBkImage, u"file"));
    // An image that cannot be loaded leaves the background unpainted while spinning.
    if (!pixmap) return;
    QRectF box = dui::ToQRect(m_rcItem);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Moving the origin to the centre before rotating makes the image turn about its middle; the
    // target rectangle is centred on that origin.
    painter.translate(box.center());
    painter.rotate(m_fAngle);
    painter.drawPixmap(QRectF(-box.width() / 2, -box.height() / 2, box.width(), box.height()),
                       *pixmap, QRectF(pixmap->rect()));
    painter.restore();
}
