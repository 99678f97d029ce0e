// Space: a deep sky with nebulae, starfields, and planets with glow, bands, craters and rings.

#include <algorithm>
#include <cmath>

#include "art.h"
#include "art_common.h"

namespace wallgen {
namespace {

// A planet's placement, surface colours, atmosphere tint, gas or rocky flag, light direction and
// noise settings. drawPlanet, drawRing and atmosphere only read it.
struct Planet {
    float x, y, r;
    Color a, b, c;   // surface colours
    Color air;       // atmosphere
    bool gas;        // banded, else rocky
    float lx, ly;    // light direction in the picture plane
    std::uint32_t seed;
    float bandFreq, tilt;
};

// The surface colours are the first three of a curated or a vivid palette; both give at least
// three. The atmosphere is one of those colours mixed halfway toward a pale blue.
Planet makePlanet(Rng& rng, float x, float y, float r, float lx, float ly) {
    Planet p{};
    p.x = x, p.y = y, p.r = r, p.lx = lx, p.ly = ly;
    const auto pal = rng.chance(0.5f) ? pickPalette(rng) : vividPalette(rng, 3);
    p.a = pal[0];
    p.b = pal[1];
    p.c = pal[2];
    p.air = mix(pal[static_cast<std::size_t>(rng.between(0, 2))], Color{0.5f, 0.7f, 1.0f}, 0.5f);
    p.gas = rng.chance(0.55f);
    p.seed = static_cast<std::uint32_t>(rng.next());
    p.bandFreq = rng.range(4, 12);
    p.tilt = rng.range(-0.4f, 0.4f);
    return p;
}

// Draws one half of an elliptical ring. Each pixel is rotated by angle and v is divided by
// flatten, so the ellipse becomes a circle of radius rho. front selects v > 0. The back half skips
// pixels inside the disc; drawn before the planet with the front half after, it leaves the planet
// between the two.
void drawRing(Canvas& c, const Planet& p, float inner, float outer, float flatten, float angle, Color col, bool front) {
    const float reach = outer + 2;
    const int x0 = std::max(0, static_cast<int>(p.x - reach)), x1 = std::min(c.width(), static_cast<int>(p.x + reach) + 1);
    const int y0 = std::max(0, static_cast<int>(p.y - reach)), y1 = std::min(c.height(), static_cast<int>(p.y + reach) + 1);
    const float cs = std::cos(angle), sn = std::sin(angle);
    for (int y = y0; y < y1; ++y) {
        const float dy = static_cast<float>(y) + 0.5f - p.y;
        for (int x = x0; x < x1; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - p.x;
            const float u = dx * cs + dy * sn, v = (-dx * sn + dy * cs) / flatten;
            if ((v > 0) != front) continue;
            const float rho = std::sqrt(u * u + v * v);
            if (rho < inner - 2 || rho > outer + 2) continue;
            // Edge coverage measured across the flattened ring, in pixels.
            const float edge = std::min(rho - inner, outer - rho) * std::max(flatten, 0.2f);
            // Two sines of radius give faint concentric bands; the factor ranges from 0.2 to 1.0.
            const float stripes = 0.6f + 0.4f * std::sin(rho * 0.15f) * std::sin(rho * 0.041f);
            const float a = clamp01(edge + 0.5f) * stripes * 0.85f;
            if (!front) {
                // Hidden behind the planet's disc.
                if (dx * dx + dy * dy < p.r * p.r) continue;
            }
            c.blend(x, y, col, a);
        }
    }
}

// Shades a sphere across its bounding box. (nx, ny) is the position in radius units and nz the
// sphere's height there, which together form the normal used for lighting.
void drawPlanet(Canvas& c, const Planet& p, float u) {
    const float reach = p.r + 2;
    const int x0 = std::max(0, static_cast<int>(p.x - reach)), x1 = std::min(c.width(), static_cast<int>(p.x + reach) + 1);
    const int y0 = std::max(0, static_cast<int>(p.y - reach)), y1 = std::min(c.height(), static_cast<int>(p.y + reach) + 1);
    const float inv = 1.0f / p.r;
    const float lz = 0.2f;
    const float ln = 1.0f / std::sqrt(p.lx * p.lx + p.ly * p.ly + lz * lz);
    const Gradient bands = Gradient::even({p.a, p.b, p.c, p.b, p.a});
    const float noiseScale = p.gas ? 3.0f : 5.0f;
    for (int y = y0; y < y1; ++y) {
        const float ny = (static_cast<float>(y) + 0.5f - p.y) * inv;
        for (int x = x0; x < x1; ++x) {
            const float nx = (static_cast<float>(x) + 0.5f - p.x) * inv;
            const float d2 = nx * nx + ny * ny;
            // cov is 1 inside, 0.5 exactly at the rim and 0 half a pixel outside.
            const float cov = clamp01((1.0f - std::sqrt(d2)) * p.r + 0.5f);
            if (cov <= 0) continue;
            const float nz = std::sqrt(std::max(0.0f, 1.0f - d2));
            // Texture coordinates that follow the sphere.
            const float sx = nx / (0.35f + nz), sy = ny / (0.35f + nz);
            Color surf;
            if (p.gas) {
                // Bands follow latitude tilted by p.tilt, and noise that varies four times faster
                // vertically wobbles them. The fractional part indexes the a-b-c-b-a gradient,
                // whose ends match, so the bands repeat without a seam.
                const float lat = ny + p.tilt * nx;
                const float turb = valueNoise(sx * noiseScale, sy * noiseScale * 4, p.seed) - 0.5f;
                float t = (lat + turb * 0.15f) * p.bandFreq * 0.5f;
                t -= std::floor(t);
                surf = bands(t);
            } else {
                const float n = valueNoise(sx * noiseScale, sy * noiseScale, p.seed) * 0.65f +
                                valueNoise(sx * noiseScale * 3.1f, sy * noiseScale * 3.1f, p.seed + 1) * 0.35f;
                // Rocky surfaces use two noise octaves: values below 0.45 blend a toward b, and
                // higher values blend b toward c.
                surf = n < 0.45f ? mix(p.a, p.b, n / 0.45f) : mix(p.b, p.c, (n - 0.45f) / 0.55f);
            }
            // Dot product of the normal with the light direction (lx, ly, 0.2), normalised by ln;
            // the small z makes the light mostly side-on.
            const float lambert = (nx * p.lx + ny * p.ly + nz * lz) * ln;
            const float light = smoothstep(-0.15f, 0.6f, lambert);
            // The rim term is strong where nz is small, near the limb, and appears only on the lit
            // side, tinted by the atmosphere.
            const float rim = std::pow(1.0f - nz, 3.0f) * smoothstep(-0.3f, 0.4f, lambert);
            surf = mix(surf, grey(luminance(surf)), 0.2f);
            // The 3% floor keeps the unlit side from going fully black.
            const Color col = surf * (0.03f + 0.97f * light) + p.air * (rim * 0.8f);
            c.blend(x, y, col, cov);
        }
    }
    (void)u;
}

// Adds a halo outside the disc that falls off as exp(-out²), where out is measured in widths, and
// stops at 3 widths. The side facing the light gets up to four times the strength of the far side
// (0.25 to 1).
void atmosphere(Canvas& c, const Planet& p, float width) {
    const float reach = p.r + width * 3;
    const int x0 = std::max(0, static_cast<int>(p.x - reach)), x1 = std::min(c.width(), static_cast<int>(p.x + reach) + 1);
    const int y0 = std::max(0, static_cast<int>(p.y - reach)), y1 = std::min(c.height(), static_cast<int>(p.y + reach) + 1);
    const float ll = std::sqrt(p.lx * p.lx + p.ly * p.ly);
    for (int y = y0; y < y1; ++y) {
        const float dy = static_cast<float>(y) + 0.5f - p.y;
        for (int x = x0; x < x1; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - p.x;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < p.r) continue;
            const float out = (d - p.r) / width;
            if (out > 3) continue;
            const float facing = 0.25f + 0.75f * smoothstep(-0.6f, 0.8f, (dx * p.lx + dy * p.ly) / (d * ll));
            const float f = std::exp(-out * out) * facing;
            c.add(x, y, p.air, f * 0.9f);
        }
    }
}

}  // namespace

