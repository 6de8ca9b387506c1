// Draws every image of the two skins. Run after changing a drawing:
//   cmake --build <build> --target SkinImages && <build>/bin/SkinImages <repo>/skin
// The images are kept in the repository; the build only zips them.
#include <QGuiApplication>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <functional>

#include "skin/generator/painting.h"

namespace {

// Output root taken from the command line. main sets it before any drawing, and every Save path is
// relative to it.
QString g_root;

// Joins the relative path to g_root with a slash, so callers pass paths such as
// browser/Tab/tab_1.png. SaveDrawing creates any missing folders.
void Save(const QString& path, int width, int height, const std::function<void(QPainter&)>& draw,
          bool opaque = false) {
    SaveDrawing(g_root + QLatin1Char('/') + path, width, height, draw, opaque);
}

// A soft round plate behind icon buttons when hovered or pressed.
void Plate(QPainter& p, const QRectF& box, const QColor& color, qreal radius = 6) {
    // An invalid, default-constructed QColor means no plate. The state tables use it for the
    // normal and disabled states, so those images stay transparent behind the glyph.
    if (!color.isValid()) return;
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(box, radius, radius);
}

// One button state: the suffix appended to the file name, the plate colour (invalid for none) and
// the glyph colour. The demo maps tab _1, _2 and _3 to the normal, hot and pushed images.
struct State {
    const char* suffix;
    QColor plate;
    QColor glyph;
};

// ---- glyphs, drawn into a 28x28 box centred on (14,14) ----
void Back(QPainter& p, const QColor& c) {
    // Back and Forward share the shaft from x 8.5 to 19.5 on row 14. Only the arrowhead differs:
    // its tip is at 8.5 or 19.5, with arms running 4.5 back and 4.5 up and down.
    p.setPen(Stroke(c, 1.8));
    p.drawLine(QPointF(8.5, 14), QPointF(19.5, 14));
    p.drawPolyline(QPolygonF({QPointF(13, 9.5), QPointF(8.5, 14), QPointF(13, 18.5)}));
}

void Forward(QPainter& p, const QColor& c) {
    p.setPen(Stroke(c, 1.8));
    p.drawLine(QPointF(8.5, 14), QPointF(19.5, 14));
    p.drawPolyline(QPolygonF({QPointF(15, 9.5), QPointF(19.5, 14), QPointF(15, 18.5)}));
}

void Refresh(QPainter& p, const QColor& c) {
    p.setPen(Stroke(c, 1.8));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree, counter-clockwise from three o'clock. Starting
    // at 60 degrees and spanning 290 ends at 350, leaving a 70-degree gap at the top right, where
    // the filled triangle below forms the arrowhead.
    p.drawArc(QRectF(8.5, 8.5, 11, 11), 60 * 16, 290 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF({QPointF(16.2, 6.6), QPointF(20.6, 9.6), QPointF(15.6, 11.6)}));
}

// Draws a roof polyline from (7.5,13.5) up to (14,7.8) and down to (20.5,13.5). Below it the walls
// and floor form a box open at the top, and three lines form a door from x 12.8 to 15.2 up to y
// 16.2.
void Home(QPainter& p, const QColor& c) {
    p.setPen(Stroke(c, 1.7));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(7.5, 13.5), QPointF(14, 7.8), QPointF(20.5, 13.5)}));
    p.drawPolyline(
        QPolygonF({QPointF(9.5, 12.5), QPointF(9.5, 20), QPointF(18.5, 20), QPointF(18.5, 12.5)}));
    p.drawLine(QPointF(12.8, 20), QPointF(12.8, 16.2));
    p.drawLine(QPointF(12.8, 16.2), QPointF(15.2, 16.2));
    p.drawLine(QPointF(15.2, 16.2), QPointF(15.2, 20));
}

