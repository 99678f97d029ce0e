/*
 * Implements the colour helpers, the gradient ramp and the canvas drawing operations declared in
 * raster.h. A gradient sorts its stops once and fills a lookup table from exact(), which
 * operator() then samples. Most shape methods clip a pixel box around the shape, measure a signed
 * distance from each pixel centre to the edge, turn it into coverage, and blend the colour over
 * the pixel by coverage times alpha. Glow and additive upscaling add light instead, and the
 * whole-canvas passes end with toRgb8, which dithers from a fixed noise tile shifted by the seed.
 */
#include "raster.h"

#include "rng.h"

namespace wallgen {

// The hue is wrapped into [0, 1) first, so -0.25 acts as 0.75. Each channel falls from v by v*s
// times a clamped triangle of (n + 6h) mod 6. At h = 0, red (n = 5) gets kk = 5, whose minimum is
// -1, clamped to 0, so red = v. Green and blue get kk = 3 and 1, giving v - v*s each. So hsv(0, 1,
// 1) is pure red.
Color hsv(float h, float s, float v) {
    h = h - std::floor(h);
    const float k = h * 6.0f;
    auto channel = [&](float n) {
        const float kk = std::fmod(n + k, 6.0f);
        return v - v * s * std::max(0.0f, std::min({kk, 4.0f - kk, 1.0f}));
    };
    return {channel(5), channel(3), channel(1)};
}

// Rec. 709 weights, applied to the display values directly.
float luminance(Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

Gradient::Gradient(std::initializer_list<Stop> stops) : stops_(stops) { build(); }
Gradient::Gradient(std::vector<Stop> stops) : stops_(std::move(stops)) { build(); }

// n colours land at i/(n-1): three colours sit at 0, 0.5 and 1. A single colour sits at 0, and an
// empty list gives a gradient whose table is all black.
Gradient Gradient::even(const std::vector<Color>& colors) {
    std::vector<Stop> stops;
    const auto n = colors.size();
    for (std::size_t i = 0; i < n; ++i)
        stops.push_back({n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f, colors[i]});
    return Gradient(std::move(stops));
}

// Relies on build() having sorted the stops. Values before the first stop or after the last clamp
// to the end colours. With black at 0 and white at 1, t = 0.25 gives grey 0.25. Two stops at the
// same position have zero span, so the later colour is taken.
Color Gradient::exact(float t) const {
    if (stops_.empty()) return {};
    if (t <= stops_.front().at) return stops_.front().color;
    for (std::size_t i = 1; i < stops_.size(); ++i) {
        if (t <= stops_[i].at) {
            const auto& a = stops_[i - 1];
            const auto& b = stops_[i];
            const float span = b.at - a.at;
            return mix(a.color, b.color, span > 0 ? (t - a.at) / span : 1.0f);
        }
    }
    return stops_.back().color;
}

void Gradient::build() {
    // Sorting must happen before the table is filled, because exact() scans the stops in order.
    std::sort(stops_.begin(), stops_.end(), [](const Stop& a, const Stop& b) { return a.at < b.at; });
    lut_.resize(kSize);
    // Entry i holds exact(i / 1023). operator() rounds t * 1023 to the nearest entry, so a lookup
    // is off by at most half a table step.
    for (int i = 0; i < kSize; ++i) lut_[static_cast<std::size_t>(i)] = exact(static_cast<float>(i) / (kSize - 1));
}

Canvas::Canvas(int width, int height)
    : w_(width), h_(height), px_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}

void Canvas::reset(int width, int height) {
    w_ = width;
    h_ = height;
    // assign, unlike resize, also clears pixels that are kept, so the whole canvas becomes black.
    px_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Color{});
}

void Canvas::fill(Color c) { std::fill(px_.begin(), px_.end(), c); }

