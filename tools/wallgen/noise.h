/*
 * Provides deterministic value noise from one shared lattice table built once from a fixed rng
 * seed. valueNoise hashes the integer corners through a doubled permutation table and blends their
 * values with smoothstep weights, so the result is continuous and lies in [0, 1]. The seed's bytes
 * shift the lattice, so different seeds read different parts of the same table. fbm and ridged1
 * add octaves at roughly doubling frequency with falling amplitude, giving each octave its own
 * seed, and divide by the total amplitude to stay in [0, 1].
 */
#pragma once
// Smooth value noise and fractal sums of it, in one and two dimensions.

#include <cmath>
#include <cstdint>

#include "rng.h"

namespace wallgen {

// Smoothstep: 0 at 0 and 1 at 1, with zero slope at both ends, so cell borders leave no visible
// creases.
inline float smooth01(float t) { return t * t * (3.0f - 2.0f * t); }

namespace detail {
// Lattice values: a shuffled table, indexed by hashed lattice coordinates (period 256).
struct Lattice {
    // perm is stored twice over, so sums of two indices in 0..255, up to 511, need no wrap.
    std::uint8_t perm[512];
    float value[256];
    Lattice() {
        // The fixed seed gives the same table in every run, so the noise depends only on its
        // arguments.
        Rng rng(0x1A771CEull);
        for (int i = 0; i < 256; ++i) {
            perm[i] = static_cast<std::uint8_t>(i);
            value[i] = static_cast<float>(i) / 255.0f;
        }
        // A Fisher-Yates shuffle of the identity gives a random permutation.
        for (int i = 255; i > 0; --i) {
            const int j = rng.between(0, i);
            std::uint8_t t = perm[i];
            perm[i] = perm[j];
            perm[j] = t;
        }
        for (int i = 0; i < 256; ++i) perm[256 + i] = perm[i];
    }
};
inline const Lattice& lattice() {
    // A function-local static is built once, and its initialisation is thread-safe in C++11 and
    // later.
    static const Lattice table;
    return table;
}
}  // namespace detail

// In [0, 1], smooth, period 1 lattice.
[[gnu::always_inline]] inline float valueNoise(float x, float y, std::uint32_t seed) {
    const detail::Lattice& l = detail::lattice();
    const float fx = std::floor(x), fy = std::floor(y);
    // The low two seed bytes shift the lattice in x and y; the third byte offsets the row lookup.
    const int ix = (static_cast<int>(fx) + static_cast<int>(seed & 0xFFu)) & 255;
    const int iy = (static_cast<int>(fy) + static_cast<int>((seed >> 8) & 0xFFu)) & 255;
    const int s = static_cast<int>((seed >> 16) & 0xFFu);
    const float tx = smooth01(x - fx), ty = smooth01(y - fy);
    const int r0 = l.perm[iy + s], r1 = l.perm[((iy + 1) & 255) + s];
    const float a = l.value[l.perm[ix + r0]], b = l.value[l.perm[ix + 1 + r0]];
    const float c = l.value[l.perm[ix + r1]], d = l.value[l.perm[ix + 1 + r1]];
    const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

inline float valueNoise1(float x, std::uint32_t seed) { return valueNoise(x, 0.5f, seed); }

// Fractal sum normalised to [0, 1].
inline float fbm(float x, float y, std::uint32_t seed, int octaves, float gain = 0.5f) {
    float sum = 0, amp = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        // Each octave gets a different seed, so octaves do not repeat one another.
        sum += amp * valueNoise(x, y, seed + static_cast<std::uint32_t>(i) * 0x9E3779B1u);
        norm += amp;
        amp *= gain;
        // The frequency ratio of 2.03 and the offsets keep the octaves' lattice lines from lining
        // up.
        x = x * 2.03f + 17.1f;
        y = y * 2.03f - 9.7f;
    }
    return sum / norm;
}

inline float fbm1(float x, std::uint32_t seed, int octaves, float gain = 0.5f) {
    return fbm(x, 0.37f, seed, octaves, gain);
}

// Sharp-crested variant (ridges at the noise's mid level), in [0, 1].
inline float ridged1(float x, std::uint32_t seed, int octaves, float gain = 0.5f) {
    float sum = 0, amp = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        // 1 - |2n - 1| peaks at 1 where the noise crosses 0.5, and squaring it narrows the crests.
        const float n = 1.0f - std::fabs(valueNoise1(x, seed + static_cast<std::uint32_t>(i) * 0x85EBCA6Bu) * 2.0f - 1.0f);
        sum += amp * n * n;
        norm += amp;
        amp *= gain;
        x = x * 2.1f + 3.3f;
    }
    return sum / norm;
}

}  // namespace wallgen