void Coupon(QPainter& p, const QColor& c) {
    QPainterPath ticket;
    ticket.addRoundedRect(QRectF(6.5, 9, 15, 10), 2, 2);
    QPainterPath notch;
    notch.addEllipse(QPointF(6.5, 14), 2.2, 2.2);
    notch.addEllipse(QPointF(21.5, 14), 2.2, 2.2);
    p.setPen(Stroke(c, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(ticket.subtracted(notch));
    p.setPen(Stroke(c, 1.3));
    p.drawLine(QPointF(12, 12.2), QPointF(16, 12.2));
    p.drawLine(QPointF(12, 15.8), QPointF(16, 15.8));
    p.drawLine(QPointF(14, 12.2), QPointF(14, 18));
}

// A vertical shaft from y 7.5 to 16.5, an arrowhead with its tip at 16.8, and below it a tray open
// at the top, spanning x 8 to 20.
void Download(QPainter& p, const QColor& c) {
    p.setPen(Stroke(c, 1.8));
    p.drawLine(QPointF(14, 7.5), QPointF(14, 16.5));
    p.drawPolyline(QPolygonF({QPointF(10, 12.8), QPointF(14, 16.8), QPointF(18, 12.8)}));
    p.drawPolyline(
        QPolygonF({QPointF(8, 17.5), QPointF(8, 20.5), QPointF(20, 20.5), QPointF(20, 17.5)}));
}

// A circle of radius 6.8 about the centre, with one hand going up to y 9.8 and another going
// down-right to (17,16.2).
void History(QPainter& p, const QColor& c) {
    p.setPen(Stroke(c, 1.7));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(14, 14), 6.8, 6.8);
    p.drawPolyline(QPolygonF({QPointF(14, 9.8), QPointF(14, 14.3), QPointF(17, 16.2)}));
}

// Writes one 28x28 image per state under browser/NavBar. The hover and pressed states get a plate
// of radius 14, which on a 28-square box is a full circle.
void NavButton(const QString& name, const std::function<void(QPainter&, const QColor&)>& glyph,
               bool withDisabled) {
    const State states[] = {{"_1", QColor(), QColor(0x5F, 0x63, 0x68)},
                            {"_2", QColor(0xEC, 0xEE, 0xF1), QColor(0x20, 0x21, 0x24)},
                            {"_3", QColor(0xDD, 0xE1, 0xE5), QColor(0x20, 0x21, 0x24)},
                            {"_4", QColor(), QColor(0xC4, 0xC7, 0xCA)}};
    for (const State& s : states) {
        // Without withDisabled the _4 state is skipped, so no disabled image is written for that
        // button.
        if (!withDisabled && QLatin1String(s.suffix) == QLatin1String("_4")) continue;
        // For example, NavButton(btn_back, Back, true) writes btn_back_1.png to btn_back_4.png.
        Save(QStringLiteral("browser/NavBar/%1%2.png").arg(name, QLatin1String(s.suffix)), 28, 28,
             [&](QPainter& p) {
                 Plate(p, QRectF(0, 0, 28, 28), s.plate, 14);
                 glyph(p, s.glyph);
             });
    }
}

// Writes btn_search_1 to btn_search_3 at 44x27, using the three fills in order.
void SearchButton() {
    const QColor fills[] = {QColor(0xFF, 0x50, 0x00), QColor(0xFF, 0x6A, 0x22),
                            QColor(0xE6, 0x48, 0x00)};
    for (int i = 0; i < 3; ++i) {
        Save(QStringLiteral("browser/NavBar/btn_search_%1.png").arg(i + 1), 44, 27,
             [&](QPainter& p) {
                 // Square on the left, where it covers the end of the search box.
                 QPainterPath shape;
                 shape.addRoundedRect(QRectF(0, 0, 44, 27), 4, 4);
                 QPainterPath left;
                 // Uniting an 8-wide rectangle with the rounded rectangle squares off both left
                 // corners, since 8 exceeds the radius of 4. The right corners stay round.
                 left.addRect(QRectF(0, 0, 8, 27));
                 p.setPen(Qt::NoPen);
                 p.setBrush(fills[i]);
                 p.drawPath(shape.united(left));
                 p.setPen(Stroke(Qt::white, 1.8));
                 p.setBrush(Qt::NoBrush);
                 p.drawEllipse(QPointF(20.5, 12.5), 5, 5);
                 // The handle starts at (24.2,16.2), about 5.2 from the ring centre along the
                 // diagonal (3.7 in x and y), just outside the radius-5 ring.
                 p.drawLine(QPointF(24.2, 16.2), QPointF(27.5, 19.5));
             });
    }
}

// ---- window buttons ----
void SysGlyph(QPainter& p, const QString& kind, const QRectF& box, const QColor& c) {
    // Draws relative to the box centre, so one function serves every button size. Any kind other
    // than min, max or restore draws a cross, which is how close is drawn.
    QPointF m = box.center();
    p.setPen(Stroke(c, 1.2));
    p.setBrush(Qt::NoBrush);
    if (kind == QLatin1String("min")) {
        p.drawLine(QPointF(m.x() - 5, m.y() + 0.5), QPointF(m.x() + 5, m.y() + 0.5));
    } else if (kind == QLatin1String("max")) {
        p.drawRect(QRectF(m.x() - 4.5, m.y() - 4.5, 9, 9));
    } else if (kind == QLatin1String("restore")) {
        // Restore draws a 7x7 front square toward the lower left. The polyline traces only the
        // parts of a second square, shifted 2 right and 2 up, that lie outside the front one.
        p.drawRect(QRectF(m.x() - 4.5, m.y() - 2.5, 7, 7));
        p.drawPolyline(
            QPolygonF({QPointF(m.x() - 2.5, m.y() - 2.5), QPointF(m.x() - 2.5, m.y() - 4.5),
                       QPointF(m.x() + 4.5, m.y() - 4.5), QPointF(m.x() + 4.5, m.y() + 2.5),
                       QPointF(m.x() + 2.5, m.y() + 2.5)}));
    } else {
        p.drawLine(QPointF(m.x() - 4.5, m.y() - 4.5), QPointF(m.x() + 4.5, m.y() + 4.5));
        p.drawLine(QPointF(m.x() + 4.5, m.y() - 4.5), QPointF(m.x() - 4.5, m.y() + 4.5));
    }
}

// For each kind, writes _1 to _3 as root/SysBtn/btn_<kind><suffix>.png. Close uses closeWidth and
// red plates with a white glyph; the other kinds use grey plates. The updater call writes
// btn_min_* at 24x24 and btn_close_* at 33x24.
void SysButtons(const QString& root, int width, int height, int closeWidth,
                std::initializer_list<const char*> kinds) {
    for (const char* kind : kinds) {
        bool close = QLatin1String(kind) == QLatin1String("close");
        int w = close ? closeWidth : width;
        const State states[] = {{"_1", QColor(), QColor(0x55, 0x55, 0x55)},
                                {"_2", close ? QColor(0xE8, 0x11, 0x23) : QColor(0xE3, 0xE3, 0xE3),
                                 close ? QColor(Qt::white) : QColor(0x22, 0x22, 0x22)},
                                {"_3", close ? QColor(0xC5, 0x0F, 0x1F) : QColor(0xD0, 0xD0, 0xD0),
                                 close ? QColor(Qt::white) : QColor(0x22, 0x22, 0x22)}};
        for (const State& s : states) {
            Save(QStringLiteral("%1/SysBtn/btn_%2%3.png")
                     .arg(root, QLatin1String(kind), QLatin1String(s.suffix)),
                 w, height, [&](QPainter& p) {
                     QRectF box(0, 0, w, height);
                     // The plate is a plain rectangle filling the whole button, unlike the rounded
                     // Plate used elsewhere.
                     if (s.plate.isValid()) p.fillRect(box, s.plate);
                     SysGlyph(p, QLatin1String(kind), box, s.glyph);
                 });
        }
    }
}

// ---- tabs ----
QPainterPath TabShape(qreal w, qreal h) {
    // An open path: up the left side, round the two top corners with quadratic curves reaching 6
    // units, then down the right side. Filling closes it along the bottom, while stroking leaves
    // the bottom undrawn.
    QPainterPath path;
    path.moveTo(0, h);
    path.lineTo(0, 7);
    path.quadTo(0, 1, 6, 1);
    path.lineTo(w - 6, 1);
    path.quadTo(w, 1, w, 7);
    path.lineTo(w, h);
    return path;
}

// Three 60x33 tab backgrounds: _1 is only a divider at the right edge, _2 a filled grey shape, and
// _3 a white shape with a grey outline.
void Tabs() {
    const int w = 60;
    const int h = 33;
    Save(QStringLiteral("browser/Tab/tab_1.png"), w, h, [&](QPainter& p) {
        p.setPen(QPen(QColor(0xD2, 0xD2, 0xD2), 1));
        // x = w - 0.5 centres the 1-pixel line on the last pixel column, so it covers one column
        // rather than two half-covered ones. It runs from y 10 to 24.
        p.drawLine(QPointF(w - 0.5, 10), QPointF(w - 0.5, h - 9));
    });
    Save(QStringLiteral("browser/Tab/tab_2.png"), w, h, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE9, 0xE9, 0xE9));
        p.drawPath(TabShape(w - 1, h));
    });
    Save(QStringLiteral("browser/Tab/tab_3.png"), w, h, [&](QPainter& p) {
        p.setPen(QPen(QColor(0xCC, 0xCC, 0xCC), 1));
        p.setBrush(Qt::white);
        // Height h + 1 carries the side outlines past the bottom of the image. Width w - 1 with
        // the half-unit shift puts the left and right outlines on the centres of the first and
        // last pixel columns, at 0.5 and 59.5.
        p.drawPath(TabShape(w - 1, h + 1).translated(0.5, 0));
    });
    const State plus[] = {{"_1", QColor(), QColor(0x5F, 0x63, 0x68)},
                          {"_2", QColor(0xE4, 0xE4, 0xE4), QColor(0x20, 0x21, 0x24)},
                          {"_3", QColor(0xD4, 0xD4, 0xD4), QColor(0x20, 0x21, 0x24)}};
    for (const State& s : plus) {
        Save(QStringLiteral("browser/Tab/btn_tab_new%1.png").arg(QLatin1String(s.suffix)), 28, 28,
             [&](QPainter& p) {
                 // A 24x24 plate inset by 2 with radius 12, which is a circle behind the plus.
                 Plate(p, QRectF(2, 2, 24, 24), s.plate, 12);
                 p.setPen(Stroke(s.glyph, 1.7));
                 p.drawLine(QPointF(14, 8.5), QPointF(14, 19.5));
                 p.drawLine(QPointF(8.5, 14), QPointF(19.5, 14));
             });
    }
    const State cross[] = {{"_1", QColor(), QColor(0x80, 0x80, 0x80)},
                           {"_2", QColor(0xDD, 0xDD, 0xDD), QColor(0x30, 0x30, 0x30)},
                           {"_3", QColor(0xC8, 0xC8, 0xC8), QColor(0x10, 0x10, 0x10)}};
    for (const State& s : cross) {
        Save(QStringLiteral("browser/Tab/btn_tab_close%1.png").arg(QLatin1String(s.suffix)), 20, 17,
             [&](QPainter& p) {
                 // A 15x15 circle plate centred at (10,8.5) in the 20x17 image, the size DemoTab
                 // gives its close button. The cross is centred at the same point.
                 Plate(p, QRectF(2.5, 1, 15, 15), s.plate, 7.5);
                 p.setPen(Stroke(s.glyph, 1.3));
                 p.drawLine(QPointF(7, 5.5), QPointF(13, 11.5));
                 p.drawLine(QPointF(13, 5.5), QPointF(7, 11.5));
             });
    }
    // 17x17, matching the icon box that DemoTab::SetPos lays out. A grey full circle forms the
    // track, and a blue arc starts at twelve o'clock and runs 110 degrees clockwise, since a
    // negative span goes clockwise.
    Save(QStringLiteral("browser/Tab/loading.png"), 17, 17, [](QPainter& p) {
        p.setPen(Stroke(QColor(0xE6, 0xE9, 0xEE), 2));
        p.drawEllipse(QRectF(2, 2, 13, 13));
        p.setPen(Stroke(QColor(0x1A, 0x73, 0xE8), 2));
        p.drawArc(QRectF(2, 2, 13, 13), 90 * 16, -110 * 16);
    });
    // An outer circle, a narrow ellipse down the middle, and three horizontal lines across it.
    Save(QStringLiteral("browser/Tab/unknow.png"), 17, 17, [](QPainter& p) {
        QColor c(0x70, 0x75, 0x7A);
        p.setPen(Stroke(c, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(1.5, 1.5, 14, 14));
        p.drawEllipse(QRectF(5.5, 1.5, 6, 14));
        p.drawLine(QPointF(1.5, 8.5), QPointF(15.5, 8.5));
        p.drawLine(QPointF(3, 5), QPointF(14, 5));
        p.drawLine(QPointF(3, 12), QPointF(14, 12));
    });
}

