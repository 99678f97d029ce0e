#include "ui/qt/effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace orvane::ui::qt {
namespace {

// Box widths of three passes whose sum approximates a Gaussian of `sigma`.
std::array<int, 3> boxesForGauss(double sigma) {
    constexpr int n = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int wl = static_cast<int>(std::floor(ideal));
    if (wl % 2 == 0) --wl;
    const int wu = wl + 2;
    const double mIdeal = (12 * sigma * sigma - n * wl * wl - 4 * n * wl - 3 * n) / (-4.0 * wl - 4);
    const int m = static_cast<int>(std::lround(mIdeal));
    std::array<int, 3> sizes{};
    for (int i = 0; i < n; ++i) sizes[static_cast<std::size_t>(i)] = i < m ? wl : wu;
    return sizes;
}

// One running-sum box pass over `count` samples spaced `stride` bytes apart, for
// each of `channels` interleaved byte channels. `tmp` holds one line.
void boxLine(uchar* data, int count, int stride, int channels, int radius, std::vector<int>& tmp) {
    if (radius <= 0 || count <= 1) return;
    const int width = 2 * radius + 1;
    tmp.resize(static_cast<std::size_t>(count));
    for (int c = 0; c < channels; ++c) {
        uchar* base = data + c;
        auto at = [&](int i) { return static_cast<int>(base[static_cast<std::ptrdiff_t>(std::clamp(i, 0, count - 1)) * stride]); };
        int sum = 0;
        for (int i = -radius; i <= radius; ++i) sum += at(i);
        for (int i = 0; i < count; ++i) {
            tmp[static_cast<std::size_t>(i)] = (sum + width / 2) / width;
            sum += at(i + radius + 1) - at(i - radius);
        }
        for (int i = 0; i < count; ++i) base[static_cast<std::ptrdiff_t>(i) * stride] = static_cast<uchar>(tmp[static_cast<std::size_t>(i)]);
    }
}

// Appends one continuous corner. `corner` is the rectangle's corner, `along` the unit
// vector from it back along the incoming edge, `across` the unit vector along the
// outgoing edge. The usual smoothed-corner figures: an easing cubic, a circular arc
// of (1 - smoothing) × 90 degrees, and the mirrored easing cubic.
void addCorner(QPainterPath& path, QPointF corner, QPointF along, QPointF across, double radius, double smoothing) {
    const double deg = std::numbers::pi / 180;
    const double R = radius;
    const double p = (1 + smoothing) * R;
    const double arcMeasure = 90 * (1 - smoothing);
    const double arcLen = std::sin(arcMeasure / 2 * deg) * R * std::sqrt(2.0);
    const double alpha = (90 - arcMeasure) / 2;
    const double p3p4 = R * std::tan(alpha / 2 * deg);
    const double beta = 45 * smoothing;
    const double c = p3p4 * std::cos(beta * deg);
    const double d = c * std::tan(beta * deg);
    const double b = (p - arcLen - c - d) / 3;
    const double a = 2 * b;
    // u: distance travelled toward the corner from where the corner starts; v: inward.
    auto pt = [&](double u, double v) { return corner + along * (p - u) + across * v; };

    path.lineTo(pt(0, 0));
    const QPointF arcStart = pt(a + b + c, d);
    const QPointF arcEnd = pt(p - d, p - (a + b + c));
    path.cubicTo(pt(a, 0), pt(a + b, 0), arcStart);
    const double theta = arcMeasure * deg;
    if (theta > 1e-6) {
        const QPointF centre = pt(p - R, R);
        const QPointF chord = arcEnd - arcStart;
        auto tangent = [&](QPointF onCircle) {
            const QPointF radial = onCircle - centre;
            QPointF t(-radial.y(), radial.x());
            if (QPointF::dotProduct(t, chord) < 0) t = -t;
            const double len = std::hypot(t.x(), t.y());
            return len > 0 ? t / len : t;
        };
        const double k = 4.0 / 3.0 * std::tan(theta / 4) * R;
        path.cubicTo(arcStart + tangent(arcStart) * k, arcEnd - tangent(arcEnd) * k, arcEnd);
    }
    path.cubicTo(pt(p, p - a - b), pt(p, p - a), pt(p, p));
}

}  // namespace

void boxBlur(QImage& image, double sigma) {
    if (image.isNull() || sigma < 0.3) return;
    const int channels = image.depth() == 32 ? 4 : image.depth() == 8 ? 1 : 0;
    if (channels == 0) {
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        boxBlur(image, sigma);
        return;
    }
    const auto boxes = boxesForGauss(sigma);
    const int w = image.width(), h = image.height();
    const int bpl = static_cast<int>(image.bytesPerLine());
    uchar* bits = image.bits();
    std::vector<int> tmp;
    for (int size : boxes) {
        const int r = (size - 1) / 2;
        for (int y = 0; y < h; ++y) boxLine(bits + static_cast<std::ptrdiff_t>(y) * bpl, w, channels, channels, r, tmp);
        for (int x = 0; x < w; ++x) boxLine(bits + static_cast<std::ptrdiff_t>(x) * channels, h, bpl, channels, r, tmp);
    }
}

QImage blurred(const QImage& image, double sigma) {
    if (image.isNull()) return image;
    const int factor = std::max(1, static_cast<int>(sigma / 3));
    if (factor == 1 || image.width() < 2 * factor || image.height() < 2 * factor) {
        QImage copy = image.copy();
        boxBlur(copy, sigma);
        return copy;
    }
    QImage small = image.scaled(std::max(1, image.width() / factor), std::max(1, image.height() / factor),
                                Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    boxBlur(small, sigma / factor);
    return small.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QPainterPath shapeOutline(const ShapePath& shape) {
    const QRectF r(shape.rect.x(), shape.rect.y(), shape.rect.width(), shape.rect.height());
    QPainterPath path;
    if (r.width() <= 0 || r.height() <= 0) return path;
    switch (shape.kind) {
        case ShapePath::Kind::rect:
            path.addRect(r);
            return path;
        case ShapePath::Kind::circle: {
            const double d = std::min(r.width(), r.height());
            path.addEllipse(QRectF(r.center().x() - d / 2, r.center().y() - d / 2, d, d));
            return path;
        }
        case ShapePath::Kind::roundedRect:
            break;
    }
    const double half = std::min(r.width(), r.height()) / 2;
    double radius = std::max(0.0, shape.cornerRadius);
    if (radius <= 0) {
        path.addRect(r);
        return path;
    }
    // The phone's continuous corners correspond to a smoothing of 0.6; near a capsule
    // the easing shrinks so that the corner never reaches past half the side.
    double smoothing = 0.6;
    if (radius >= half) {
        radius = half;
        smoothing = 0;
    } else if ((1 + smoothing) * radius > half) {
        smoothing = half / radius - 1;
    }
    const double p = (1 + smoothing) * radius;
    path.moveTo(r.left() + p, r.top());
    addCorner(path, r.topRight(), QPointF(-1, 0), QPointF(0, 1), radius, smoothing);
    addCorner(path, r.bottomRight(), QPointF(0, -1), QPointF(-1, 0), radius, smoothing);
    addCorner(path, r.bottomLeft(), QPointF(1, 0), QPointF(0, -1), radius, smoothing);
    addCorner(path, r.topLeft(), QPointF(0, 1), QPointF(1, 0), radius, smoothing);
    path.closeSubpath();
    return path;
}

}  // namespace orvane::ui::qt
