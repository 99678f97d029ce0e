/*
 * Blurs images with three running-sum box passes sized to approximate a Gaussian, and builds
 * canvas shape outlines whose rounded corners ease out of the straight edges. boxBlur picks the
 * box widths with boxesForGauss, then runs boxRows and boxColumns once for each width. blurred
 * first shrinks large blurs with reduced and divides sigma by the same factor. shapeOutline caps
 * the radius and the smoothing, then calls addCorner once per corner, each call drawing the
 * straight edge up to that corner. The pixel code reads 4-byte or 1-byte pixels and converts any
 * other format to premultiplied ARGB32 first.
 */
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
    // With n passes the ideal box width is sqrt(12σ²/n + 1); the widths used are the odd integer
    // at or below it (wl) and wl + 2, mixed so the summed variance matches. Example σ = 2: ideal ≈
    // 4.12, wl = 3, wu = 5, mIdeal = (48 − 27 − 36 − 9) / −16 = 1.5, which rounds to 2, giving {3,
    // 3, 5}.
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int wl = static_cast<int>(std::floor(ideal));
    // Widths must be odd so each box has a centre pixel, so an even floor is stepped down.
    if (wl % 2 == 0) --wl;
    const int wu = wl + 2;
    const double mIdeal = (12 * sigma * sigma - n * wl * wl - 4 * n * wl - 3 * n) / (-4.0 * wl - 4);
    // The first m passes use the narrower width and the rest use the wider one.
    const int m = static_cast<int>(std::lround(mIdeal));
    std::array<int, 3> sizes{};
    for (int i = 0; i < n; ++i) sizes[static_cast<std::size_t>(i)] = i < m ? wl : wu;
    return sizes;
}

// One running-sum box pass along each row (all `channels` at once); edges extend.
void boxRows(QImage& image, int channels, int radius) {
    const int w = image.width(), h = image.height();
    // The divisions below round: (sum + width/2) / width.
    const unsigned width = static_cast<unsigned>(2 * radius + 1);
    const auto ch = static_cast<std::size_t>(channels);
    // The row with `radius + 1` copies of its edge pixels on each side: no bounds checks below.
    const auto padded = static_cast<std::size_t>(w + 2 * radius + 2);
    // Padded copy of one row: padded index i holds pixel i − (radius + 1), clamped to the edge
    // pixels.
    std::vector<uchar> line(padded * ch);
    unsigned sum[4];
    for (int y = 0; y < h; ++y) {
        uchar* row = image.scanLine(y);
        const auto left = static_cast<std::size_t>(radius + 1);
        for (std::size_t i = 0; i < left; ++i) std::copy(row, row + ch, line.begin() + static_cast<std::ptrdiff_t>(i * ch));
        std::copy(row, row + static_cast<std::size_t>(w) * ch, line.begin() + static_cast<std::ptrdiff_t>(left * ch));
        for (std::size_t i = left + static_cast<std::size_t>(w); i < padded; ++i)
            std::copy(row + static_cast<std::size_t>(w - 1) * ch, row + static_cast<std::size_t>(w) * ch,
                      line.begin() + static_cast<std::ptrdiff_t>(i * ch));
        // Window for x = 0: padded indices 1 .. 2r+1.
        for (std::size_t c = 0; c < ch; ++c) {
            sum[c] = 0;
            for (std::size_t i = 1; i <= 2 * static_cast<std::size_t>(radius) + 1; ++i) sum[c] += line[i * ch + c];
        }
        // After x is written the window slides to padded x+2 .. x+2r+2: add brings in the new
        // right pixel and sub drops padded x+1, so padded index 0 is never read. At x = w − 1, add
        // reaches padded w + 2r + 1, the last element.
        const uchar* add = line.data() + (2 * static_cast<std::size_t>(radius) + 2) * ch;
        const uchar* sub = line.data() + ch;
        for (int x = 0; x < w; ++x, row += ch, add += ch, sub += ch) {
            for (std::size_t c = 0; c < ch; ++c) {
                // Each pixel is written from the window before the window slides, and all reads go
                // through `line`, so writing into the row in place cannot disturb later sums.
                row[c] = static_cast<uchar>((sum[c] + width / 2) / width);
                sum[c] += add[c];
                sum[c] -= sub[c];
            }
        }
    }
}