// ---- the updater's own images ----
void UpdaterImages() {
    // Both progress images are opaque and 100x5. The .jpg suffix makes QImage::save pick JPEG.
    Save(
        QStringLiteral("updater/Progress/bk.jpg"), 100, 5,
        [](QPainter& p) { p.fillRect(QRect(0, 0, 100, 5), QColor(0xE6, 0xE8, 0xEB)); }, true);
    Save(
        QStringLiteral("updater/Progress/fore.jpg"), 100, 5,
        [](QPainter& p) {
            QLinearGradient g(0, 0, 100, 0);
            g.setColorAt(0, QColor(0x2E, 0xA8, 0x08));
            g.setColorAt(1, QColor(0x5C, 0xD1, 0x34));
            p.fillRect(QRect(0, 0, 100, 5), g);
        },
        true);
    const std::pair<const char*, QColor> buttons[] = {{"btn_normal", QColor(0x37, 0xBA, 0x0C)},
                                                      {"btn_hot", QColor(0x43, 0xC9, 0x16)},
                                                      {"btn_disabled", QColor(0xA9, 0xDC, 0x96)}};
    for (const auto& [name, color] : buttons) {
        Save(QStringLiteral("updater/Button/%1.png").arg(QLatin1String(name)), 200, 30,
             [&, color = color](QPainter& p) {
                 p.setPen(Qt::NoPen);
                 p.setBrush(color);
                 p.drawRoundedRect(QRectF(0, 0, 200, 30), 4, 4);
             });
    }
    // Drawn here rather than through Save because SaveDrawing fills opaque images with white, and
    // this bar needs a light grey background. The result is a 16x48 image with an 8-wide rounded
    // thumb inset 4 from each side.
    QImage bar(16, 48, QImage::Format_RGB32);
    bar.fill(QColor(0xF0, 0xF0, 0xF0));
    {
        QPainter p(&bar);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xC9, 0xCC, 0xD1));
        p.drawRoundedRect(QRectF(4, 2, 8, 44), 4, 4);
    }
    // SaveDrawing is not used for this image, so its folder has to be created here.
    QDir().mkpath(g_root + QStringLiteral("/updater/ScrollBar"));
    bar.save(g_root + QStringLiteral("/updater/ScrollBar/scrollbar.bmp"), "BMP");
    // Writes unchecked.png and checked.png. Both get the rounded box; only checked gets the tick
    // drawn after it.
    for (bool checked : {false, true}) {
        Save(QStringLiteral("updater/CheckBox/%1.png")
                 .arg(checked ? QLatin1String("checked") : QLatin1String("unchecked")),
             16, 16, [checked](QPainter& p) {
                 p.setPen(QPen(checked ? QColor(0x37, 0xBA, 0x0C) : QColor(0xB0, 0xB0, 0xB0), 1));
                 p.setBrush(checked ? QColor(0x37, 0xBA, 0x0C) : QColor(Qt::white));
                 p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
                 if (!checked) return;
                 p.setPen(Stroke(Qt::white, 1.8));
                 p.drawPolyline(
                     QPolygonF({QPointF(4.5, 8.2), QPointF(7, 10.7), QPointF(11.5, 5.5)}));
             });
    }
}

