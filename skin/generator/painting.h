#pragma once
// The two image programs' canvas and pen: the skins' images and the stand-in's item-page
// buttons are drawn alike.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <functional>

// A canvas of the size (transparent, or white when opaque), drawn on with antialiasing, then
// saved as the file, its folder created first.
inline void SaveDrawing(const QString& file, int width, int height,
                        const std::function<void(QPainter&)>& draw, bool opaque = false) {
    QImage image(width, height,
                 opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.fill(opaque ? Qt::white : Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
    }
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!image.save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
}

// A pen with round ends and joins, for line glyphs.
inline QPen Stroke(const QColor& color, qreal width) {
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}