void Canvas::verticalGradient(const Gradient& g, float y0, float y1) {
    for (int y = 0; y < h_; ++y) {
        // Uses the row centre, so with y0 = 0 and y1 = 100, row 49 gets t = 0.495. Each row needs
        // only one sample, so exact() is used instead of the table.
        const Color c = g.exact((static_cast<float>(y) + 0.5f - y0) / (y1 - y0));
        std::fill(row(y), row(y) + w_, c);
    }
}

void Canvas::linearGradient(const Gradient& g, float x0, float y0, float x1, float y1) {
    const float dx = x1 - x0, dy = y1 - y0;
    // Projecting onto the direction and dividing by the squared length puts t = 0 at (x0, y0) and
    // t = 1 at (x1, y1). The floor keeps a zero-length line finite.
    const float len2 = std::max(dx * dx + dy * dy, 1e-6f);
    const float kx = dx / len2, ky = dy / len2;
    for (int y = 0; y < h_; ++y) {
        Color* p = row(y);
        float t = ((0.5f - x0) * kx + (static_cast<float>(y) + 0.5f - y0) * ky);
        // t is linear in x, so stepping by kx per pixel equals recomputing the projection.
        for (int x = 0; x < w_; ++x, t += kx) p[x] = g(t);
    }
}

void Canvas::radialGradient(const Gradient& g, float cx, float cy, float radius) {
    // t is distance over radius, so everything beyond the radius takes the table's last colour.
    const float inv = 1.0f / radius;
    for (int y = 0; y < h_; ++y) {
        Color* p = row(y);
        const float dy = static_cast<float>(y) + 0.5f - cy;
        for (int x = 0; x < w_; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx;
            p[x] = g(std::sqrt(dx * dx + dy * dy) * inv);
        }
    }
}

namespace {
struct Box {
    // Rows and columns run from x0/y0 up to but not including x1/y1.
    int x0, y0, x1, y1;  // half-open
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};
// Starts are floored and ends ceiled plus one, then clamped to the canvas. So x0 = -3.2 gives 0
// and x1 = 10.1 gives 12. A shape lying wholly off one side yields an empty box.
Box clipBox(float x0, float y0, float x1, float y1, int w, int h) {
    return {std::max(0, static_cast<int>(std::floor(x0))), std::max(0, static_cast<int>(std::floor(y0))),
            std::min(w, static_cast<int>(std::ceil(x1)) + 1), std::min(h, static_cast<int>(std::ceil(y1)) + 1)};
}
// Coverage from a signed distance (negative inside) and an edge width.
inline float coverage(float d, float feather) {
    // With feather 1 or less, coverage ramps linearly from 1 at d = -0.5 to 0 at d = 0.5. A wider
    // feather uses a smoothstep over that width: with feather 4, d = -2 gives 1, d = 0 gives 0.5
    // and d = 2 gives 0.
    if (feather <= 1.0f) return clamp01(0.5f - d);
    const float t = clamp01(0.5f - d / feather);
    return t * t * (3 - 2 * t);
}
}  // namespace

void Canvas::circle(float cx, float cy, float r, Color c, float alpha, float feather) {
    // The box must reach past the radius by half the soft edge, plus a pixel of margin.
    const float reach = r + std::max(1.0f, feather) * 0.5f + 1;
    const Box b = clipBox(cx - reach, cy - reach, cx + reach, cy + reach, w_, h_);
    if (b.empty()) return;
    for (int y = b.y0; y < b.y1; ++y) {
        const float dy = static_cast<float>(y) + 0.5f - cy;
        Color* p = row(y);
        for (int x = b.x0; x < b.x1; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx;
            const float a = coverage(std::sqrt(dx * dx + dy * dy) - r, feather) * alpha;
            // Moves the pixel towards c by the fraction a, the same "over" blend every shape here
            // uses.
            if (a > 0) p[x] = p[x] + (c - p[x]) * a;
        }
    }
}

