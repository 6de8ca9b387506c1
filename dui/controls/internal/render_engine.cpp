/*
 * Turns RECTs and 0xAARRGGBB colours into Qt values and paints fills, skin image descriptions,
 * aligned text and borders with a QPainter. Each helper returns early when there is nothing to
 * draw. Any painter state a helper changes is bracketed by save and restore, so opacity, fonts,
 * pens and hints set here do not carry into the caller's later drawing.
 */
#include "dui/controls/internal/render_engine.h"

#include <qdrawutil.h>

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

#include "dui/controls/control_ui.h"
#include "dui/controls/internal/attribute_parse.h"
#include "dui/resources/resource_manager.h"

namespace dui {

QRect ToQRect(const RECT& rc) {
    return QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}

// Alpha sits in the top byte: 0x80FF0000 is half-transparent red.
QColor ToQColor(DWORD argb) {
    return QColor((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, (argb >> 24) & 0xFF);
}

QColor ToTextColor(DWORD argb) { return ToQColor(argb | 0xFF000000u); }

void DrawColor(QPainter& painter, const RECT& rc, DWORD argb) {
    // Fully transparent colours and empty rects draw nothing.
    if ((argb >> 24) == 0 || IsRectEmpty(rc)) return;
    painter.fillRect(ToQRect(rc), ToQColor(argb));
}

bool DrawImage(QPainter& painter, const RECT& rc, const std::u16string& description) {
    if (description.empty() || IsRectEmpty(rc)) return false;
    const QPixmap* pixmap =
        CResourceManager::GetInstance()->GetImage(ImageAttribute(description, u"file"));
    if (!pixmap) return false;
    RECT dest = rc;
    RECT rcDest;
    // dest is relative to rc's top-left: rc (10,10,110,60) with dest '0,0,20,20' draws into
    // (10,10,30,30).
    if (ParseRect(ImageAttribute(description, u"dest"), &rcDest)) {
        dest = RECT{rc.left + rcDest.left, rc.top + rcDest.top, rc.left + rcDest.right,
                    rc.top + rcDest.bottom};
    }
    QPixmap source = *pixmap;
    RECT rcSource;
    if (ParseRect(ImageAttribute(description, u"source"), &rcSource)) {
        source = pixmap->copy(ToQRect(rcSource));
    }
    int fade = 255;
    ParseInt(ImageAttribute(description, u"fade"), &fade);
    painter.save();
    // fade multiplies the opacity already set: fade 128 under opacity 0.5 gives about 0.25.
    painter.setOpacity(painter.opacity() * std::clamp(fade, 0, 255) / 255.0);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    RECT corner;
    // With corner margins the pixmap is drawn as a nine-patch: corners keep their size while edges
    // and middle stretch.
    if (ParseRect(ImageAttribute(description, u"corner"), &corner)) {
        qDrawBorderPixmap(&painter, ToQRect(dest),
                          QMargins(corner.left, corner.top, corner.right, corner.bottom), source);
    } else {
        painter.drawPixmap(ToQRect(dest), source);
    }
    painter.restore();
    return true;
}

void DrawText(QPainter& painter, const RECT& rc, const std::u16string& text, DWORD color,
              const QFont& font, UINT style) {
    if (text.empty() || IsRectEmpty(rc)) return;
    QString value = QString::fromStdU16String(text);
    int flags = 0;
    // DT_CENTER wins over DT_RIGHT, and DT_VCENTER wins over DT_BOTTOM, when both are set.
    flags |= (style & DT_CENTER)  ? Qt::AlignHCenter
             : (style & DT_RIGHT) ? Qt::AlignRight
                                  : Qt::AlignLeft;
    flags |= (style & DT_VCENTER)  ? Qt::AlignVCenter
             : (style & DT_BOTTOM) ? Qt::AlignBottom
                                   : Qt::AlignTop;
    QRect box = ToQRect(rc);
    bool multiLine = value.contains(QLatin1Char('\n'));
    if (multiLine) flags |= Qt::TextWordWrap;
    // Only single-line text is elided, cut to the box width; wrapped text is drawn whole.
    if ((style & DT_END_ELLIPSIS) && !multiLine) {
        value = QFontMetrics(font).elidedText(value, Qt::ElideRight, box.width());
    }
    painter.save();
    painter.setFont(font);
    painter.setPen(ToTextColor(color));
    painter.drawText(box, flags, value);
    painter.restore();
}

void DrawBorder(QPainter& painter, const RECT& rc, const RECT& sizes, DWORD color, SIZE round) {
    if ((color >> 24) == 0) return;
    QColor pen = ToQColor(color);
    bool even = sizes.left == sizes.top && sizes.top == sizes.right && sizes.right == sizes.bottom;
    if (even && sizes.left > 0) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, round.cx > 0);
        painter.setPen(QPen(pen, sizes.left));
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on the path, so the box shrinks by half the width to keep the stroke
        // inside rc: a width of 2 insets by 1.
        qreal half = sizes.left / 2.0;
        QRectF box = QRectF(ToQRect(rc)).adjusted(half, half, -half, -half);
        if (round.cx > 0) {
            // Each radius is half the round size on its axis.
            painter.drawRoundedRect(box, round.cx / 2.0, round.cy / 2.0);
        } else {
            painter.drawRect(box);
        }
        painter.restore();
        return;
    }
    // Uneven sides are filled as strips along each edge. Right and bottom are measured inward from
    // rc's far edges, and strips overlap at the corners.
    QRect box = ToQRect(rc);
    if (sizes.left > 0) painter.fillRect(box.left(), box.top(), sizes.left, box.height(), pen);
    if (sizes.top > 0) painter.fillRect(box.left(), box.top(), box.width(), sizes.top, pen);
    if (sizes.right > 0) {
        painter.fillRect(rc.right - sizes.right, box.top(), sizes.right, box.height(), pen);
    }
    if (sizes.bottom > 0) {
        painter.fillRect(box.left(), rc.bottom - sizes.bottom, box.width(), sizes.bottom, pen);
    }
}

}  // namespace dui