// Draws a background gradient, an additive nebula at quarter size, stars, then one of four planet
// layouts that share the light direction (lx, ly).
void drawSpace(Rng& rng, Canvas& c) {
    const float u = unitOf(c);
    const float W = static_cast<float>(c.width()), H = static_cast<float>(c.height());
    const float hue = rng.unit();
    const Color deep = hsv(hue, rng.range(0.5f, 0.9f), rng.range(0.04f, 0.1f));
    const Color low = hsv(hue + rng.range(-0.1f, 0.1f), rng.range(0.5f, 0.9f), rng.range(0.12f, 0.25f));
    c.verticalGradient(Gradient{{0, grey(0.005f)}, {0.5f, deep}, {1, low}}, 0, H);

    // Nebula: two coloured clouds of fractal noise, added as light.
    const Color n1 = hsv(hue + rng.range(-0.15f, 0.15f), 0.8f, 1.0f);
    const Color n2 = hsv(hue + rng.range(0.3f, 0.6f), 0.7f, 1.0f);
    const auto seed = static_cast<std::uint32_t>(rng.next());
    // scale is the number of noise units across the width; cut sets how much of the fbm counts as
    // cloud.
    const float scale = rng.range(2.0f, 4.0f);
    const float strength = rng.range(0.25f, 0.7f);
    const float cut = rng.range(0.4f, 0.55f);
    softLayer(c, 4, true, [&](Canvas& s) {
        const float k = scale / static_cast<float>(s.width());
        s.shade([&](int x, int y, Color& p) {
            const float px = static_cast<float>(x) * k, py = static_cast<float>(y) * k;
            const float d = smoothstep(cut, cut + 0.35f, fbm(px, py, seed, 5));
            const float m = fbm(px * 0.7f + 3.1f, py * 0.7f, seed + 5u, 3);
            // Squaring d keeps cloud edges faint; m mixes the two nebula colours.
            p = mix(n1, n2, m) * (d * d * strength);
        });
    });
    starField(c, rng, static_cast<int>(rng.range(500, 1500)), H, 1.0f);

    // Planets: one of a few compositions.
    const float lx = rng.range(-1, 1), ly = rng.range(-1, 0.3f);
    // ly is drawn from -1..0.3, so it is mostly negative.
    switch (rng.between(0, 3)) {
        case 0: {  // one large planet, maybe ringed, with a moon
            // Drawn in order: atmosphere, back ring, planet, front ring.
            Planet p = makePlanet(rng, rng.range(0.25f, 0.75f) * W, rng.range(0.3f, 0.7f) * H, rng.range(180, 380) * u, lx, ly);
            const bool ringed = rng.chance(0.5f);
            const float flatten = rng.range(0.15f, 0.35f), angle = rng.range(-0.5f, 0.5f);
            const Color ringCol = mix(p.b, grey(0.9f), 0.4f);
            atmosphere(c, p, p.r * 0.06f);
            if (ringed) drawRing(c, p, p.r * 1.3f, p.r * 2.0f, flatten, angle, ringCol, false);
            drawPlanet(c, p, u);
            if (ringed) drawRing(c, p, p.r * 1.3f, p.r * 2.0f, flatten, angle, ringCol, true);
            // The moon sits 1.4..2.4 radii above or below the planet and up to 1.8 radii to either
            // side; it is forced rocky.
            Planet moon = makePlanet(rng, p.x + rng.range(-1.8f, 1.8f) * p.r, p.y + rng.range(1.4f, 2.4f) * p.r * (rng.chance(0.5f) ? 1.0f : -1.0f),
                                     p.r * rng.range(0.12f, 0.25f), lx, ly);
            moon.gas = false;
            drawPlanet(c, moon, u);
            break;
        }
        case 1: {  // a planet's horizon filling the bottom
            const float r = W * rng.range(1.2f, 2.2f);
            // The centre sits r below the point 0.18..0.35 H above the bottom edge, so only a cap
            // of that height shows, of a planet wider than the canvas. Light comes from ly = -1.
            Planet p = makePlanet(rng, rng.range(0.2f, 0.8f) * W, H + r - rng.range(0.18f, 0.35f) * H, r, rng.range(-0.4f, 0.4f), -1.0f);
            atmosphere(c, p, 40 * u);
            drawPlanet(c, p, u);
            Planet far = makePlanet(rng, rng.range(0.15f, 0.85f) * W, rng.range(0.12f, 0.4f) * H, rng.range(50, 130) * u, lx, ly);
            atmosphere(c, far, far.r * 0.08f);
            drawPlanet(c, far, u);
            break;
        }
        case 2: {  // a system of small worlds
            const int n = rng.between(2, 4);
            for (int i = 0; i < n; ++i) {
                // Each world gets its own horizontal band of height H/n and sits 0.3..0.7 of the
                // way into it, so no two share a row.
                Planet p = makePlanet(rng, rng.range(0.15f, 0.85f) * W, (static_cast<float>(i) + rng.range(0.3f, 0.7f)) / static_cast<float>(n) * H,
                                      rng.range(50, 170) * u, lx, ly);
                atmosphere(c, p, p.r * 0.08f);
                drawPlanet(c, p, u);
            }
            break;
        }
        default: {  // eclipse: a dark disc rimmed by its star's light
            const float x = rng.range(0.3f, 0.7f) * W, y = rng.range(0.3f, 0.6f) * H, r = rng.range(150, 300) * u;
            const Color light = hsv(rng.unit(), rng.range(0.2f, 0.6f), 1.0f);
            // Glow first, then a bright ring at the edge, then the near-black disc on top, so the
            // light shows only around the rim.
            softLayer(c, 4, true, [&](Canvas& s) {
                const float k = static_cast<float>(s.width()) / W;
                s.glow(x * k, y * k, r * k * 1.05f, light, 0.9f);
                s.glow(x * k, y * k, r * k * 2.5f, light * 0.5f, 0.5f);
            });
            c.ring(x, y, r + 2 * u, 5 * u, mix(light, grey(1), 0.6f), 0.9f);
            c.circle(x, y, r, grey(0.01f), 1.0f, 1.5f * u);
            break;
        }
    }
}

}  // namespace wallgen