void Canvas::ring(float cx, float cy, float r, float thickness, Color c, float alpha, float a0, float a1) {
    // There is no feather here, so the margin is half the thickness plus two pixels.
    const float reach = r + thickness * 0.5f + 2;
    const Box b = clipBox(cx - reach, cy - reach, cx + reach, cy + reach, w_, h_);
    if (b.empty()) return;
    // The threshold sits just under 2π, so the default a1 of 6.2831853 with a0 = 0 counts as a
    // full ring and skips the atan2 work.
    const bool full = a1 - a0 >= 6.2831f;
    for (int y = b.y0; y < b.y1; ++y) {
        const float dy = static_cast<float>(y) + 0.5f - cy;
        Color* p = row(y);
        for (int x = b.x0; x < b.x1; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx;
            const float dist = std::sqrt(dx * dx + dy * dy);
            float d = std::fabs(dist - r) - thickness * 0.5f;
            // Pixels more than a pixel outside the band can get no coverage, so they are skipped
            // before the angle test.
            if (d > 1) continue;
            if (!full) {
                // The angle is moved into [a0, a0 + 2π). Beyond a1, the radial distance is raised
                // to the angular gap to the nearer end times the radius, with the radius at least
                // 1. That gap is an arc length in pixels, which gives square-cut ends.
                float ang = std::atan2(dy, dx);
                while (ang < a0) ang += 6.2831853f;
                while (ang >= a0 + 6.2831853f) ang -= 6.2831853f;
                // Flat ends: distance past the nearer end of the arc, along the circle.
                if (ang > a1) d = std::max(d, std::min(ang - a1, a0 + 6.2831853f - ang) * std::max(dist, 1.0f));
            }
            // The ring has a fixed one-pixel edge ramp, with no feather option.
            const float a = clamp01(0.5f - d) * alpha;
            if (a > 0) p[x] = p[x] + (c - p[x]) * a;
        }
    }
}

void Canvas::ellipse(float cx, float cy, float rx, float ry, float angle, Color c, float alpha, float feather) {
    const float reach = std::max(rx, ry) + std::max(1.0f, feather) * 0.5f + 1;
    const Box b = clipBox(cx - reach, cy - reach, cx + reach, cy + reach, w_, h_);
    if (b.empty()) return;
    const float cs = std::cos(angle), sn = std::sin(angle);
    // Rotating by angle and dividing by the radii maps the ellipse onto the unit circle in (u, v).
    const float irx = 1.0f / rx, iry = 1.0f / ry;
    for (int y = b.y0; y < b.y1; ++y) {
        const float dy = static_cast<float>(y) + 0.5f - cy;
        Color* p = row(y);
        for (int x = b.x0; x < b.x1; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx;
            const float u = (dx * cs + dy * sn) * irx, v = (-dx * sn + dy * cs) * iry;
            const float len = std::sqrt(u * u + v * v);
            // First-order distance to the outline, in pixels.
            const float gu = u * irx, gv = v * iry;
            const float grad = std::sqrt(gu * gu + gv * gv) / std::max(len, 1e-6f);
            // Dividing by the gradient of len turns the unit-circle error into pixels. For rx = ry
            // = 10, grad is 0.1 and d becomes dist - 10, the exact circle distance.
            const float d = (len - 1.0f) / std::max(grad, 1e-6f);
            const float a = coverage(d, feather) * alpha;
            if (a > 0) p[x] = p[x] + (c - p[x]) * a;
        }
    }
}

void Canvas::rect(float x0, float y0, float x1, float y1, Color c, float alpha) {
    // Swapping lets callers give corners in any order.
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    const Box b = clipBox(x0, y0, x1, y1, w_, h_);
    for (int y = b.y0; y < b.y1; ++y) {
        const float fy = static_cast<float>(y);
        // Vertical overlap of pixel row [y, y + 1) with [y0, y1]. Rows with no overlap are
        // skipped.
        const float cy = clamp01(std::min(fy + 1, y1) - std::max(fy, y0));
        if (cy <= 0) continue;
        Color* p = row(y);
        for (int x = b.x0; x < b.x1; ++x) {
            const float fx = static_cast<float>(x);
            // Horizontal overlap times vertical overlap is the exact covered area of an
            // axis-aligned box. With x0 = 2.25, column 2 gets 0.75.
            const float a = clamp01(std::min(fx + 1, x1) - std::max(fx, x0)) * cy * alpha;
            if (a > 0) p[x] = p[x] + (c - p[x]) * a;
        }
    }
}

