// Skylines at dusk or night: layered towers with lit windows, by a river or over a lit street.

#include <algorithm>
#include <cmath>

#include "art.h"
#include "art_common.h"

namespace wallgen {
namespace {

// One sky: three gradient stops from the top down to the horizon, and the colour of the glow near
// the ground.
struct Style {
    Color skyTop, skyMid, skyLow, glow;
    bool night;
};

// Draws one tower from top to ground: the facade, one of several roof shapes, then either
// scattered dim lights (far towers) or a window grid. Every choice comes from rng, so each tower's
// draws shift those of later towers.
void building(Canvas& c, Rng& rng, float x0, float x1, float top, float ground, Color facade, float litChance,
              Color lamp, float u, bool detailed) {
    c.rect(x0, top, x1, ground, facade);
    const float w = x1 - x0;
    // Roof: a setback, a spire or an antenna with a red light.
    const int roof = rng.between(0, 4);
    if (roof == 1) {
        const float inset = w * rng.range(0.15f, 0.3f);
        const float h = rng.range(30, 90) * u;
        // The block overlaps the roof line by one pixel so no gap shows. The optional second tier
        // sits on the first and reaches up to 1.7h above the roof.
        c.rect(x0 + inset, top - h, x1 - inset, top + 1, facade);
        if (rng.chance(0.5f)) c.rect(x0 + inset * 1.8f, top - h * 1.7f, x1 - inset * 1.8f, top - h + 1, facade);
    } else if (roof == 2 && w > 60 * u) {
        c.convex({x0 + w * 0.3f, top + 1, x1 - w * 0.3f, top + 1, (x0 + x1) * 0.5f, top - rng.range(80, 200) * u}, facade);
    } else if (roof == 3) {
        const float ax = rng.range(x0 + 4 * u, x1 - 4 * u), h = rng.range(40, 140) * u;
        c.line(ax, top, ax, top - h, 3 * u, facade);
        c.glow(ax, top - h, 4 * u, Color{1.0f, 0.15f, 0.1f}, 0.8f);
        c.circle(ax, top - h, 2.5f * u, Color{1.0f, 0.3f, 0.25f});
    }
    if (!detailed) {
        // Far towers: a sparse scatter of dim lights.
        const int n = static_cast<int>((x1 - x0) * (ground - top) / (900 * u * u) * litChance);
        for (int i = 0; i < n; ++i) {
            const float x = rng.range(x0 + 3 * u, x1 - 6 * u), y = rng.range(top + 6 * u, ground);
            c.rect(x, y, x + 4 * u, y + 5 * u, lamp, rng.range(0.3f, 0.7f));
        }
        return;
    }
    // Window grid.
    const float ww = rng.range(6, 16) * u, wh = rng.range(8, 20) * u;
    const float gx = rng.range(4, 12) * u, gy = rng.range(6, 14) * u;
    const float margin = rng.range(6, 16) * u;
    // n windows take n*ww + (n - 1)*gx, hence the + gx. For example, w = 100, margin 10, ww 10 and
    // gx 5 give (100 - 20 + 5) / 15 = 5 columns with used = 70.
    const int cols = static_cast<int>((w - 2 * margin + gx) / (ww + gx));
    if (cols < 1) return;
    const float used = static_cast<float>(cols) * (ww + gx) - gx;
    // Centres the grid, so both side gaps are equal and never smaller than margin.
    const float left = x0 + (w - used) * 0.5f;
    const Color dark = mix(facade, grey(0.5f), 0.12f);
    const bool strips = rng.chance(0.2f);  // horizontal bands of glass instead of windows
    int floor = 0;
    // Floors step by window height plus gap and stop at least 4 units above the ground.
    for (float y = top + margin; y + wh < ground - 4 * u; y += wh + gy, ++floor) {
        // A floor that fails this check shows all its windows dark. On a lit floor, litChance
        // decides each window.
        const bool floorLit = rng.chance(0.85f);
        if (strips) {
            if (rng.chance(litChance)) c.rect(left, y, left + used, y + wh * 0.6f, jitter(lamp, rng, 0.08f), rng.range(0.5f, 0.9f));
            continue;
        }
        for (int i = 0; i < cols; ++i) {
            const float x = left + static_cast<float>(i) * (ww + gx);
            if (floorLit && rng.chance(litChance))
                c.rect(x, y, x + ww, y + wh, jitter(lamp, rng, 0.1f), rng.range(0.6f, 1.0f));
            else
                c.rect(x, y, x + ww, y + wh, dark);
        }
    }
}

// Lays towers side by side, starting just left of the canvas, until the right edge is passed. Each
// tower gets slightly jittered facade colour, and with chance 0.3 a gap follows it.
void skyline(Canvas& c, Rng& rng, float ground, float minTop, float maxTop, Color facade, float litChance, Color lamp,
             bool detailed) {
    const float u = unitOf(c);
    // A negative start means the first tower need not line up with the left edge.
    float x = -rng.range(0, 60) * u;
    while (x < static_cast<float>(c.width())) {
        const float w = rng.range(detailed ? 90 : 50, detailed ? 260 : 160) * u;
        const float top = rng.range(minTop, maxTop);
        building(c, rng, x, x + w, top, ground, jitter(facade, rng, 0.015f), litChance, lamp, u, detailed);
        // The gap is added only when chance(0.3) holds; otherwise the next tower starts exactly
        // where this one ends.
        x += w + (rng.chance(0.3f) ? rng.range(4, 30) * u : 0.0f);
    }
}

}  // namespace

// Paints the sky by time of day, a glowing sun or moon, and three skylines from far to near, each
// drawn over the last. It then finishes with either a river or a lit street.
void drawCity(Rng& rng, Canvas& c) {
    const float u = unitOf(c);
    const float W = static_cast<float>(c.width()), H = static_cast<float>(c.height());
    const bool night = rng.chance(0.5f);
    const float shift = rng.range(-0.08f, 0.08f);
    Style s{};
    if (night)
        s = {rgb(6, 10, 28), rgb(18, 28, 64), rgb(60, 54, 96), rgb(255, 150, 90), true};
    else
        s = {rgb(30, 36, 92), rgb(150, 80, 130), rgb(255, 150, 100), rgb(255, 190, 120), false};
    // Only the three sky stops are hue-shifted, by shift; the glow keeps its colour.
    s.skyTop = rotateHue(s.skyTop, shift);
    s.skyMid = rotateHue(s.skyMid, shift);
    s.skyLow = rotateHue(s.skyLow, shift);
    const float ground = H * rng.range(0.66f, 0.78f);
    c.verticalGradient(Gradient{{0, s.skyTop}, {0.6f, s.skyMid}, {1, s.skyLow}}, 0, ground);
    if (night) starField(c, rng, static_cast<int>(rng.range(150, 400)), ground * 0.6f, 0.7f);

    // Sun low behind the towers, or the moon high up.
    const float bx = rng.range(0.2f, 0.8f) * W;
    const float by = night ? rng.range(0.1f, 0.3f) * H : ground - rng.range(0.12f, 0.25f) * H;
    const float br = (night ? rng.range(30, 60) : rng.range(90, 160)) * u;
    const Color bodyCol = night ? rgb(240, 240, 226) : rgb(255, 210, 150);
    softLayer(c, 4, true, [&](Canvas& small) {
        // k maps full-canvas coordinates into the layer, so the glows fall where the crisp disc is
        // drawn afterwards.
        const float k = static_cast<float>(small.width()) / W;
        small.glow(bx * k, by * k, br * k * 2, bodyCol * 0.5f, 1.0f);
        small.glow(W * 0.5f * k, ground * k, W * 0.5f * k, s.glow * (night ? 0.25f : 0.45f), 1.0f);
    });
    // The disc goes on before the towers, so the skylines drawn later can cover a low sun.
    c.circle(bx, by, br, bodyCol, 1.0f, 2 * u);

    const Color lampWarm = rgb(255, 206, 120), lampCool = rgb(200, 226, 255);
    const Color lamp = rng.chance(0.7f) ? lampWarm : lampCool;
    // Facades get darker from far to near: far towers lean to the sky colours, near ones to black.
    const Color far = mix(s.skyLow, s.skyTop, 0.55f);
    const Color mid = mix(s.skyTop, grey(0), 0.2f);
    const Color near = mix(s.skyTop, grey(0), 0.55f);
    // Far towers use the scattered-light path and stand from 0.12H to 0.34H above the ground.
    // Nearer rows are lower and get window grids.
    skyline(c, rng, ground, ground - H * 0.34f, ground - H * 0.12f, far, 0.5f, lamp, false);
    skyline(c, rng, ground, ground - H * 0.3f, ground - H * 0.08f, mid, 0.3f, lamp, true);
    skyline(c, rng, ground, ground - H * 0.2f, ground - H * 0.04f, near, night ? 0.45f : 0.3f, lamp, true);

    // With chance 0.55 the city has a river; otherwise it has a street.
    if (rng.chance(0.55f)) {
        // River: the city mirrored in dark water, with light streaks.
        c.reflect(static_cast<int>(ground), mix(s.skyTop, grey(0), 0.5f), 0.35f, 4 * u, static_cast<std::uint32_t>(rng.next()));
        const int streaks = rng.between(40, 120);
        for (int i = 0; i < streaks; ++i) {
            const float y = rng.range(ground + 4 * u, H);
            const float x = rng.range(0, W), len = rng.range(10, 60) * u;
            c.rect(x - len, y, x + len, y + rng.range(1, 3) * u, lamp, rng.range(0.1f, 0.35f));
        }
    } else {
        // Street: dark ground, lamp glows and light trails.
        const Color street = mix(near, grey(0), 0.3f);
        // A flat edge at ground across every column. The fill darkens toward grey(0.02) as d grows
        // to H - ground.
        c.fillBelow(std::vector<float>(static_cast<std::size_t>(c.width()), ground),
                    [&](int, int, float d) { return mix(street, grey(0.02f), clamp01(d / (H - ground))); });
        const float road = ground + rng.range(0.05f, 0.12f) * H;
        const int trails = rng.between(3, 8);
        for (int i = 0; i < trails; ++i) {
            const float y = road + rng.range(-0.03f, 0.05f) * H;
            // Red or warm white trails, equally likely.
            const Color col = rng.chance(0.5f) ? Color{1.0f, 0.25f, 0.2f} : Color{1.0f, 0.92f, 0.75f};
            c.line(0, y, W, y + rng.range(-20, 20) * u, rng.range(2, 5) * u, col, 0.8f);
        }
        float x = rng.range(0, 80) * u;
        const float step = rng.range(120, 240) * u;
        // Lamp posts are placed every step from a random start. The + 10 keeps placing posts a
        // little past the right edge.
        while (x < W + 10) {
            c.line(x, ground, x, ground - 120 * u, 3 * u, grey(0.05f));
            c.glow(x, ground - 120 * u, 14 * u, lampWarm, 0.9f);
            c.circle(x, ground - 120 * u, 5 * u, rgb(255, 240, 210));
            x += step;
        }
    }
}

}  // namespace wallgen
