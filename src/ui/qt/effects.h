#pragma once
// Pixel effects of the canvas: Gaussian-like blur, continuous-corner outlines.

#include <QImage>
#include <QPainterPath>

#include "ui/canvas.h"

namespace orvane::ui::qt {

// Blurs `image` in place with three box passes approximating a Gaussian of
// `sigma` pixels. Works on 32-bit (premultiplied) and 8-bit images; edges extend.
void boxBlur(QImage& image, double sigma);

// A blurred copy of `image`. Large blurs are done on a copy reduced `factor` times,
// which looks the same once drawn scaled up and costs far less: draw `image` into a
// rect of its size × factor, from the source's top-left corner (the rect may pass the
// source's right and bottom edges by less than `factor` pixels).
struct Blurred {
    QImage image;
    int factor = 1;
};
Blurred blurred(const QImage& image, double sigma);

// `image` reduced `factor` times by averaging blocks (edge blocks may be partial).
// 32-bit and 8-bit images.
QImage reduced(const QImage& image, int factor);

// The outline of a canvas shape. Rounded rectangles get continuous corners: each
// corner eases out of the straight edge along a curve reaching 1.6 × the radius
// into the edge, with a circular arc at its middle, instead of a plain quarter arc.
QPainterPath shapeOutline(const ShapePath& shape);

}  // namespace orvane::ui::qt