void Canvas::roundedRect(float x0, float y0, float x1, float y1, float radius, Color c, float alpha,
                         float feather) {
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    const float pad = std::max(1.0f, feather) * 0.5f + 1;
    const Box b = clipBox(x0 - pad, y0 - pad, x1 + pad, y1 + pad, w_, h_);
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    const float hx = (x1 - x0) * 0.5f, hy = (y1 - y0) * 0.5f;
    // Capping the radius at the half-sizes keeps the corner circles inside the box. A radius at
    // least as large as both half-sizes turns a square into a disc.
    radius = std::min({radius, hx, hy});
    for (int y = b.y0; y < b.y1; ++y) {
        const float qy = std::fabs(static_cast<float>(y) + 0.5f - cy) - (hy - radius);
        Color* p = row(y);
        for (int x = b.x0; x < b.x1; ++x) {
            const float qx = std::fabs(static_cast<float>(x) + 0.5f - cx) - (hx - radius);
            const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
            // Offset from the inner rectangle: the outside part contributes its length and the
            // inside part its largest (negative) axis. Subtracting the radius rounds the corners.
            const float d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
            const float a = coverage(d, feather) * alpha;
            if (a > 0) p[x] = p[x] + (c - p[x]) * a;
        }
    }
}

void Canvas::convex(const std::vector<float>& xy, Color c, float alpha) {
    // A trailing odd value is ignored, and fewer than three points draws nothing.
    const std::size_t n = xy.size() / 2;
    if (n < 3) return;
    float minx = xy[0], maxx = xy[0], miny = xy[1], maxy = xy[1];
    float area = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const float x = xy[2 * i], y = xy[2 * i + 1];
        minx = std::min(minx, x), maxx = std::max(maxx, x), miny = std::min(miny, y), maxy = std::max(maxy, y);
        const std::size_t j = (i + 1) % n;
        // A shoelace sum, whose sign gives the winding.
        area += x * xy[2 * j + 1] - xy[2 * j] * y;
    }
    // Flipping by the winding makes every normal point outward, so clockwise and counter-clockwise
    // input draw the same.
    const float sign = area >= 0 ? 1.0f : -1.0f;
    struct Edge {
        float nx, ny, off;
    };
    std::vector<Edge> edges;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        float ex = xy[2 * j] - xy[2 * i], ey = xy[2 * j + 1] - xy[2 * i + 1];
        const float len = std::sqrt(ex * ex + ey * ey);
        // Repeated points give zero-length edges with no direction, so those edges are dropped.
        if (len < 1e-6f) continue;
        // Outward normal.
        const float nx = ey / len * sign, ny = -ex / len * sign;
        // off is set so that nx*px + ny*py + off is the signed distance from the edge's line.
        edges.push_back({nx, ny, -(nx * xy[2 * i] + ny * xy[2 * i + 1])});
    }
    const Box b = clipBox(minx - 1, miny - 1, maxx + 1, maxy + 1, w_, h_);
    for (int y = b.y0; y < b.y1; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        Color* p = row(y);
        for (int x = b.x0; x < b.x1; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            float d = -1e9f;
            // For a convex shape, the largest edge distance is negative inside and positive
            // outside, which serves as the signed distance.
            for (const auto& e : edges) d = std::max(d, e.nx * px + e.ny * py + e.off);
            const float a = clamp01(0.5f - d) * alpha;
            if (a > 0) p[x] = p[x] + (c - p[x]) * a;
        }
    }
}

