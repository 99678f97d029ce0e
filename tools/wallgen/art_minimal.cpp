// A few clean shapes on soft backgrounds.

#include <algorithm>
#include <cmath>

#include "art.h"
#include "art_common.h"

namespace wallgen {
namespace {

// Colours for one minimal picture: two background stops and three ink colours, all derived from
// one hue.
struct Soft {
    Color bg0, bg1, ink[3];
};

// A 30% chance picks a dark scheme, which sets the background saturation and value. Ink hues step
// from the base hue by one of four fixed steps times 1, 2 and 3. Example: step 0.33 gives hue
// +0.33, +0.66 and +0.99. Dark schemes use brighter ink values (0.7..0.95).
Soft softColors(Rng& rng) {
    const float hue = rng.unit();
    const bool dark = rng.chance(0.3f);
    Soft s{};
    if (dark) {
        s.bg0 = hsv(hue, rng.range(0.2f, 0.45f), rng.range(0.12f, 0.2f));
        s.bg1 = hsv(hue + 0.04f, rng.range(0.2f, 0.45f), rng.range(0.2f, 0.3f));
    } else {
        s.bg0 = hsv(hue, rng.range(0.06f, 0.2f), rng.range(0.9f, 0.98f));
        s.bg1 = hsv(hue + rng.range(-0.06f, 0.06f), rng.range(0.1f, 0.28f), rng.range(0.82f, 0.94f));
    }
    const float step = rng.pick(std::vector<float>{0.08f, 0.5f, 0.33f, 0.95f});
    for (int i = 0; i < 3; ++i)
        s.ink[i] = hsv(hue + step * static_cast<float>(i + 1), rng.range(0.35f, 0.7f), dark ? rng.range(0.7f, 0.95f) : rng.range(0.45f, 0.85f));
    return s;
}

}  // namespace

// Fills a gradient between random x positions on the top and bottom edges, so it slants, then
// draws one of six layouts.
void drawMinimal(Rng& rng, Canvas& c) {
    const float u = unitOf(c);
    const float W = static_cast<float>(c.width()), H = static_cast<float>(c.height());
    const Soft s = softColors(rng);
    c.linearGradient(Gradient{{0, s.bg0}, {1, s.bg1}}, rng.range(0, W), 0, rng.range(0, W), H);
    // The shadow colour is the lower background stop mixed halfway with black.
    const Color shadow = mix(s.bg1, grey(0), 0.5f);
    // shadowed calls a shape's draw lambda twice. The first call passes an offset, the shadow
    // colour, alpha 0.18 and a wide feather; the second passes no offset and alpha 1. Callers tell
    // the two passes apart by checking a < 1, which is why the second pass can hand over an empty
    // Color.
    auto shadowed = [&](auto draw) {
        // The same shape drawn soft and offset beneath itself.
        draw(12 * u, 24 * u, shadow, 0.18f, 60 * u);
        draw(0.0f, 0.0f, Color{}, 1.0f, 1.5f * u);
    };

    switch (rng.between(0, 5)) {
        case 0: {  // a sun over a horizon or a hill
            const float r = rng.range(0.2f, 0.38f) * W;
            const float cx = rng.range(0.3f, 0.7f) * W, cy = rng.range(0.28f, 0.5f) * H;
            const Color sun = s.ink[0];
            // Sun disc with its shadow; the radius runs from 0.2 to 0.38 of the width.
            shadowed([&](float dx, float dy, Color col, float a, float feather) {
                c.circle(cx + dx, cy + dy, r, a < 1 ? col : sun, a, feather);
            });
            // The horizon lies 0.2..0.9 radii below the sun's centre, so the land covers the lower
            // part of the disc.
            const float horizon = cy + r * rng.range(0.2f, 0.9f);
            std::vector<float> top(static_cast<std::size_t>(c.width()));
            // Half the time amp is 0 and the horizon is flat. Otherwise it forms one sine bump,
            // because x/W × π spans half a period across the width.
            const float amp = rng.chance(0.5f) ? 0.0f : rng.range(0.03f, 0.1f) * H;
            const float phase = rng.range(0, 6.28f);
            for (int x = 0; x < c.width(); ++x)
                top[static_cast<std::size_t>(x)] = horizon - amp * std::sin(static_cast<float>(x) / W * 3.14159f + phase * 0.2f);
            c.fillBelow(top, [&](int, int, float) { return s.ink[1]; });
            if (rng.chance(0.6f)) {
                const float lower = rng.range(0.1f, 0.2f) * H;
                // The second band reuses the same profile shifted down, so its edge runs parallel
                // to the first.
                for (auto& t : top) t += lower;
                c.fillBelow(top, [&](int, int, float) { return s.ink[2]; });
            }
            break;
        }
        case 1: {  // concentric arcs
            const float cx = rng.range(0.0f, 1.0f) * W, cy = rng.range(0.3f, 0.8f) * H;
            const int n = rng.between(2, 5);
            const float thick = rng.range(30, 70) * u;
            const float a0 = rng.range(0, 6.28f);
            for (int i = 0; i < n; ++i) {
                // Each radius is a fresh 0.15..0.2 W base plus i × 1.6 × thickness, so rings step
                // outward but their spacing varies with the base draw. Each arc starts 0.5 rad
                // further round and spans 1.2 to 3.6 rad.
                const float r = rng.range(0.15f, 0.2f) * W + static_cast<float>(i) * thick * 1.6f;
                const float span = rng.range(1.2f, 3.6f);
                c.ring(cx, cy, r, thick, s.ink[i % 3], 1.0f, a0 + static_cast<float>(i) * 0.5f, a0 + static_cast<float>(i) * 0.5f + span);
            }
            break;
        }
        case 2: {  // pills in a diagonal
            const int n = rng.between(3, 5);
            const float pw = rng.range(0.35f, 0.6f) * W, ph = rng.range(70, 130) * u;
            const float x0 = rng.range(0.05f, 0.25f) * W, y0 = rng.range(0.25f, 0.4f) * H;
            // Spaces the pills evenly so the last one ends x0 from the right edge. n is at least
            // 3, so the divisor is never zero.
            const float dx = (W - pw - 2 * x0) / static_cast<float>(n - 1);
            for (int i = 0; i < n; ++i) {
                // Each pill sits 1.5 pill heights below the previous one, leaving half a height
                // between them.
                const float x = x0 + dx * static_cast<float>(i), y = y0 + static_cast<float>(i) * ph * 1.5f;
                const Color ink = s.ink[i % 3];
                shadowed([&](float ox, float oy, Color col, float a, float feather) {
                    c.roundedRect(x + ox, y + oy, x + pw + ox, y + ph + oy, ph * 0.5f, a < 1 ? col : ink, a, feather);
                });
            }
            break;
        }
        case 3: {  // a line and a dot
            const float y = rng.range(0.45f, 0.7f) * H;
            const float x0 = rng.range(0.1f, 0.3f) * W, x1 = rng.range(0.7f, 0.9f) * W;
            c.line(x0, y, x1, y, rng.range(6, 14) * u, s.ink[1]);
            const float r = rng.range(40, 110) * u;
            const float dotX = rng.range(x0, x1);
            // The dot floats r plus 20..160 units above the line, at a random x between its ends.
            c.circle(dotX, y - r - rng.range(20, 160) * u, r, s.ink[0], 1.0f, 1.5f * u);
            break;
        }
        case 4: {  // overlapping translucent circles
            const int n = rng.between(2, 3);
            const float r = rng.range(0.2f, 0.3f) * W;
            const float cx = rng.range(0.35f, 0.65f) * W, cy = rng.range(0.35f, 0.6f) * H;
            const float ang = rng.range(0, 6.28f);
            for (int i = 0; i < n; ++i) {
                // Circle centres sit evenly around a point at 0.6 r, so neighbouring circles
                // overlap. n is at most 3, so s.ink[i] stays in range.
                const float a = ang + static_cast<float>(i) * 6.2831853f / static_cast<float>(n);
                c.circle(cx + std::cos(a) * r * 0.6f, cy + std::sin(a) * r * 0.6f, r, s.ink[i], 0.65f, 1.5f * u);
            }
            break;
        }
        default: {  // geometric blocks: quarter and half circles in a grid
            const int cols = 2, rows = rng.between(3, 4);
            // Two columns by 3 or 4 rows cover the whole canvas; each cell is filled with
            // probability 0.55.
            const float cw = W / cols, chh = H / static_cast<float>(rows);
            const float top = 0;
            for (int j = 0; j < rows; ++j) {
                for (int i = 0; i < cols; ++i) {
                    if (!rng.chance(0.55f)) continue;
                    const float x = static_cast<float>(i) * cw, y = top + static_cast<float>(j) * chh;
                    const Color ink = s.ink[rng.between(0, 2)];
                    const float r = std::min(cw, chh) * rng.range(0.45f, 0.95f);
                    switch (rng.between(0, 2)) {
                        case 0: c.circle(x + cw * 0.5f, y + chh * 0.5f, r * 0.5f, ink, 1.0f, 1.5f * u); break;
                        case 1: {
                            // The corner is chosen separately on each axis. dx and dy point from
                            // that corner into the cell, and the arc spans that direction ±0.7854
                            // rad, a quarter turn.
                            const float cx = rng.chance(0.5f) ? x : x + cw, cy = rng.chance(0.5f) ? y : y + chh;
                            const float dx = cx == x ? 1.0f : -1.0f, dy = cy == y ? 1.0f : -1.0f;
                            // Quarter disc from a corner of the cell.
                            const float reach = std::min(cw, chh);
                            c.ring(cx, cy, reach * 0.5f, reach, ink, 1.0f, std::atan2(dy, dx) - 0.7854f,
                                   std::atan2(dy, dx) + 0.7854f);
                            break;
                        }
                        // Otherwise a rounded bar covers the middle 70% of the cell's width and
                        // 40% of its height.
                        default: c.roundedRect(x + cw * 0.15f, y + chh * 0.3f, x + cw * 0.85f, y + chh * 0.7f, 8 * u, ink); break;
                    }
                }
            }
            break;
        }
    }
}

}  // namespace wallgen
