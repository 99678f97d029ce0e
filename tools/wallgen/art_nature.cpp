// Landscapes: a sky by time of day, sun or moon, layered ridges in aerial perspective, and a lake,
// a forest or meadows in front.

#include <algorithm>

#include "art.h"
#include "art_common.h"

namespace wallgen {
namespace {

// Sky colours for one time of day: three gradient stops, the sun or moon colour, the base land
// colour and the haze that far ridges fade into. night turns on stars and a moon.
struct SkyLook {
    Color top, mid, horizon, sun, land, haze;
    bool night;
};

// time 0..4 selects a fixed look and any other value falls through to night. One shared hue shift
// rotates the three sky stops and the haze together. Land is jittered but not rotated, and the sun
// colour stays as listed.
SkyLook skyFor(int time, Rng& rng) {
    SkyLook s{};
    switch (time) {
        case 0:  // dawn
            s = {rgb(58, 72, 128), rgb(168, 140, 190), rgb(252, 196, 164), rgb(255, 232, 200), rgb(62, 58, 98),
                 rgb(214, 170, 180), false};
            break;
        case 1:  // day
            s = {rgb(36, 104, 196), rgb(104, 166, 228), rgb(206, 228, 246), rgb(255, 252, 236), rgb(48, 84, 92),
                 rgb(170, 200, 222), false};
            break;
        case 2:  // golden hour
            s = {rgb(66, 112, 180), rgb(236, 186, 132), rgb(255, 214, 148), rgb(255, 240, 200), rgb(86, 64, 60),
                 rgb(226, 176, 130), false};
            break;
        case 3:  // sunset
            s = {rgb(38, 36, 96), rgb(196, 78, 96), rgb(255, 162, 84), rgb(255, 210, 140), rgb(52, 26, 48),
                 rgb(198, 102, 100), false};
            break;
        case 4:  // dusk
            s = {rgb(14, 20, 56), rgb(72, 52, 112), rgb(222, 118, 104), rgb(255, 196, 160), rgb(26, 22, 44),
                 rgb(120, 80, 118), false};
            break;
        default:  // night
            s = {rgb(4, 8, 26), rgb(16, 28, 66), rgb(44, 66, 110), rgb(236, 240, 255), rgb(10, 16, 30),
                 rgb(40, 56, 92), true};
            break;
    }
    // Drawn once so every rotated colour moves together; each jitter call then uses its own draws.
    const float shift = rng.range(-0.05f, 0.05f);
    s.top = jitter(rotateHue(s.top, shift), rng, 0.03f);
    s.mid = jitter(rotateHue(s.mid, shift), rng, 0.03f);
    s.horizon = jitter(rotateHue(s.horizon, shift), rng, 0.03f);
    s.land = jitter(s.land, rng, 0.03f);
    s.haze = rotateHue(s.haze, shift);
    return s;
}

// Each cloud is 4..8 flat, feathered ellipses scattered around a centre above the horizon. scale
// includes 0.5 + cy/horizon, so clouds lower in the sky are larger. Example: cy = 0.5 × horizon
// gives a factor of 1.0.
void clouds(Canvas& c, Rng& rng, float horizon, Color color, int count) {
    const float u = unitOf(c);
    for (int i = 0; i < count; ++i) {
        const float cx = rng.range(-0.1f, 1.1f) * static_cast<float>(c.width());
        const float cy = rng.range(0.08f, 0.9f) * horizon;
        const float scale = rng.range(0.6f, 1.4f) * u * (0.5f + cy / horizon);
        const int puffs = rng.between(4, 8);
        const float alpha = rng.range(0.25f, 0.55f);
        for (int p = 0; p < puffs; ++p) {
            const float px = cx + rng.range(-160, 160) * scale, py = cy + rng.range(-18, 18) * scale;
            c.ellipse(px, py, rng.range(70, 170) * scale, rng.range(16, 40) * scale, rng.range(-0.05f, 0.05f),
                      color, alpha, 30 * scale);
        }
    }
}

// Four triangles stacked upward, each narrower than the one below: half-width falls from 0.36 to
// about 0.2 of height. A trunk rect reaches 2 pixels below baseY so it meets the ground.
void pine(Canvas& c, float x, float baseY, float height, Color color) {
    const float w = height * 0.36f;
    const int tiers = 4;
    for (int t = 0; t < tiers; ++t) {
        const float f0 = static_cast<float>(t) / tiers;
        const float yb = baseY - height * (0.12f + 0.8f * f0);
        const float yt = yb - height * 0.42f;
        const float hw = w * (1.0f - 0.6f * f0);
        c.convex({x - hw, yb, x + hw, yb, x, yt}, color);
    }
    c.rect(x - height * 0.025f, baseY - height * 0.15f, x + height * 0.025f, baseY + 2, color);
}

}  // namespace

// Paints back to front: sky, stars at night, glow and sun or moon, clouds by day, ridges from far
// to near, then a lake, forest or meadow. Each layer covers the earlier ones, so the order cannot
// change.
void drawNature(Rng& rng, Canvas& c) {
    const float u = unitOf(c);
    const float W = static_cast<float>(c.width()), H = static_cast<float>(c.height());
    const int time = rng.between(0, 5);
    const SkyLook sky = skyFor(time, rng);
    const float horizon = H * rng.range(0.44f, 0.6f);

    // The gradient covers only rows 0 to horizon; the ridges paint everything below.
    c.verticalGradient(Gradient{{0, sky.top}, {0.62f, sky.mid}, {1, sky.horizon}}, 0, horizon);

    // Sun or moon, with its light.
    const float sunX = rng.range(0.18f, 0.82f) * W;
    // At day the sun sits high, at night the moon sits high, and at other times the sun sits low
    // near the horizon.
    const float sunY = time == 1 ? rng.range(0.15f, 0.45f) * horizon
                                 : (sky.night ? rng.range(0.12f, 0.5f) * horizon : horizon * rng.range(0.7f, 0.93f));
    const float sunR = (sky.night ? rng.range(40, 70) : rng.range(55, 110)) * u;
    // Stars are drawn first, so the glow adds over them and the moon disc covers them.
    if (sky.night) starField(c, rng, static_cast<int>(rng.range(250, 700)), horizon, 0.9f);
    // The glow is drawn into a quarter-size canvas and added. Positions and radii are scaled by k,
    // the small width over W, so they line up with the full canvas.
    softLayer(c, 4, true, [&](Canvas& s) {
        const float k = static_cast<float>(s.width()) / W;
        s.glow(sunX * k, sunY * k, sunR * k * (sky.night ? 1.6f : 2.2f), sky.sun * (sky.night ? 0.35f : 0.7f), 1.0f);
        s.glow(sunX * k, sunY * k, sunR * k * 7, sky.horizon * 0.35f, 1.0f);
    });
    c.circle(sunX, sunY, sunR, sky.sun, 1.0f, 2.0f * u);
    if (sky.night) {
        // Moon markings and an optional crescent shadow.
        for (int i = 0; i < 5; ++i)
            c.circle(sunX + rng.range(-0.5f, 0.5f) * sunR, sunY + rng.range(-0.5f, 0.5f) * sunR,
                     rng.range(0.1f, 0.25f) * sunR, rgb(200, 204, 220), 0.35f, 4 * u);
        // Half the time a disc in the top sky colour overlaps the moon off-centre, leaving a
        // crescent.
        if (rng.chance(0.5f))
            c.circle(sunX + sunR * rng.range(0.35f, 0.6f), sunY - sunR * 0.2f, sunR * 0.95f, sky.top, 0.95f, 2 * u);
    }
    if (!sky.night && rng.chance(0.75f)) {
        // At day clouds take weight 0.8 toward white; at other times they take 0.2 and stay near
        // the sun colour.
        const Color cloud = mix(sky.sun, grey(1), time == 1 ? 0.8f : 0.2f);
        clouds(c, rng, horizon, cloud, rng.between(2, 6));
    }

    // Ridges, far to near: hazier, lighter and higher far away.
    const int layers = rng.between(3, 5);
    const int foreground = rng.between(0, 2);  // 0 lake, 1 forest, 2 meadow
    const bool snow = !sky.night && rng.chance(0.45f);
    const Color green = jitter(time == 1 ? rgb(52, 92, 58) : mix(sky.land, rgb(40, 70, 46), 0.4f), rng, 0.04f);
    // The waterline lies 7..13% of the height below the horizon.
    const float waterline = horizon + H * rng.range(0.07f, 0.13f);
    struct Layer {
        std::vector<float> top;
        Color body, lit;
        float snowY;
    };
    std::vector<Layer> ridges;
    for (int i = 0; i < layers; ++i) {
        // depth is 0 for the farthest ridge and 1 for the nearest; layers is at least 3, so the
        // divisor is at least 2.
        const float depth = static_cast<float>(i) / static_cast<float>(layers - 1);  // 0 far .. 1 near
        // Lake scenes skip the nearest ridge, so their remaining bases stop short of the
        // waterline.
        if (foreground == 0 && i == layers - 1) break;                               // lake replaces the nearest
        const float base = horizon + (foreground == 0 ? (waterline - horizon) * depth : H * 0.16f * depth);
        // The farthest ridge is tallest (0.18..0.3 H); nearer ones are lower, and the 1.2 - depth
        // factor shrinks them further.
        const float amp = (i == 0 ? rng.range(0.18f, 0.3f) : rng.range(0.07f, 0.16f) * (1.2f - depth)) * H;
        // The two farthest ridges are always sharp; in meadow scenes the rest are sharp only if
        // the first condition holds.
        const bool sharp = i < 2 || (foreground != 2 && rng.chance(0.5f));
        Layer layer;
        layer.top = ridgeLine(c, rng, base, amp, rng.range(1.2f, 3.0f) + depth * 2.0f, sharp);
        // The colour moves from haze toward land (or meadow green after the first ridge) with
        // weight 0.25 to 1 as depth rises. lit adds horizon colour mostly to far ridges.
        layer.body = mix(sky.haze, foreground == 2 && i > 0 ? green : sky.land, 0.25f + 0.75f * depth);
        layer.lit = mix(layer.body, sky.horizon, 0.18f * (1.0f - depth));
        // Only the two farthest ridges can have snow; its line sits 0.45..0.7 of the amplitude
        // above the base.
        layer.snowY = snow && i < 2 ? base - amp * rng.range(0.45f, 0.7f) : -1.0f;
        ridges.push_back(std::move(layer));
    }
    const auto snowSeed = static_cast<std::uint32_t>(rng.next());
    const Color snowColor = mix(grey(0.96f), sky.horizon, 0.2f);
    for (std::size_t i = 0; i < ridges.size(); ++i) {
        const Layer& layer = ridges[i];
        // The next layer hides everything below its lowest point.
        int bottom = c.height();
        // bottom limits the rows fillBelow paints: down to the next ridge's largest y plus 3, down
        // to the waterline for a lake's last ridge, or otherwise to the canvas bottom.
        if (i + 1 < ridges.size())
            bottom = static_cast<int>(*std::max_element(ridges[i + 1].top.begin(), ridges[i + 1].top.end())) + 3;
        else if (foreground == 0)
            bottom = static_cast<int>(waterline) + 1;
        c.fillBelow(layer.top, [&](int x, int y, float d) {
            // Blends from lit to body as d grows to 0.35 H.
            Color col = mix(layer.lit, layer.body, clamp01(d / (0.35f * H)));
            // Only rows above snowY + 60 units are tested. The noise is sampled three times finer
            // in x than in y, which makes the snow line wobble by up to ±60 units, and the
            // smoothstep softens the line over 4 units.
            if (static_cast<float>(y) < layer.snowY + 60 * u) {
                const float n = valueNoise(static_cast<float>(x) * 0.03f / u, static_cast<float>(y) * 0.01f / u, snowSeed);
                const float line = layer.snowY + (n - 0.5f) * 120 * u;
                col = mix(col, mix(snowColor, layer.lit, clamp01(d / (0.5f * H))), smoothstep(line + 2 * u, line - 2 * u, static_cast<float>(y)));
            }
            return col;
        }, 1.0f, bottom);
    }

    // Lake: reflection at the waterline, then glints, then an optional dark shore.
    if (foreground == 0) {
        c.reflect(static_cast<int>(waterline), mix(sky.mid, sky.land, 0.5f), rng.range(0.15f, 0.35f), 3 * u,
                  static_cast<std::uint32_t>(rng.next()));
        // Glints on the water below the sun.
        const int glints = rng.between(20, 50);
        for (int i = 0; i < glints; ++i) {
            const float y = rng.range(waterline + 4 * u, H * 0.98f);
            // Glints widen with depth below the waterline. At u = 1 they stay within 20 pixels of
            // sunX at the waterline and within 90 pixels 200 rows lower.
            const float spread = (y - waterline) * 0.35f + 20 * u;
            const float x = sunX + rng.range(-spread, spread);
            const float len = rng.range(20, 80) * u;
            c.rect(x - len, y, x + len, y + rng.range(1.5f, 3.0f) * u, sky.sun, rng.range(0.15f, 0.4f));
        }
        // A dark near shore with a few trees.
        if (rng.chance(0.7f)) {
            // The shore profile sits in the bottom few percent of the canvas and is filled dark.
            // Each tree is rooted 10 units below the shore at its column, and the column index is
            // clamped to the canvas.
            const auto shore = ridgeLine(c, rng, H * rng.range(0.93f, 0.98f), H * 0.06f, 1.5f, false);
            const Color dark = mix(sky.land, grey(0), 0.5f);
            c.fillBelow(shore, [&](int, int, float) { return dark; });
            const int trees = rng.between(2, 9);
            for (int t = 0; t < trees; ++t) {
                const float x = rng.range(0, W);
                pine(c, x, shore[static_cast<std::size_t>(std::clamp(static_cast<int>(x), 0, c.width() - 1))] + 10 * u,
                     rng.range(120, 300) * u, dark);
            }
        }
    } else if (foreground == 1) {
        // Forest on the nearest ridge.
        const auto ground = ridgeLine(c, rng, H * rng.range(0.8f, 0.88f), H * 0.06f, 1.8f, false);
        const Color dark = mix(sky.land, grey(0), sky.night ? 0.3f : 0.45f);
        const Color mid = mix(dark, sky.haze, 0.25f);
        // Two rows of pines. A back row in the lighter mid colour stands 30..90 units above the
        // ground line; the ground is filled next; then a taller, sparser dark row is rooted below
        // the line. Starting just left of 0 and running to W + 40 units covers both edges.
        float x = rng.range(-20, 10) * u;
        while (x < W + 40 * u) {
            // Clamping the column keeps the index valid when x runs past either edge.
            const int xi = std::clamp(static_cast<int>(x), 0, c.width() - 1);
            pine(c, x, ground[static_cast<std::size_t>(xi)] - rng.range(30, 90) * u, rng.range(140, 280) * u, mid);
            x += rng.range(18, 46) * u;
        }
        c.fillBelow(ground, [&](int, int, float d) { return mix(dark, grey(0), clamp01(d / (0.3f * H)) * 0.5f); });
        x = rng.range(-20, 10) * u;
        while (x < W + 40 * u) {
            const int xi = std::clamp(static_cast<int>(x), 0, c.width() - 1);
            pine(c, x, ground[static_cast<std::size_t>(xi)] + rng.range(10, 60) * u, rng.range(200, 420) * u, dark);
            x += rng.range(40, 110) * u;
        }
    } else {
        // Meadows: two soft hills, with flowers in the nearest.
        const Color field = time == 1 || time == 2 ? jitter(rng.chance(0.5f) ? rgb(92, 146, 64) : rgb(176, 150, 70), rng, 0.05f)
                                                   : mix(green, sky.land, 0.5f);
        // Two smooth hills, each filled with a blend that darkens with d.
        const auto far = ridgeLine(c, rng, H * 0.82f, H * 0.08f, 1.2f, false);
        c.fillBelow(far, [&](int, int, float d) { return mix(mix(field, sky.haze, 0.25f), field, clamp01(d / (0.2f * H))); });
        const auto near = ridgeLine(c, rng, H * 0.94f, H * 0.08f, 1.0f, false);
        const Color nearCol = mix(field, grey(0), 0.25f);
        c.fillBelow(near, [&](int, int, float d) { return mix(field, nearCol, clamp01(d / (0.12f * H))); });
        // Flowers appear only at day or golden hour.
        const int flowers = time == 1 || time == 2 ? rng.between(60, 200) : 0;
        const Color petal = hsv(rng.unit(), 0.6f, 1.0f);
        for (int i = 0; i < flowers; ++i) {
            const float fx = rng.range(0, W);
            const float top = near[static_cast<std::size_t>(std::clamp(static_cast<int>(fx), 0, c.width() - 1))];
            // Flowers lie between 10 units below the near hill's edge and the bottom. Their radius
            // grows from about half size at the edge to full size at the bottom.
            const float fy = rng.range(top + 10 * u, H);
            c.circle(fx, fy, rng.range(2, 5) * u * (0.5f + (fy - top) / (H - top)), jitter(petal, rng, 0.1f), 0.9f);
        }
    }
}

}  // namespace wallgen
