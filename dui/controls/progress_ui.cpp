/*
 * Draws a progress bar over a label, where the filled share of a min/max/value range decides how
 * much of the foreground image or colour shows. Setting min or max reapplies SetValue, so the
 * value is pulled back inside the new range. Attribute parsing routes "min", "max" and "value" to
 * those same setters. PaintStatusImage turns the fraction into a clipped rectangle that grows from
 * the left when horizontal and from the bottom when vertical.
 */
#include "dui/controls/progress_ui.h"

#include <QPainter>
#include <algorithm>

#include "dui/controls/internal/attribute_parse.h"
#include "dui/controls/internal/render_engine.h"

std::u16string CProgressUI::GetClass() const { return u"Progress"; }

void* CProgressUI::GetInterface(const std::u16string& name) {
    if (name == u"Progress") return this;
    return CLabelUI::GetInterface(name);
}

void CProgressUI::SetMinValue(int value) {
    m_nMin = value;
    SetValue(m_nValue);
}

void CProgressUI::SetMaxValue(int value) {
    m_nMax = value;
    SetValue(m_nValue);
}

void CProgressUI::SetValue(int value) {
    // The bounds are ordered before clamping, so clamp gets a valid range even while min exceeds
    // max: with min 50 and max 10, a value of 70 becomes 50.
    value = std::clamp(value, std::min(m_nMin, m_nMax), std::max(m_nMin, m_nMax));
    // An unchanged value skips the repaint.
    if (value == m_nValue) return;
    m_nValue = value;
    Invalidate();
}

void CProgressUI::SetForeImage(const std::u16string& image) {
    m_sForeImage = image;
    Invalidate();
}

void CProgressUI::SetAttribute(const std::u16string& name, const std::u16string& value) {
    int number = 0;
    bool flag = false;
    DWORD color = 0;
    if (name == u"min" && dui::ParseInt(value, &number)) {
        SetMinValue(number);
    } else if (name == u"max" && dui::ParseInt(value, &number)) {
        SetMaxValue(number);
    } else if (name == u"value" && dui::ParseInt(value, &number)) {
        SetValue(number);
    } else if (name == u"hor" && dui::ParseBool(value, &flag)) {
        m_bHorizontal = flag;
        Invalidate();
    } else if (name == u"foreimage") {
        SetForeImage(value);
    } else if (name == u"forecolor" && dui::ParseColor(value, &color)) {
        m_dwForeColor = color;
        Invalidate();
    } else {
        CLabelUI::SetAttribute(name, value);
    }
}

void CProgressUI::PaintStatusImage(QPainter& painter) {
    // An empty or inverted range has no fraction to show, and returning here also keeps the
    // division below from dividing by zero.
    if (m_nMax <= m_nMin) return;
    double done = static_cast<double>(m_nValue - m_nMin) / (m_nMax - m_nMin);
    RECT part = m_rcItem;
    if (m_bHorizontal) {
        // Rounded to the nearest pixel: a width of 150 with min 0, max 100 and value 33 gives 49.5
        // + 0.5, so the filled part is 50 pixels wide.
        part.right = part.left + static_cast<int>((m_rcItem.right - m_rcItem.left) * done + 0.5);
    } else {
        part.top = part.bottom - static_cast<int>((m_rcItem.bottom - m_rcItem.top) * done + 0.5);
    }
    if (IsRectEmpty(part)) return;
    // The image keeps its full length and is cut to the part done.
    painter.save();
    painter.setClipRect(dui::ToQRect(part), Qt::IntersectClip);
    // The image is laid over the whole item and the clip shows only the done part. When DrawImage
    // reports failure, the foreground colour fills that part instead.
    if (!DrawImage(painter, m_sForeImage, m_rcItem)) dui::DrawColor(painter, part, m_dwForeColor);
    painter.restore();
}
