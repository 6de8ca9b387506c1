// Draws the three item-page button images that the stand-in serves under /inner/. Run after
// changing a drawing:
//   cmake --build <build> --target InnerImages && <build>/bin/InnerImages <repo>/tools/inner
// The images are kept in the repository; the build embeds them in the stand-in.
#include <QGuiApplication>
#include <QPainterPath>
#include <cstdio>
#include <functional>

#include "skin/generator/painting.h"

namespace {

QString g_folder;

void Save(const QString& name, int width, int height, const std::function<void(QPainter&)>& draw) {
    SaveDrawing(g_folder + QLatin1Char('/') + name, width, height, draw);
}

// A yuan sign in a coin, centred on the point.
void Coin(QPainter& p, QPointF centre, const QColor& fill, const QColor& glyph) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(centre, 13, 13);
    p.setPen(Stroke(glyph, 2.2));
    const qreal x = centre.x();
    const qreal y = centre.y();
    p.drawPolyline(QPolygonF({QPointF(x - 6, y - 8), QPointF(x, y - 1), QPointF(x + 6, y - 8)}));
    p.drawLine(QPointF(x, y - 1), QPointF(x, y + 8));
    p.drawLine(QPointF(x - 5.5, y + 1), QPointF(x + 5.5, y + 1));
    p.drawLine(QPointF(x - 5.5, y + 5), QPointF(x + 5.5, y + 5));
}

// The coupon: a red ticket with notched sides, the coin on its stub; the amount is written
// in white from 50 pixels in.
void Coupon() {
    Save(QStringLiteral("coupon.png"), 135, 60, [](QPainter& p) {
        QPainterPath ticket;
        ticket.addRoundedRect(QRectF(0.5, 4.5, 134, 51), 6, 6);
        QPainterPath notches;
        notches.addEllipse(QPointF(44, 4.5), 5, 5);
        notches.addEllipse(QPointF(44, 55.5), 5, 5);
        QLinearGradient red(0, 0, 135, 60);
        red.setColorAt(0, QColor(0xFF, 0x50, 0x3C));
        red.setColorAt(1, QColor(0xE8, 0x1E, 0x2E));
        p.setPen(Qt::NoPen);
        p.setBrush(red);
        p.drawPath(ticket.subtracted(notches));
        QPen dash(QColor(255, 255, 255, 170), 1.2, Qt::DashLine);
        p.setPen(dash);
        p.drawLine(QPointF(44, 11), QPointF(44, 49));
        Coin(p, QPointF(22, 30), QColor(0xFF, 0xE0, 0x8A), QColor(0xD0, 0x24, 0x1C));
    });
}

// The commission: a light card with a coin, the text written in black from 45 pixels in.
// The second look is for a page that already carries the user's own promotion slot.
void Commission(const QString& name, const QColor& card, const QColor& border, const QColor& coin,
                bool ownSlot) {
    Save(name, 174, 60, [&](QPainter& p) {
        p.setPen(QPen(border, 1.5));
        p.setBrush(card);
        p.drawRoundedRect(QRectF(1, 5, 172, 50), 6, 6);
        Coin(p, QPointF(23, 30), coin, Qt::white);
        if (!ownSlot) return;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2E, 0x9E, 0x44));
        p.drawEllipse(QPointF(33, 40), 6.5, 6.5);
        p.setPen(Stroke(Qt::white, 1.8));
        p.drawPolyline(QPolygonF({QPointF(30, 40), QPointF(32.3, 42.4), QPointF(36.2, 37.6)}));
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: InnerImages <folder>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    g_folder = QString::fromLocal8Bit(argv[1]);
    Coupon();
    Commission(QStringLiteral("commission1.png"), QColor(0xFF, 0xF7, 0xE0),
               QColor(0xFF, 0xB3, 0x40), QColor(0xFF, 0x8A, 0x00), false);
    Commission(QStringLiteral("commission2.png"), QColor(0xEC, 0xF8, 0xEE),
               QColor(0x5C, 0xC0, 0x6E), QColor(0xFF, 0x8A, 0x00), true);
    return 0;
}
