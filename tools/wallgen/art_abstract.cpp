// Flowing shapes: blurred blobs, paper-cut waves, silky ribbons and marbled flows.

#include <algorithm>
#include <cmath>

#include "art.h"
#include "art_common.h"

namespace wallgen {
namespace {

// Two stages. First, a palette gradient at a random slant with several large translucent ellipses,
// drawn on the layer that softLayer hands in. Then up to a few crisp white rings drawn straight
// onto the full canvas.
void blobs(Rng& rng, Canvas& c, const std::vector<Color>& pal) {
    softLayer(c, 4, false, [&](Canvas& s) {
        // Sizes are read from s rather than c, because the layer's size is its own.
        const float w = static_cast<float>(s.width()), h = static_cast<float>(s.height());
        s.linearGradient(Gradient{{0, pal[0]}, {1, pal[1]}}, rng.range(0, w), 0, rng.range(0, w), h);
        const int count = rng.between(5, 10);
        for (int i = 0; i < count; ++i) {
            const float r = rng.range(0.25f, 0.6f) * w;
            // Centres may fall 10% outside the width and 5% outside the height, so blobs can enter
            // from the edges. Ellipse colours are drawn from pal[1] onward.
            s.ellipse(rng.range(-0.1f, 1.1f) * w, rng.range(-0.05f, 1.05f) * h, r, r * rng.range(0.6f, 1.4f),
                      rng.range(0, 3.14f), pal[static_cast<std::size_t>(rng.between(1, 4))], rng.range(0.5f, 0.9f),
                      r * rng.range(0.8f, 1.6f));
        }
    });
    // A few crisp glassy rings over the blur.
    const float u = unitOf(c);
    // unitOf scales radii and widths with the canvas, so the rings keep their proportions at other
    // resolutions.
    const int rings = rng.between(0, 3);
    for (int i = 0; i < rings; ++i)
        c.ring(rng.range(0.1f, 0.9f) * static_cast<float>(c.width()), rng.range(0.1f, 0.9f) * static_cast<float>(c.height()),
               rng.range(80, 300) * u, rng.range(2, 6) * u, grey(1), rng.range(0.25f, 0.5f));
}

// Paper-cut layers: bands are stacked from a random start down to the bottom. Each band's edge is
// a sum of three sines, and each band is filled below that edge with a shadow first and then a
// body lit at the crest.
void waves(Rng& rng, Canvas& c, const std::vector<Color>& pal) {
    const float W = static_cast<float>(c.width()), H = static_cast<float>(c.height());
    const Gradient ramp = Gradient::even(pal);
    c.verticalGradient(Gradient{{0, mix(pal[0], grey(1), 0.3f)}, {1, pal[0]}}, 0, H);
    const int bands = rng.between(6, 11);
    const bool dark = rng.chance(0.5f);
    const float start = rng.range(0.05f, 0.3f) * H;
    for (int i = 0; i < bands; ++i) {
        // t runs from 0 to 1 across the bands and picks each band's colour. bands - 1 is at least
        // 5, so the division is never by zero.
        const float t = static_cast<float>(i) / static_cast<float>(bands - 1);
        // Base lines are spread over start to H. With start = 0.1H and 6 bands, the first sits at
        // 0.1H + 0.9H * 0.6 / 6 = 0.19H and the last at 0.94H.
        const float base = start + (H - start) * (static_cast<float>(i) + 0.6f) / static_cast<float>(bands);
        float amp[3], freq[3], phase[3];
        for (int k = 0; k < 3; ++k) {
            // Harmonic k makes 0.6 to 1.6 times (k + 1) cycles across the width, at an amplitude
            // divided by k + 1.
            amp[k] = rng.range(0.01f, 0.05f) * H / static_cast<float>(k + 1);
            freq[k] = rng.range(0.6f, 1.6f) * static_cast<float>(k + 1) * 6.2831853f / W;
            phase[k] = rng.range(0, 6.2831853f);
        }
        std::vector<float> top(static_cast<std::size_t>(c.width()));
        for (int x = 0; x < c.width(); ++x) {
            float y = base;
            for (int k = 0; k < 3; ++k) y += amp[k] * std::sin(static_cast<float>(x) * freq[k] + phase[k]);
            top[static_cast<std::size_t>(x)] = y;
        }
        // When dark is set, the ramp is reversed, so the lowest band takes the ramp's first colour
        // instead of its last.
        const Color col = ramp(dark ? 1.0f - t : t);
        const Color shadow = mix(col, grey(0), 0.35f);
        // Soft shadow above the band, then the band with light on its crest.
        std::vector<float> above(top);
        // The shadow's edge is the band's edge raised by 14 units, so only that strip stays
        // visible after the band is drawn over it.
        for (auto& y : above) y -= 14 * unitOf(c);
        // Drawn before the band, at 0.25 opacity, so the band covers everything but the raised
        // strip.
        c.fillBelow(above, [&](int, int, float) { return shadow; }, 0.25f, static_cast<int>(base + H * 0.2f));
        // The lambda's third argument d blends the crest, lightened by 12%, into the plain col as
        // d goes from 0 to 0.06H.
        c.fillBelow(top, [&](int, int, float d) { return mix(mix(col, grey(1), 0.12f), col, clamp01(d / (0.06f * H))); });
    }
}

// A soft gradient background, then several ribbons. Each ribbon is swept row by row along a
// wandering centre line, with anti-aliased edges, a highlight and colour shading along its length
// from a to b.
void ribbons(Rng& rng, Canvas& c, const std::vector<Color>& pal) {
    const float u = unitOf(c);
    const float W = static_cast<float>(c.width()), H = static_cast<float>(c.height());
    softLayer(c, 4, false, [&](Canvas& s) {
        s.linearGradient(Gradient{{0, mix(pal[0], grey(0), 0.3f)}, {1, pal[0]}}, 0, 0, static_cast<float>(s.width()),
                         static_cast<float>(s.height()));
    });
    const int count = rng.between(3, 7);
    for (int i = 0; i < count; ++i) {
        const Color a = pal[static_cast<std::size_t>(rng.between(1, 4))];
        const Color b = pal[static_cast<std::size_t>(rng.between(1, 4))];
        const float x0 = rng.range(0.1f, 0.9f) * W, drift = rng.range(-0.4f, 0.4f) * W;
        const float amp = rng.range(0.08f, 0.3f) * W, freq = rng.range(0.6f, 2.0f) * 6.2831853f / H;
        const float phase = rng.range(0, 6.28f);
        const float width = rng.range(30, 140) * u, widthWave = rng.range(0.2f, 0.8f);
        const float alpha = rng.range(0.7f, 0.95f);
        for (int y = 0; y < c.height(); ++y) {
            const float fy = static_cast<float>(y) + 0.5f;
            const float t = fy / H;
            // The centre line is a straight drift over the height plus a sine. slope is its
            // derivative dx/dy, which tells how far the ribbon leans in each row.
            const float cx = x0 + drift * t + amp * std::sin(fy * freq + phase);
            const float slope = drift / H + amp * freq * std::cos(fy * freq + phase);
            const float hw = width * (1.0f + widthWave * std::sin(fy * freq * 0.5f + phase * 2)) * 0.5f;
            // inv is the cosine of the lean. Dividing hw by inv gives the horizontal half-span,
            // and multiplying dx by inv gives the distance across the ribbon. For example, slope 1
            // gives inv ≈ 0.707, so the row span is about 1.41 times the width.
            const float inv = 1.0f / std::sqrt(1.0f + slope * slope);
            const Color base = mix(a, b, t);
            // Margins of 2 and 3 pixels leave room for the soft edge, and the span is clamped to
            // the canvas columns.
            const int x0i = std::max(0, static_cast<int>(cx - hw / inv - 2)), x1i = std::min(c.width(), static_cast<int>(cx + hw / inv + 3));
            for (int x = x0i; x < x1i; ++x) {
                const float dx = (static_cast<float>(x) + 0.5f - cx) * inv;
                // Coverage ramps from 0 to 1 over one pixel at the edge; pixels with no coverage
                // are skipped.
                const float cov = clamp01(hw - std::fabs(dx) + 0.5f);
                if (cov <= 0) continue;
                const float k = dx / hw;  // -1 .. 1 across the ribbon
                // The highlight peaks at k = -0.4 and vanishes once |k + 0.4| exceeds about 0.59.
                // The (1 - 0.25k²) factor darkens the edges by up to a quarter.
                const Color col = mix(base, grey(1), std::max(0.0f, 0.35f - (k + 0.4f) * (k + 0.4f)) * 0.8f) * (1.0f - 0.25f * k * k);
                c.blend(x, y, col, cov * alpha);
            }
        }
    }
}

// Domain-warped noise: two fbm lookups shift the sample point of a third. That third value is
// repeated bands times through the ramp by keeping only its fractional part.
void marble(Rng& rng, Canvas& c, const std::vector<Color>& pal) {
    // The ramp starts and ends with pal[0], so the jump from 1 back to 0 at the floor shows no
    // seam.
    const Gradient ramp = Gradient::even({pal[0], pal[1], pal[2], pal[3], pal[4], pal[2], pal[0]});
    const auto seed = static_cast<std::uint32_t>(rng.next());
    const float scale = rng.range(1.0f, 2.4f);
    const float warp = rng.range(1.5f, 4.0f);
    const float bands = rng.range(0.8f, 2.0f);
    softLayer(c, 3, false, [&](Canvas& s) {
        // k is divided by the layer's width, so scale noise units span the layer's width whatever
        // its size.
        const float k = scale / static_cast<float>(s.width());
        s.shade([&](int x, int y, Color& p) {
            const float px = static_cast<float>(x) * k, py = static_cast<float>(y) * k;
            const float qx = fbm(px, py, seed, 4), qy = fbm(px + 5.2f, py + 1.3f, seed, 4);
            const float r = fbm(px + warp * qx, py + warp * qy, seed + 11u, 4);
            float t = r * bands;
            t -= std::floor(t);
            p = ramp(t);
        });
    });
}

}  // namespace

// The palette is picked first, then the look. Any value other than 0 to 2 goes to marble.
void drawAbstract(Rng& rng, Canvas& c) {
    const auto pal = pickPalette(rng);
    switch (rng.between(0, 3)) {
        case 0: blobs(rng, c, pal); break;
        case 1: waves(rng, c, pal); break;
        case 2: ribbons(rng, c, pal); break;
        default: marble(rng, c, pal); break;
    }
}

}  // namespace wallgen
