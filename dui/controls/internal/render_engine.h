#pragma once
// Drawing helpers shared by the controls.
#include <QColor>
#include <QFont>
#include <string>

#include "dui/core/win_types.h"

class QPainter;
class QRect;

namespace dui {

QRect ToQRect(const RECT& rc);
// Colours are 0xAARRGGBB. A background with no alpha is not drawn.
QColor ToQColor(DWORD argb);
// Text ignores alpha: a text colour is always opaque.
QColor ToTextColor(DWORD argb);
void DrawColor(QPainter& painter, const RECT& rc, DWORD argb);
// Draws an image description ("file='x.png' corner='l,t,r,b' source='l,t,r,b' dest='l,t,r,b'
// fade='0-255'", or a bare file name) into rc; corners keep their size while the middle
// stretches. False when the image cannot be had.
bool DrawImage(QPainter& painter, const RECT& rc, const std::u16string& description);
// DT_* alignment flags; single line unless the text holds line breaks.
void DrawText(QPainter& painter, const RECT& rc, const std::u16string& text, DWORD color,
              const QFont& font, UINT style);
void DrawBorder(QPainter& painter, const RECT& rc, const RECT& sizes, DWORD color, SIZE round);

}  // namespace dui