void Canvas::line(float x0, float y0, float x1, float y1, float width, Color c, float alpha) {
    const float r = width * 0.5f;
    const Box b = clipBox(std::min(x0, x1) - r - 1, std::min(y0, y1) - r - 1, std::max(x0, x1) + r + 1,
                          std::max(y0, y1) + r + 1, w_, h_);
    const float dx = x1 - x0, dy = y1 - y0;
    const float len2 = std::max(dx * dx + dy * dy, 1e-6f);
    for (int y = b.y0; y < b.y1; ++y) {
        const float py = static_cast<float>(y) + 0.5f - y0;
        Color* p = row(y);
        for (int x = b.x0; x < b.x1; ++x) {
            const float px = static_cast<float>(x) + 0.5f - x0;
            // The projection is clamped to [0, 1], so pixels past an end measure to the endpoint,
            // which gives the round caps.
            const float t = clamp01((px * dx + py * dy) / len2);
            const float ex = px - t * dx, ey = py - t * dy;
            const float a = clamp01(0.5f - (std::sqrt(ex * ex + ey * ey) - r)) * alpha;
            if (a > 0) p[x] = p[x] + (c - p[x]) * a;
        }
    }
}

void Canvas::glow(float cx, float cy, float radius, Color c, float strength) {
    const float reach = radius * 4.0f;
    const Box b = clipBox(cx - reach, cy - reach, cx + reach, cy + reach, w_, h_);
    const float inv2 = 1.0f / (radius * radius);
    const float floor = 1.0f / 17.0f / 17.0f;  // falloff value at the reach, subtracted to end at zero
    for (int y = b.y0; y < b.y1; ++y) {
        const float dy = static_cast<float>(y) + 0.5f - cy;
        Color* p = row(y);
        for (int x = b.x0; x < b.x1; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx;
            const float q = 1.0f + (dx * dx + dy * dy) * inv2;
            const float f = 1.0f / (q * q) - floor;
            // The falloff is 1/(1 + d²/r²)². At the centre f is about 0.9965, and at d = r it is
            // about 0.2465. The result is added, not blended, so channels can go past 1.
            if (f > 0) p[x] = p[x] + c * (f * strength);
        }
    }
}

void Canvas::upscaleFrom(const Canvas& small, bool additive) {
    // Source pixels per destination pixel along each axis.
    const float sx = static_cast<float>(small.w_) / static_cast<float>(w_);
    const float sy = static_cast<float>(small.h_) / static_cast<float>(h_);
    std::vector<int> xi(static_cast<std::size_t>(w_));
    std::vector<float> xf(static_cast<std::size_t>(w_));
    for (int x = 0; x < w_; ++x) {
        // The source coordinate of the destination pixel centre, clamped to the first and last
        // source columns.
        const float fx = std::clamp((static_cast<float>(x) + 0.5f) * sx - 0.5f, 0.0f, static_cast<float>(small.w_ - 1));
        // i is capped at w - 2 so that i + 1 exists. For 4 → 8 columns, x = 7 maps to 3.25,
        // clamped to 3, so i = 2 with weight 1, which is column 3.
        const int i = std::min(static_cast<int>(fx), std::max(0, small.w_ - 2));
        xi[static_cast<std::size_t>(x)] = i;
        xf[static_cast<std::size_t>(x)] = fx - static_cast<float>(i);
    }
    // Rows of `small` interpolated vertically first, then stretched across.
    std::vector<Color> line(static_cast<std::size_t>(small.w_) + 1);
    for (int y = 0; y < h_; ++y) {
        const float fy = std::clamp((static_cast<float>(y) + 0.5f) * sy - 0.5f, 0.0f, static_cast<float>(small.h_ - 1));
        const int y0 = std::min(static_cast<int>(fy), std::max(0, small.h_ - 2));
        // For a one-row source, y1 equals y0 instead of leaving the image.
        const int y1 = std::min(y0 + 1, small.h_ - 1);
        const float ty = fy - static_cast<float>(y0);
        const Color* r0 = small.row(y0);
        const Color* r1 = small.row(y1);
        for (int i = 0; i < small.w_; ++i) line[static_cast<std::size_t>(i)] = r0[i] + (r1[i] - r0[i]) * ty;
        // The extra copy of the last column lets l[1] be read when the source is one column wide.
        line[static_cast<std::size_t>(small.w_)] = line[static_cast<std::size_t>(small.w_ - 1)];
        Color* p = row(y);
        for (int x = 0; x < w_; ++x) {
            const Color* l = &line[static_cast<std::size_t>(xi[static_cast<std::size_t>(x)])];
            const Color c = l[0] + (l[1] - l[0]) * xf[static_cast<std::size_t>(x)];
            p[x] = additive ? p[x] + c : c;
        }
    }
}

