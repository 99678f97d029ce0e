// Greys only: misty ridges, waves, shapes, patterns, planets and skylines in black and white,
// and op-art of rings and rays.

#include <cmath>

#include "art.h"
#include "art_common.h"

namespace wallgen {
namespace {

// Computes stripes for every pixel: concentric rings of fixed period, or (40% of the time) spokes
// that twist with radius. Each pixel's grey comes from its signed distance in pixels to the
// nearest stripe edge, which gives about one pixel of antialiasing at any scale. A second pass
// then darkens toward the edges.
void opArt(Rng& rng, Canvas& c) {
    const float u = unitOf(c);
    const float W = static_cast<float>(c.width()), H = static_cast<float>(c.height());
    const float cx = rng.range(0.2f, 0.8f) * W, cy = rng.range(0.2f, 0.8f) * H;
    const float period = rng.range(18, 60) * u;
    const bool rays = rng.chance(0.4f);
    const int spokes = rng.between(24, 72);
    const float twist = rng.range(-0.004f, 0.004f) / u;
    const float dark = rng.range(0.02f, 0.2f), light = rng.range(0.75f, 0.98f);
    c.shade([&](int x, int y, Color& p) {
        const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
        const float r = std::sqrt(dx * dx + dy * dy);
        float v, pixels;
        if (rays) {
            const float a = (std::atan2(dy, dx) + r * twist) * static_cast<float>(spokes) / 6.2831853f;
            v = a - std::floor(a);
            // Spoke width grows with radius; taking the max with 1 keeps it nonzero at the centre.
            pixels = 6.2831853f * std::max(r, 1.0f) / static_cast<float>(spokes);  // pixels per stripe period
        } else {
            const float a = r / period;
            v = a - std::floor(a);
            pixels = period;
        }
        // The light half is v in 0.25..0.75. edge is +0.25 × pixels mid-stripe and 0 on the
        // boundary, so clamp01(edge + 0.5) ramps over about one pixel.
        const float edge = (0.25f - std::fabs(v - 0.5f)) * pixels;  // distance to the stripe edge
        const float t = clamp01(edge + 0.5f);
        const float g = dark + (light - dark) * t;
        p = grey(g);
    });
    // A soft vignette keeps the centre bright.
    const float reach = std::sqrt(W * W + H * H) * 0.6f;
    c.shade([&](int x, int y, Color& p) {
        const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
        // Darkening ramps from none at 0.2 of reach to 50% at reach and beyond.
        p = p * (1.0f - 0.5f * smoothstep(0.2f, 1.0f, std::sqrt(dx * dx + dy * dy) / reach));
    });
}

}  // namespace

// Draws with one of six other styles or op-art, using art from rng.fork(). After the fork, rng
// itself is used only for the toGrey argument.
void drawMono(Rng& rng, Canvas& c) {
    const int kind = rng.between(0, 6);
    Rng art = rng.fork();
    switch (kind) {
        case 0: drawNature(art, c); break;
        case 1: drawAbstract(art, c); break;
        case 2: drawMinimal(art, c); break;
        case 3: drawTextures(art, c); break;
        case 4: drawSpace(art, c); break;
        case 5: drawCity(art, c); break;
        default: opArt(art, c); break;
    }
    c.toGrey(rng.range(1.0f, 1.35f));
}

}  // namespace wallgen
