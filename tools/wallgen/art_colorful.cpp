// Saturated colour: mesh gradients, hue sweeps, conic wheels, neon rings and liquid colour.

#include <cmath>

#include "art.h"
#include "art_common.h"

namespace wallgen {

// Picks five vivid colours, then one of five looks; values past 3 go to the liquid look. The mesh
// look uses the first four colours as its corners.
void drawColorful(Rng& rng, Canvas& c) {
    const float u = unitOf(c);
    const float W = static_cast<float>(c.width()), H = static_cast<float>(c.height());
    const auto pal = vividPalette(rng, 5);
    switch (rng.between(0, 4)) {
        case 0: {  // mesh: four corner colours with colour blobs pulled across
            const Color c00 = pal[0], c10 = pal[1], c01 = pal[2], c11 = pal[3];
            softLayer(c, 4, false, [&](Canvas& s) {
                const float sw = static_cast<float>(s.width()), sh = static_cast<float>(s.height());
                s.shade([&](int x, int y, Color& p) {
                    const float tx = static_cast<float>(x) / sw, ty = static_cast<float>(y) / sh;
                    // Bilinear blend: each corner colour is pure at its own corner, and at the
                    // centre all four weigh 0.25.
                    p = mix(mix(c00, c10, tx), mix(c01, c11, tx), ty);
                });
                const int n = rng.between(3, 6);
                for (int i = 0; i < n; ++i) {
                    const float r = rng.range(0.3f, 0.7f) * sw;
                    // Blobs with radii up to 0.7 of the layer width, in any palette colour, drawn
                    // over the mesh.
                    s.circle(rng.range(0, sw), rng.range(0, sh), r, pal[static_cast<std::size_t>(rng.between(0, 4))],
                             rng.range(0.5f, 0.9f), r * 1.5f);
                }
            });
            break;
        }
        case 1: {  // hue sweep with glossy bands
            std::vector<Gradient::Stop> stops;
            // Stops at 0, 0.25, 0.5, 0.75 and 1 spread the five colours evenly.
            for (int i = 0; i < 5; ++i) stops.push_back({static_cast<float>(i) / 4.0f, pal[static_cast<std::size_t>(i)]});
            const float a = rng.range(0, 6.28f);
            const float cx = W * 0.5f, cy = H * 0.5f, len = H * 0.6f;
            // The gradient's ends lie 0.6H either side of the centre along angle a.
            c.linearGradient(Gradient(stops), cx - std::cos(a) * len, cy - std::sin(a) * len, cx + std::cos(a) * len,
                             cy + std::sin(a) * len);
            const int bands = rng.between(2, 6);
            for (int i = 0; i < bands; ++i) {
                const float x = rng.range(-0.2f, 1.2f) * W, w = rng.range(40, 220) * u;
                const float tilt = rng.range(-0.6f, 0.6f) * H;
                // A faint white parallelogram from just above the top to just below the bottom,
                // with its bottom edge shifted sideways by tilt.
                c.convex({x, -10, x + w, -10, x + w + tilt, H + 10, x + tilt, H + 10}, grey(1), rng.range(0.05f, 0.14f));
            }
            break;
        }
        case 2: {  // conic wheel around an off-centre point
            const float cx = rng.range(-0.3f, 1.3f) * W, cy = rng.range(-0.2f, 1.2f) * H;
            // The hue makes one or two full cycles around the centre.
            const float turns = static_cast<float>(rng.between(1, 2));
            const float base = rng.unit();
            const float sat = rng.range(0.7f, 0.95f);
            softLayer(c, 4, false, [&](Canvas& s) {
                const float k = static_cast<float>(s.width()) / W;
                s.shade([&](int x, int y, Color& p) {
                    const float dx = static_cast<float>(x) / k - cx, dy = static_cast<float>(y) / k - cy;
                    // atan2 / 2π spans half a turn either way. turns repeats the cycle and base
                    // rotates where it starts.
                    const float h = std::atan2(dy, dx) / 6.2831853f * turns + base;
                    const float r = std::sqrt(dx * dx + dy * dy) / H;
                    // Saturation rises from 0.35 times sat at the centre to sat at r ≈ 0.43H.
                    // Value starts dimming at r = 0.5H and reaches 0.75 at 1.5H.
                    p = hsv(h, sat * clamp01(0.35f + r * 1.5f), 1.0f - 0.25f * clamp01(r - 0.5f));
                });
            });
            break;
        }
        case 3: {  // neon rings on a dark ground
            // The ground keeps only 15% of pal[0], so the rings stand out against it.
            const Color ground = mix(pal[0], grey(0), 0.85f);
            c.verticalGradient(Gradient{{0, ground}, {1, mix(pal[1], grey(0), 0.75f)}}, 0, H);
            const float cx = rng.range(0.2f, 0.8f) * W, cy = rng.range(0.3f, 0.7f) * H;
            const int n = rng.between(4, 9);
            const float gap = rng.range(40, 110) * u;
            // Wide, dim rings on the soft layer act as halos around the crisp rings drawn next at
            // the same centre and radii.
            softLayer(c, 4, true, [&](Canvas& s) {
                const float k = static_cast<float>(s.width()) / W;
                for (int i = 0; i < n; ++i)
                    s.ring(cx * k, cy * k, (static_cast<float>(i) + 1) * gap * k, 30 * u * k,
                           pal[static_cast<std::size_t>(i % 5)] * 0.45f, 1.0f);
            });
            // Ring i takes colour i % 5 and is lightened by 30%. Radii grow by gap, so ring i sits
            // at (i + 1) * gap.
            for (int i = 0; i < n; ++i)
                c.ring(cx, cy, (static_cast<float>(i) + 1) * gap, rng.range(8, 20) * u,
                       mix(pal[static_cast<std::size_t>(i % 5)], grey(1), 0.3f), 1.0f);
            break;
        }
        default: {  // liquid colour: warped noise through the palette
            // pal[0] appears at both ends of the ramp.
            const Gradient ramp = Gradient::even({pal[0], pal[1], pal[2], pal[3], pal[4], pal[0]});
            const auto seed = static_cast<std::uint32_t>(rng.next());
            const float scale = rng.range(0.8f, 1.8f), warp = rng.range(1.0f, 2.5f);
            softLayer(c, 4, false, [&](Canvas& s) {
                const float k = scale / static_cast<float>(s.width());
                s.shade([&](int x, int y, Color& p) {
                    const float px = static_cast<float>(x) * k, py = static_cast<float>(y) * k;
                    const float q = fbm(px, py, seed, 3);
                    const float t = fbm(px + warp * q, py - warp * q, seed + 7u, 3);
                    // Noise values from 0.25 to 0.75 map onto the whole ramp; values outside that
                    // range clamp to its ends.
                    p = ramp(clamp01((t - 0.25f) * 2.0f));
                });
            });
            break;
        }
    }
}

}  // namespace wallgen
