#pragma once
// Pixel effects of the canvas: Gaussian-like blur, continuous-corner outlines.

#include <QImage>
#include <QPainterPath>

#include "ui/canvas.h"

namespace orvane::ui::qt {

// Blurs `image` in place with three box passes approximating a Gaussian of
// `sigma` pixels. Works on 32-bit (premultiplied) and 8-bit images; edges extend.
void boxBlur(QImage& image, double sigma);

// A blurred copy of `image` (same size and format class). Large blurs are done on
// a reduced copy and scaled back, which looks the same and costs far less.
QImage blurred(const QImage& image, double sigma);

// The outline of a canvas shape. Rounded rectangles get continuous corners: each
// corner eases out of the straight edge along a curve reaching 1.6 × the radius
// into the edge, with a circular arc at its middle, instead of a plain quarter arc.
QPainterPath shapeOutline(const ShapePath& shape);

}  // namespace orvane::ui::qt