// A 64x64 rounded square with a diagonal orange gradient. A 6-wide white stroke draws a stem at x
// 22 from y 16 to 48, plus a closed loop from its top down to y 36.
void Icon() {
    Save(QStringLiteral("icon.png"), 64, 64, [](QPainter& p) {
        QLinearGradient g(0, 0, 64, 64);
        g.setColorAt(0, QColor(0xFF, 0x7A, 0x1A));
        g.setColorAt(1, QColor(0xFF, 0x40, 0x00));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(2, 2, 60, 60), 14, 14);
        p.setPen(Stroke(Qt::white, 6));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(22, 48), QPointF(22, 16));
        QPainterPath bowl;
        bowl.moveTo(22, 16);
        bowl.lineTo(34, 16);
        bowl.cubicTo(48, 16, 48, 36, 34, 36);
        bowl.lineTo(22, 36);
        p.drawPath(bowl);
    });
}

}  // namespace

int main(int argc, char** argv) {
    // Needs exactly one argument, the skin folder. Anything else prints the usage line and exits
    // with 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: SkinImages <skin folder>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    // Decoded with the local 8-bit encoding, so folder names outside ASCII survive the conversion.
    g_root = QString::fromLocal8Bit(argv[1]);
    // Back, forward and refresh get a disabled image (_4). Home, coupon, download and history are
    // written with three states only.
    NavButton(QStringLiteral("btn_back"), Back, true);
    NavButton(QStringLiteral("btn_forward"), Forward, true);
    NavButton(QStringLiteral("btn_refresh"), Refresh, true);
    NavButton(QStringLiteral("btn_home"), Home, false);
    NavButton(QStringLiteral("btn_coupon"), Coupon, false);
    NavButton(QStringLiteral("btn_download"), Download, false);
    NavButton(QStringLiteral("btn_history"), History, false);
    SearchButton();
    Tabs();
    // The browser's system buttons are 27x28, with close the same width. The updater has only min
    // and close, at 24x24 with a 33-wide close.
    SysButtons(QStringLiteral("browser"), 27, 28, 27, {"min", "max", "restore", "close"});
    SysButtons(QStringLiteral("updater"), 24, 24, 33, {"min", "close"});
    UpdaterImages();
    Icon();
    // Returns 0 in every case. Write failures reported by SaveDrawing go to stderr only.
    return 0;
}