// One running-sum box pass down the columns, row by row (cache friendly); edges extend.
void boxColumns(QImage& image, int channels, int radius) {
    const int h = image.height();
    const std::size_t n = static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(channels);
    const unsigned width = static_cast<unsigned>(2 * radius + 1);
    // The sums read from an untouched copy; reading rows that are being overwritten would feed
    // blurred values back into later windows.
    const QImage source = image.copy();
    // Clamping the row index repeats the first and last rows, so windows that pass the edges
    // extend them.
    auto row = [&](int y) { return source.constScanLine(std::clamp(y, 0, h - 1)); };
    std::vector<unsigned> sums(n, 0);
    // Initial window for y = 0 covers rows −radius .. radius.
    for (int i = -radius; i <= radius; ++i) {
        const uchar* r = row(i);
        for (std::size_t k = 0; k < n; ++k) sums[k] += r[k];
    }
    for (int y = 0; y < h; ++y) {
        uchar* out = image.scanLine(y);
        const uchar* add = row(y + radius + 1);
        const uchar* sub = row(y - radius);
        for (std::size_t k = 0; k < n; ++k) {
            out[k] = static_cast<uchar>((sums[k] + width / 2) / width);
            sums[k] += add[k];
            sums[k] -= sub[k];
        }
    }
}

// Appends one continuous corner. `corner` is the rectangle's corner, `along` the unit
// vector from it back along the incoming edge, `across` the unit vector along the
// outgoing edge. The usual smoothed-corner figures: an easing cubic, a circular arc
// of (1 - smoothing) × 90 degrees, and the mirrored easing cubic.
void addCorner(QPainterPath& path, QPointF corner, QPointF along, QPointF across, double radius, double smoothing) {
    const double deg = std::numbers::pi / 180;
    const double R = radius;
    // p is how far from the corner the curve leaves the straight edge: 1.6 × radius at the default
    // smoothing of 0.6.
    const double p = (1 + smoothing) * R;
    const double arcMeasure = 90 * (1 - smoothing);
    const double arcLen = std::sin(arcMeasure / 2 * deg) * R * std::sqrt(2.0);
    const double alpha = (90 - arcMeasure) / 2;
    const double p3p4 = R * std::tan(alpha / 2 * deg);
    const double beta = 45 * smoothing;
    const double c = p3p4 * std::cos(beta * deg);
    const double d = c * std::tan(beta * deg);
    // The length left beside the arc, p − arcLen − c − d, is split so that segment a is twice b.
    // At smoothing 0, arcMeasure is 90, alpha, c and d are 0 and arcLen equals R, so a = b = 0 and
    // the corner is a plain quarter arc.
    const double b = (p - arcLen - c - d) / 3;
    const double a = 2 * b;
    // u: distance travelled toward the corner from where the corner starts; v: inward.
    auto pt = [&](double u, double v) { return corner + along * (p - u) + across * v; };

    // Continues the straight edge from the previous corner (or the start point) to where this
    // corner begins.
    path.lineTo(pt(0, 0));
    const QPointF arcStart = pt(a + b + c, d);
    const QPointF arcEnd = pt(p - d, p - (a + b + c));
    path.cubicTo(pt(a, 0), pt(a + b, 0), arcStart);
    const double theta = arcMeasure * deg;
    // At smoothing 1 the arc has zero measure and is left out, so the two easing cubics meet
    // directly.
    if (theta > 1e-6) {
        const QPointF centre = pt(p - R, R);
        const QPointF chord = arcEnd - arcStart;
        auto tangent = [&](QPointF onCircle) {
            const QPointF radial = onCircle - centre;
            QPointF t(-radial.y(), radial.x());
            // Flips the tangent to point the way the path travels, from arcStart toward arcEnd.
            if (QPointF::dotProduct(t, chord) < 0) t = -t;
            const double len = std::hypot(t.x(), t.y());
            return len > 0 ? t / len : t;
        };
        // Handle length of the common cubic approximation of a circular arc spanning theta.
        const double k = 4.0 / 3.0 * std::tan(theta / 4) * R;
        path.cubicTo(arcStart + tangent(arcStart) * k, arcEnd - tangent(arcEnd) * k, arcEnd);
    }
    // The mirrored easing ends on the outgoing edge, p from the corner, where the next corner's
    // lineTo carries on.
    path.cubicTo(pt(p, p - a - b), pt(p, p - a), pt(p, p));
}

}  // namespace

void boxBlur(QImage& image, double sigma) {
    // Null images and sigmas under 0.3 are left unchanged.
    if (image.isNull() || sigma < 0.3) return;
    // Other formats are replaced by a premultiplied ARGB32 copy, so the caller's image changes
    // format.
    if (image.depth() != 32 && image.depth() != 8) image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int channels = image.depth() / 8;
    for (int size : boxesForGauss(sigma)) {
        const int radius = (size - 1) / 2;
        // Width-1 boxes would leave the pixels as they are, so they are skipped.
        if (radius <= 0) continue;
        boxRows(image, channels, radius);
        boxColumns(image, channels, radius);
    }
}

