/*
 * Colour and scene helpers shared by the art routines: per-channel jitter, hue rotation through
 * YIQ, saturation about luminance, two palette generators, a noise ridge profile and a star field.
 * Every random choice comes from the caller's Rng, so the number and order of draws here decide
 * what later calls on the same generator return. Colour results pass through clamp01, which keeps
 * channels in 0..1. pickPalette builds on rotateHue, and ridgeLine returns one y value per canvas
 * column for callers to fill below.
 */
#include "art_common.h"

#include <cmath>

namespace wallgen {

// Each channel gets its own offset in [-amount, amount] before clamping, so a grey input can come
// out slightly tinted; each call uses three draws.
Color jitter(Color c, Rng& rng, float amount) {
    return {clamp01(c.r + rng.range(-amount, amount)), clamp01(c.g + rng.range(-amount, amount)),
            clamp01(c.b + rng.range(-amount, amount))};
}

Color rotateHue(Color c, float turns) {
    // Rotation about the grey axis in YIQ space.
    const float y = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    const float i = 0.596f * c.r - 0.274f * c.g - 0.322f * c.b;
    const float q = 0.211f * c.r - 0.523f * c.g + 0.312f * c.b;
    // One turn is a full 2π rotation; negative turns rotate the other way.
    const float a = turns * 6.2831853f;
    const float cs = std::cos(a), sn = std::sin(a);
    const float i2 = i * cs - q * sn, q2 = i * sn + q * cs;
    return {clamp01(y + 0.956f * i2 + 0.621f * q2), clamp01(y - 0.272f * i2 - 0.647f * q2),
            clamp01(y - 1.106f * i2 + 1.703f * q2)};
}

// Scales each channel's distance from the luminance. Amount 1 returns the colour unchanged, 0
// gives a grey of that luminance, and values above 1 push channels apart until clamp01 stops them.
Color saturate(Color c, float amount) {
    const float l = luminance(c);
    return {clamp01(l + (c.r - l) * amount), clamp01(l + (c.g - l) * amount), clamp01(l + (c.b - l) * amount)};
}

// Indexes one five-colour row of RGB bytes and rotates all five by one shared hue shift of up to
// ±0.12 turns, so the colours keep their relation to each other. Half the time the order is
// reversed. The result always has exactly five colours; makePlanet reads indices 0 to 2.
std::vector<Color> pickPalette(Rng& rng) {
    static const int kPalettes[][5][3] = {
        {{38, 70, 83}, {42, 157, 143}, {233, 196, 106}, {244, 162, 97}, {231, 111, 81}},
        {{13, 27, 42}, {27, 38, 59}, {65, 90, 119}, {119, 141, 169}, {224, 225, 221}},
        {{255, 190, 11}, {251, 86, 7}, {255, 0, 110}, {131, 56, 236}, {58, 134, 255}},
        {{112, 214, 255}, {255, 112, 166}, {255, 151, 112}, {255, 214, 112}, {233, 255, 112}},
        {{61, 64, 91}, {129, 178, 154}, {242, 204, 143}, {224, 122, 95}, {244, 241, 222}},
        {{3, 4, 94}, {2, 62, 138}, {0, 119, 182}, {0, 180, 216}, {144, 224, 239}},
        {{16, 0, 43}, {60, 9, 108}, {123, 44, 191}, {199, 125, 255}, {224, 170, 255}},
        {{0, 48, 73}, {214, 40, 40}, {247, 127, 0}, {252, 191, 73}, {234, 226, 183}},
        {{32, 44, 57}, {40, 56, 69}, {184, 176, 141}, {242, 212, 146}, {242, 145, 89}},
        {{255, 173, 173}, {255, 214, 165}, {253, 255, 182}, {202, 255, 191}, {155, 246, 255}},
        {{88, 24, 69}, {144, 12, 63}, {199, 0, 57}, {255, 87, 51}, {255, 195, 0}},
        {{1, 22, 39}, {253, 255, 252}, {46, 196, 182}, {231, 29, 54}, {255, 159, 28}},
        {{53, 80, 112}, {109, 89, 122}, {181, 101, 118}, {229, 107, 111}, {234, 172, 139}},
        {{6, 214, 160}, {17, 138, 178}, {7, 59, 76}, {255, 209, 102}, {239, 71, 111}},
        {{34, 34, 59}, {74, 78, 105}, {154, 140, 152}, {201, 173, 167}, {242, 233, 228}},
        {{0, 18, 25}, {0, 95, 115}, {10, 147, 150}, {148, 210, 189}, {233, 216, 166}},
    };
    // The row count comes from the array size, so rows can be added or removed without any other
    // change.
    constexpr int kCount = static_cast<int>(sizeof(kPalettes) / sizeof(kPalettes[0]));
    const auto& p = kPalettes[rng.between(0, kCount - 1)];
    const float shift = rng.range(-0.12f, 0.12f);
    std::vector<Color> out;
    for (const auto& c : p) out.push_back(rotateHue(rgb(c[0], c[1], c[2]), shift));
    if (rng.chance(0.5f)) std::reverse(out.begin(), out.end());
    return out;
}

// Hues step from a random base by a spread chosen from five values, each with a ±0.02 wobble.
// Spread 1/3 with count 3 places hues about a third of a turn apart, 0.5 alternates between
// opposite hues, and -0.15 walks backwards. Count 0 returns an empty vector.
std::vector<Color> vividPalette(Rng& rng, int count) {
    const float base = rng.unit();
    const float spread = rng.pick(std::vector<float>{0.12f, 0.2f, 1.0f / 3.0f, 0.5f, -0.15f});
    std::vector<Color> out;
    for (int i = 0; i < count; ++i) {
        const float h = base + spread * static_cast<float>(i) + rng.range(-0.02f, 0.02f);
        Color c = hsv(h, rng.range(0.7f, 0.95f), rng.range(0.8f, 1.0f));
        // Pure greens and yellows read harsher than other hues at the same value.
        const float hh = h - std::floor(h);
        if (hh > 0.15f && hh < 0.45f) c = c * 0.85f;
        out.push_back(c);
    }
    return out;
}

// Each column gets base - amplitude × noise, so more noise means a smaller y and a higher ridge.
// frequency is the number of noise units across the full width. The random offset starts each line
// at a different place in the noise, so two calls with equal arguments give different lines.
std::vector<float> ridgeLine(const Canvas& c, Rng& rng, float base, float amplitude, float frequency,
                             bool sharp) {
    std::vector<float> top(static_cast<std::size_t>(c.width()));
    const auto seed = static_cast<std::uint32_t>(rng.next());
    const float offset = rng.range(0, 100);
    const float w = static_cast<float>(c.width());
    for (int x = 0; x < c.width(); ++x) {
        const float t = static_cast<float>(x) / w * frequency + offset;
        // sharp selects six-octave ridged noise; otherwise four octaves of fbm are used.
        const float n = sharp ? ridged1(t, seed, 6, 0.48f) : fbm1(t, seed, 4, 0.45f);
        top[static_cast<std::size_t>(x)] = base - amplitude * n;
    }
    return top;
}

// Draws count faint stars, then count/120 + 2 bright ones with a glow, so at least two bright
// stars appear even when count is 0. Example: count 700 gives 5 + 2 = 7 bright stars.
void starField(Canvas& c, Rng& rng, int count, float maxY, float brightness) {
    const float u = unitOf(c);
    const float w = static_cast<float>(c.width());
    for (int i = 0; i < count; ++i) {
        const float x = rng.range(0, w), y = rng.range(0, maxY);
        // Cubing a unit draw keeps most stars dim: half of them get b below 0.125 × brightness.
        const float b = std::pow(rng.unit(), 3.0f) * brightness;
        const float tint = rng.unit();
        // About 20% of stars take the bluish tint, about 10% the warm one, and the rest are white.
        const Color col = tint < 0.2f ? Color{0.75f, 0.85f, 1.0f} : (tint > 0.9f ? Color{1.0f, 0.9f, 0.75f} : grey(1));
        c.circle(x, y, rng.range(0.6f, 1.5f) * u, col, clamp01(0.25f + b));
    }
    const int bright = count / 120 + 2;
    for (int i = 0; i < bright; ++i) {
        const float x = rng.range(0, w), y = rng.range(0, maxY);
        const float r = rng.range(1.5f, 3.5f) * u;
        c.glow(x, y, r * 1.5f, Color{0.6f, 0.75f, 1.0f}, 0.5f * brightness);
        c.circle(x, y, r, grey(1), 0.95f);
    }
}

}  // namespace wallgen