void Canvas::reflect(int waterline, Color tint, float tintAmount, float ripple, std::uint32_t seed) {
    // The phase comes from the seed, so the same seed gives the same ripples.
    const float phase = hashUnit(1, 2, seed) * 6.28f;
    for (int y = waterline; y < h_; ++y) {
        const float depth = static_cast<float>(y - waterline);
        // The wave's amplitude grows with depth below the waterline.
        const float wave = std::sin(depth * 0.35f + phase) * ripple * (0.3f + depth / static_cast<float>(h_));
        // Row waterline + k mirrors row waterline - k - 1, moved by half the wave and clamped.
        // Rows are written top down, so a source at or below the waterline reads pixels this loop
        // has already replaced.
        const int src = std::clamp(2 * waterline - y - 1 + static_cast<int>(wave * 0.5f), 0, h_ - 1);
        const int shift = static_cast<int>(std::sin(depth * 0.11f + phase * 2) * ripple);
        // The tint strengthens with depth, capped at 1.
        const float amount = std::min(1.0f, tintAmount + depth / static_cast<float>(h_) * 0.6f);
        const Color* s = row(src);
        Color* p = row(y);
        for (int x = 0; x < w_; ++x) {
            const int xs = std::clamp(x + shift, 0, w_ - 1);
            p[x] = mix(s[xs], tint, amount);
        }
    }
}

void Canvas::toGrey(float contrast) {
    for (auto& p : px_) {
        float v = luminance(p);
        // Stretches around 0.5: with contrast 2, luminance 0.7 becomes 0.9.
        v = clamp01((v - 0.5f) * contrast + 0.5f);
        p = {v, v, v};
    }
}

void Canvas::toRgb8(std::vector<std::uint8_t>& out, std::uint32_t seed, float grain) const {
    // Dither values from a fixed tile, placed by the seed.
    static const std::vector<float> tile = [] {
        std::vector<float> t(128 * 128);
        for (int i = 0; i < 128 * 128; ++i) t[static_cast<std::size_t>(i)] = hashUnit(i & 127, i >> 7, 0x5EEDu) - 0.5f;
        return t;
    }();
    // The low 7 bits of the seed shift the tile across and the next 7 shift it down.
    const int ox = static_cast<int>(seed & 127), oy = static_cast<int>((seed >> 7) & 127);
    out.resize(px_.size() * 3);
    std::uint8_t* o = out.data();
    for (int y = 0; y < h_; ++y) {
        const Color* p = row(y);
        const float* d = &tile[static_cast<std::size_t>(((y + oy) & 127) * 128)];
        for (int x = 0; x < w_; ++x) {
            // Same offset on the three channels keeps greys grey.
            const float n = d[(x + ox) & 127] * grain + 0.5f;
            auto q = [n](float v) {
                const float s = v * 255.0f + n;
                // Adding 0.5 plus the noise, then truncating, rounds with dither. With grain 0 and
                // v = 0.5, 127.5 + 0.5 becomes 128. Values outside [0, 255] are clamped.
                return static_cast<std::uint8_t>(s <= 0 ? 0 : (s >= 255 ? 255 : static_cast<int>(s)));
            };
            *o++ = q(p[x].r);
            *o++ = q(p[x].g);
            *o++ = q(p[x].b);
        }
    }
}

}  // namespace wallgen