QImage reduced(const QImage& source, int factor) {
    // A factor of 1 or less, or a null image, returns the source unchanged.
    if (factor <= 1 || source.isNull()) return source;
    QImage image = source;
    if (image.depth() != 32 && image.depth() != 8) image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int channels = image.depth() / 8;
    const int w = image.width(), h = image.height();
    // Output sizes round up: w = 10 with factor 4 gives sw = 3, and the last column block is 2
    // pixels wide.
    const int sw = (w + factor - 1) / factor, sh = (h + factor - 1) / factor;
    QImage out(sw, sh, image.format());
    std::vector<unsigned> sums(static_cast<std::size_t>(sw) * static_cast<std::size_t>(channels));
    for (int oy = 0; oy < sh; ++oy) {
        // The sums gather one band of up to `factor` source rows and are reset for each output
        // row.
        std::fill(sums.begin(), sums.end(), 0u);
        const int y0 = oy * factor, y1 = std::min(h, y0 + factor);
        for (int y = y0; y < y1; ++y) {
            const uchar* px = image.constScanLine(y);
            unsigned* sum = sums.data();
            // px walks the scanline straight through because the blocks sit side by side; n
            // shrinks for the last, partial block.
            for (int ox = 0; ox < sw; ++ox, sum += channels) {
                const int n = std::min(factor, w - ox * factor);
                if (channels == 4) {
                    unsigned s0 = 0, s1 = 0, s2 = 0, s3 = 0;
                    for (int i = 0; i < n; ++i, px += 4) {
                        s0 += px[0];
                        s1 += px[1];
                        s2 += px[2];
                        s3 += px[3];
                    }
                    sum[0] += s0;
                    sum[1] += s1;
                    sum[2] += s2;
                    sum[3] += s3;
                } else {
                    unsigned s0 = 0;
                    for (int i = 0; i < n; ++i) s0 += *px++;
                    sum[0] += s0;
                }
            }
        }
        uchar* dst = out.scanLine(oy);
        const unsigned rows = static_cast<unsigned>(y1 - y0);
        for (int ox = 0; ox < sw; ++ox) {
            // Each average divides by the pixels actually summed, so partial edge blocks are not
            // darkened: 2 × 4 = 8 for that 2-wide block over 4 rows.
            const unsigned count = static_cast<unsigned>(std::min(factor, w - ox * factor)) * rows;
            for (int c = 0; c < channels; ++c) {
                const std::size_t i = static_cast<std::size_t>(ox) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c);
                dst[i] = static_cast<uchar>((sums[i] + count / 2) / count);
            }
        }
    }
    return out;
}

Blurred blurred(const QImage& image, double sigma) {
    Blurred result;
    if (image.isNull()) return result;
    // The factor is sigma / 3 truncated, at least 1: σ = 12 blurs a quarter-size copy with σ = 3.
    result.factor = std::max(1, static_cast<int>(sigma / 3));
    // An image narrower or shorter than two blocks is blurred at full size; for example, 6 pixels
    // wide with factor 4.
    if (image.width() < 2 * result.factor || image.height() < 2 * result.factor) result.factor = 1;
    // Full-size blurs work on a copy, so the source is never modified.
    result.image = result.factor > 1 ? reduced(image, result.factor) : image.copy();
    boxBlur(result.image, sigma / result.factor);
    return result;
}

QPainterPath shapeOutline(const ShapePath& shape) {
    const QRectF r(shape.rect.x(), shape.rect.y(), shape.rect.width(), shape.rect.height());
    QPainterPath path;
    // Empty or negative rects give an empty path.
    if (r.width() <= 0 || r.height() <= 0) return path;
    switch (shape.kind) {
        case ShapePath::Kind::rect:
            path.addRect(r);
            return path;
        case ShapePath::Kind::circle: {
            // Circles take the shorter side as diameter, centred in the rect.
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
    // A radius at or beyond half the shorter side makes a capsule: the radius is capped and
    // smoothing drops to 0, giving plain semicircular ends.
    if (radius >= half) {
        radius = half;
        smoothing = 0;
    } else if ((1 + smoothing) * radius > half) {
        // Otherwise the easing is cut back so that p equals half: radius 10 with half 12 would
        // give 16 > 12, so smoothing becomes 0.2 and p = 12.
        smoothing = half / radius - 1;
    }
    const double p = (1 + smoothing) * radius;
    // Starts on the top edge, p in from the top-left corner. The corners follow clockwise on
    // screen, each along/across pair pointing back along the edge just drawn and down the next
    // one, and the last corner ends back at this point.
    path.moveTo(r.left() + p, r.top());
    addCorner(path, r.topRight(), QPointF(-1, 0), QPointF(0, 1), radius, smoothing);
    addCorner(path, r.bottomRight(), QPointF(0, -1), QPointF(-1, 0), radius, smoothing);
    addCorner(path, r.bottomLeft(), QPointF(1, 0), QPointF(0, -1), radius, smoothing);
    addCorner(path, r.topLeft(), QPointF(0, 1), QPointF(1, 0), radius, smoothing);
    path.closeSubpath();
    return path;
}

}  // namespace orvane::ui::qt
