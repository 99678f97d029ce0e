// Patterns: tiles, stripes, hexagons, weave, dots, chevrons, scales and checks.

#include <algorithm>
#include <cmath>

#include "art.h"
#include "art_common.h"

namespace wallgen {
namespace {

// Pattern space: rotated and scaled picture coordinates.
struct Frame {
    // cs and sn are the cosine and sine of the rotation, scale is picture pixels per pattern unit,
    // and ox, oy shift the lattice in pattern units.
    float cs, sn, scale, ox, oy;
    void map(int x, int y, float& u, float& v) const {
        // Each pixel is sampled at its centre. For example, with angle 0, scale 100 and ox 0,
        // pixel x = 49 maps to u = 0.495.
        const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        u = (px * cs + py * sn) / scale + ox;
        v = (-px * sn + py * cs) / scale + oy;
    }
};

// Flooring both coordinates gives every point of one unit cell the same hash, so the cell gets one
// colour.
inline std::uint32_t cellHash(float a, float b, std::uint32_t seed) {
    return hash2(static_cast<std::int32_t>(std::floor(a)), static_cast<std::int32_t>(std::floor(b)), seed);
}
// The result stays in [0, 1) for negative input too: fract(-0.25) = 0.75.
inline float fract(float v) { return v - std::floor(v); }

}  // namespace

// Draws one of eight patterns over the whole canvas, then dims it with a radial light. Each choice
// comes from rng in a fixed order, so reordering the draws changes the picture made from a given
// rng state.
void drawTextures(Rng& rng, Canvas& c) {
    const float u = unitOf(c);
    const auto pal = rng.chance(0.85f) ? pickPalette(rng) : vividPalette(rng, 5);
    const auto seed = static_cast<std::uint32_t>(rng.next());
    const int kind = rng.between(0, 7);
    const float angle = rng.chance(0.5f) ? 0.0f : rng.range(-0.8f, 0.8f);
    // One pattern unit spans 70 to 190 units of the canvas, and the offsets move the lattice so
    // that cells do not start at the corner.
    Frame f{std::cos(angle), std::sin(angle), rng.range(70, 190) * u, rng.range(0, 50), rng.range(0, 50)};
    // Edges are anti-aliased as clamp01(distance / px + 0.5): the mix is 0.5 exactly on an edge
    // and reaches 1 half a pixel inside it.
    const float px = 1.0f / f.scale;  // one pixel in pattern units
    // Cells take one of a few neighbouring colours of the palette.
    const int first = rng.between(0, 2), spread = rng.between(2, 3);
    // The index is first + (h % spread), so with first in 0..2 and spread in 2..3 the palette
    // indices run from 0 to 4.
    auto palette = [&](std::uint32_t h) { return pal[static_cast<std::size_t>(first) + h % static_cast<std::uint32_t>(spread)]; };
    const float lightAngle = rng.range(0, 6.28f);
    const float lx = std::cos(lightAngle), ly = std::sin(lightAngle);

    // between(0, 7) gives eight kinds, and 7 falls through to the checks in default.
    switch (kind) {
        case 0: {  // tiles with grout and bevels
            const float grout = rng.range(0.03f, 0.08f);
            const float ratio = rng.pick(std::vector<float>{1.0f, 1.0f, 2.0f, 0.5f});
            const bool offsetRows = rng.chance(0.5f);
            const Color groutCol = mix(pal[0], grey(rng.chance(0.5f) ? 0.0f : 1.0f), 0.5f);
            c.shade([&](int x, int y, Color& p) {
                float a, b;
                f.map(x, y, a, b);
                // Dividing a by ratio makes each tile ratio units wide. Distances along a are
                // multiplied back by ratio below, so grout has the same width on all four sides.
                a /= ratio;
                // In C++, -1 % 2 is -1, so odd rows at negative b are also shifted by half a tile.
                if (offsetRows && static_cast<int>(std::floor(b)) % 2 != 0) a += 0.5f;
                const float fa = fract(a), fb = fract(b);
                const float edge = std::min({fa * ratio, (1 - fa) * ratio, fb, 1 - fb});
                const std::uint32_t h = cellHash(a, b, seed);
                // Bits from 3 upward choose the colour, and the low 3 bits set the brightness from
                // 0.9 to 1.1.
                Color tile = palette(h >> 3) * (0.9f + 0.2f * static_cast<float>(h & 7) / 7.0f);
                // Bevel: light on the edges facing the light.
                const float bevel = std::max(0.0f, 0.12f - edge) / 0.12f;
                // Only the nearest edge counts. Its outward side (-1 for the left or top, +1 for
                // the right or bottom) is dotted with the light direction, so edges facing the
                // light brighten and the others darken, by up to 25%.
                const float facing = (fa < 0.5f ? -lx : lx) * (fa < fb && fa < 1 - fb ? 1.0f : 0.0f) +
                                     (fb < 0.5f ? -ly : ly) * (fb <= fa && fb <= 1 - fa ? 1.0f : 0.0f);
                tile = tile * (1.0f + bevel * 0.25f * facing);
                // Grout fills wherever the distance to the edge is less than grout, with a
                // one-pixel ramp between grout and tile.
                p = mix(groutCol, tile, clamp01((edge - grout) / px + 0.5f));
            });
            break;
        }
        case 1: {  // stripes of several widths
            const int n = rng.between(3, 6);
            std::vector<float> edges{0};
            std::vector<Color> cols;
            for (int i = 0; i < n; ++i) {
                // edges holds the cumulative stripe boundaries, starting at 0, each stripe 0.15 to
                // 1 unit wide, so the period is their sum.
                edges.push_back(edges.back() + rng.range(0.15f, 1.0f));
                cols.push_back(pal[static_cast<std::size_t>(i % 5)]);
            }
            const float period = edges.back();
            c.shade([&](int x, int y, Color& p) {
                float a, b;
                f.map(x, y, a, b);
                // t is the position inside the repeating group, in [0, period).
                const float t = fract(a / period) * period;
                std::size_t i = 0;
                while (i + 1 < cols.size() && t >= edges[i + 1]) ++i;
                // toEnd is the pixel distance to the end of stripe i. The last stripe blends into
                // cols[0] through the modulo, which matches the first stripe of the next period.
                const float toEnd = (edges[i + 1] - t) / px;
                const Color next = cols[(i + 1) % cols.size()];
                p = mix(next, cols[i], clamp01(toEnd + 0.5f));
                (void)b;
            });
            break;
        }
        case 2: {  // hexagons
            const float border = rng.range(0.03f, 0.1f);
            const Color line = mix(pal[0], grey(0), 0.4f);
            // The hexagon centres form two rectangular lattices of spacing 1 by sqrt(3), the
            // second shifted by half a cell both ways; whichever centre is closer owns the point.
            const float s3 = 1.7320508f;
            c.shade([&](int x, int y, Color& p) {
                float a, b;
                f.map(x, y, a, b);
                // Nearest centre on two offset rectangular lattices.
                const float ax = a / 1.0f, by = b / s3;
                const float c1x = std::floor(ax) + 0.5f, c1y = std::floor(by) + 0.5f;
                const float c2x = std::floor(ax + 0.5f), c2y = std::floor(by + 0.5f);
                const float d1x = a - c1x, d1y = b - c1y * s3, d2x = a - c2x, d2y = b - c2y * s3;
                const bool first = d1x * d1x + d1y * d1y < d2x * d2x + d2y * d2y;
                const float dx = std::fabs(first ? d1x : d2x), dy = std::fabs(first ? d1y : d2y);
                const float hexDist = std::max(dx * 0.8660254f + dy * 0.5f, dy);  // 0.5 at the edge
                // Doubling the centres turns the half-integer centres into distinct integers, and
                // the extra 99991 in y keeps the second lattice's hashes apart from the first's.
                const std::uint32_t h = first ? hash2(static_cast<int>(std::floor(c1x * 2)), static_cast<int>(std::floor(c1y * 2)), seed)
                                              : hash2(static_cast<int>(std::floor(c2x * 2)), static_cast<int>(std::floor(c2y * 2)) + 99991, seed);
                // Cells darken by a quarter of hexDist, so they grow darker towards the border.
                const Color cell = palette(h >> 4) * (1.0f - 0.25f * hexDist);
                p = mix(line, cell, clamp01((0.5f - border - hexDist) / px + 0.5f));
            });
            break;
        }
        case 3: {  // plain weave
            const Color warp = pal[1], weft = pal[3], gap = mix(pal[0], grey(0), 0.6f);
            const float thread = rng.range(0.72f, 0.9f);
            c.shade([&](int x, int y, Color& p) {
                float a, b;
                f.map(x, y, a, b);
                const int i = static_cast<int>(std::floor(a)), j = static_cast<int>(std::floor(b));
                const float fa = fract(a), fb = fract(b);
                // Cells alternate like a checkerboard: where i + j is even the warp lies over the
                // weft, and elsewhere it lies under it.
                const bool warpOnTop = ((i + j) & 1) == 0;
                // Across-thread position in -1..1 for each direction.
                const float ka = (fa - 0.5f) * 2 / thread, kb = (fb - 0.5f) * 2 / thread;
                const bool inWarp = std::fabs(ka) < 1, inWeft = std::fabs(kb) < 1;
                Color col = gap;
                float cover = 0;
                // Where the warp is on top it wins whenever it is present; elsewhere it shows only
                // outside the weft.
                if (warpOnTop ? inWarp : !inWeft && inWarp) {
                    // Colour falls by up to 45% towards the thread's sides, and along the thread a
                    // sine dims the cell ends to 0.75, so the thread seems to dip under its
                    // neighbour.
                    col = warp * (1.0f - 0.45f * ka * ka) * (0.75f + 0.25f * std::sin(fb * 3.14159f));
                    // (1 - |ka|) * thread * 0.5 is the distance to the thread's side in pattern
                    // units, turned into a one-pixel coverage ramp.
                    cover = clamp01((1 - std::fabs(ka)) * thread * 0.5f / px + 0.5f);
                } else if (inWeft) {
                    col = weft * (1.0f - 0.45f * kb * kb) * (0.75f + 0.25f * std::sin(fa * 3.14159f));
                    cover = clamp01((1 - std::fabs(kb)) * thread * 0.5f / px + 0.5f);
                }
                p = mix(gap, col, cover);
            });
            break;
        }
        case 4: {  // dots, as halftone growing down the picture or evenly
            const bool halftone = rng.chance(0.5f);
            const bool varied = rng.chance(0.3f);
            const float r0 = rng.range(0.15f, 0.35f);
            const Color bg = pal[0], dot = pal[static_cast<std::size_t>(rng.between(2, 4))];
            const float H = static_cast<float>(c.height());
            c.shade([&](int x, int y, Color& p) {
                float a, b;
                f.map(x, y, a, b);
                const float row = std::floor(b);
                // Odd rows are shifted by half a spacing, which staggers the dots.
                if (static_cast<int>(row) % 2 != 0) a += 0.5f;
                const float dx = fract(a) - 0.5f, dy = fract(b) - 0.5f;
                // For halftone the radius grows linearly with the picture row, from 0.04 at the
                // top to nearly 0.46 at the bottom.
                const float r = halftone ? 0.04f + 0.42f * (static_cast<float>(y) / H) : r0;
                // d is the signed distance to the dot's rim, negative inside.
                const float d = std::sqrt(dx * dx + dy * dy) - r;
                const Color col = halftone || !varied ? dot : palette(cellHash(a, b, seed) >> 5);
                p = mix(bg, col, clamp01(-d / px + 0.5f));
            });
            break;
        }
        case 5: {  // chevrons
            const float amp = rng.range(0.3f, 0.8f);
            const int n = rng.between(3, 5);
            c.shade([&](int x, int y, Color& p) {
                float a, b;
                f.map(x, y, a, b);
                const float tri = std::fabs(fract(a * 0.5f) - 0.5f) * 2;  // 0..1..0
                // tri is a triangle wave of period 2 in a; adding it to b bends straight bands
                // into zigzags of height 2 * amp.
                const float v = b + tri * amp * 2;
                // The bands are 1 unit tall and repeat every n, so i is the band index in 0..n-1,
                // which also keeps pal indices at 4 or below.
                const float t = fract(v / static_cast<float>(n)) * static_cast<float>(n);
                const int i = static_cast<int>(t);
                // The band sides have gradient 2 * amp, so the vertical distance is divided by
                // sqrt(1 + 4 * amp^2) to get the perpendicular distance. For example, amp = 0.5
                // gives a divisor of about 1.41.
                const float slope = std::sqrt(1 + amp * amp * 4);
                const float toEnd = (static_cast<float>(i + 1) - t) / slope / px;
                p = mix(pal[static_cast<std::size_t>((i + 1) % n)], pal[static_cast<std::size_t>(i)], clamp01(toEnd + 0.5f));
            });
            break;
        }
        case 6: {  // overlapping scales
            const Color rim = mix(pal[0], grey(0), 0.5f);
            c.shade([&](int x, int y, Color& p) {
                float a, b;
                f.map(x, y, a, b);
                // The scale on top is the one of the lowest row that covers the point.
                const float rowF = std::floor(b * 2);
                Color out = rim;
                // Rows are tried from the lower one, k = 1, upwards, and the first scale that
                // covers the point wins through the break.
                for (int k = 1; k >= -1; --k) {
                    const float r = rowF + static_cast<float>(k);
                    const float cy = r * 0.5f;
                    // Odd rows are shifted by half a unit, and cx is the nearest centre in that
                    // row.
                    const float shift = (static_cast<int>(r) & 1) ? 0.5f : 0.0f;
                    const float cx = std::floor(a - shift + 0.5f) + shift;
                    const float dx = a - cx, dy = b - cy;
                    if (dy < 0) continue;  // scales hang down from their row
                    const float d = std::sqrt(dx * dx + dy * dy);
                    // Scales reach a radius of 0.62 but draw their body only to about 0.6, so a
                    // thin rim-coloured ring outlines each one.
                    if (d < 0.62f) {
                        const std::uint32_t h = hash2(static_cast<int>(std::floor(cx * 2)), static_cast<int>(r), seed);
                        // The body brightens from 0.7 at the centre to about 0.94 at radius 0.6.
                        const Color body = palette(h >> 3) * (0.7f + 0.4f * d);
                        out = mix(rim, body, clamp01((0.6f - d) / px + 0.5f));
                        break;
                    }
                }
                p = out;
            });
            break;
        }
        default: {  // checks with soft light
            const Color a0 = pal[1], a1 = pal[3];
            c.shade([&](int x, int y, Color& p) {
                float a, b;
                f.map(x, y, a, b);
                const float fa = fract(a) - 0.5f, fb = fract(b) - 0.5f;
                // Signed distance to the nearest cell boundary decides the blend.
                const float edge = std::min(0.5f - std::fabs(fa), 0.5f - std::fabs(fb)) / px;
                const bool odd = ((static_cast<int>(std::floor(a)) + static_cast<int>(std::floor(b))) & 1) != 0;
                // Because edge is at least 0, w runs from 0.75 on a boundary to 1 from half a
                // pixel inside, so 1 - w stays within 0..0.25.
                const float w = clamp01(edge + 0.5f) * 0.5f + 0.5f;
                p = odd ? mix(a0, a1, 1 - w) : mix(a1, a0, 1 - w);
            });
            break;
        }
    }
    // Soft light across the whole pattern.
    const float W = static_cast<float>(c.width()), H = static_cast<float>(c.height());
    // The light centre lies anywhere across the width, but only in the upper half of the picture.
    const float cx = rng.range(0, W), cy = rng.range(0, H * 0.5f);
    const float reach = std::sqrt(W * W + H * H);
    c.shade([&](int x, int y, Color& p) {
        const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
        // k is 1.1 at the light centre and falls by 0.35 over the picture's diagonal, so it never
        // drops below 0.75.
        const float k = 1.1f - 0.35f * std::sqrt(dx * dx + dy * dy) / reach;
        p = p * k;
    });
}

}  // namespace wallgen
