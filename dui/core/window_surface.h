#pragma once
// What a toolkit window's widget asks of the content it shows: the frame the skin describes
// (caption, size box, rounded corners, drop shadow) and a surface that paints and hit-tests.
#include <QColor>

#include "dui/core/win_types.h"

class QPainter;
class QRect;

namespace dui {

struct ShadowStyle {
    bool enabled = false;
    int size = 0;
    int sharpness = 255;
    int darkness = 255;
    POINT position;
    QColor color = QColor(0, 0, 0);
};

struct FrameStyle {
    RECT caption;  // left, top, right, bottom insets as the skin gives them
    RECT sizebox;
    SIZE minInfo;
    SIZE roundCorner;
    ShadowStyle shadow;
};

// What draws a window's content and knows its controls.
class IWindowSurface {
public:
    virtual ~IWindowSurface() = default;
    // The painter is in client coordinates.
    virtual void PaintSurface(QPainter& painter, const QRect& dirty) = 0;
    virtual void SurfaceResized(int cx, int cy) = 0;
    // Where a press moves the window: inside the caption and not on a control taking clicks.
    virtual bool IsCaptionAt(POINT pt) = 0;
};

}  // namespace dui
