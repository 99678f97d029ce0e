#pragma once
// A small floating-point RGB canvas with anti-aliased shapes, gradients and soft light.
// Colours are display values in [0, 1]; blending is plain "over" in that space.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace wallgen {

struct Color {
    float r = 0, g = 0, b = 0;
    friend Color operator+(Color a, Color c) { return {a.r + c.r, a.g + c.g, a.b + c.b}; }
    friend Color operator-(Color a, Color c) { return {a.r - c.r, a.g - c.g, a.b - c.b}; }
    friend Color operator*(Color a, float k) { return {a.r * k, a.g * k, a.b * k}; }
    friend Color operator*(Color a, Color c) { return {a.r * c.r, a.g * c.g, a.b * c.b}; }
};

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float smoothstep(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
inline Color mix(Color a, Color b, float t) { return a + (b - a) * t; }
inline Color rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }
inline Color grey(float v) { return {v, v, v}; }
// Hue in turns (any real), saturation and value in [0, 1].
Color hsv(float h, float s, float v);
float luminance(Color c);

// Piecewise-linear colour ramp over [0, 1], sampled through a table.
class Gradient {
public:
    struct Stop {
        float at;
        Color color;
    };
    Gradient() = default;
    Gradient(std::initializer_list<Stop> stops);
    explicit Gradient(std::vector<Stop> stops);
    // Evenly spaced colours.
    static Gradient even(const std::vector<Color>& colors);
    Color operator()(float t) const {
        const int i = static_cast<int>(clamp01(t) * (kSize - 1) + 0.5f);
        return lut_[static_cast<std::size_t>(i)];
    }
    Color exact(float t) const;

private:
    static constexpr int kSize = 1024;
    void build();
    std::vector<Stop> stops_;
    std::vector<Color> lut_;
};

class Canvas {
public:
    Canvas(int width, int height);
    // New size, all black.
    void reset(int width, int height);

    int width() const { return w_; }
    int height() const { return h_; }
    Color* row(int y) { return &px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_)]; }
    const Color* row(int y) const { return &px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_)]; }
    Color& at(int x, int y) { return row(y)[x]; }
    Color at(int x, int y) const { return row(y)[x]; }

    void blend(int x, int y, Color c, float a) {
        if (a <= 0 || x < 0 || y < 0 || x >= w_ || y >= h_) return;
        Color& p = at(x, y);
        p = p + (c - p) * std::min(a, 1.0f);
    }
    void add(int x, int y, Color c, float a) {
        if (a <= 0 || x < 0 || y < 0 || x >= w_ || y >= h_) return;
        Color& p = at(x, y);
        p = p + c * a;
    }

    void fill(Color c);
    // Rows from y0 (t = 0) to y1 (t = 1), clamped beyond.
    void verticalGradient(const Gradient& g, float y0, float y1);
    // Along the line (x0, y0) -> (x1, y1).
    void linearGradient(const Gradient& g, float x0, float y0, float x1, float y1);
    void radialGradient(const Gradient& g, float cx, float cy, float radius);

    // Filled disc; `feather` is the width of the soft edge in pixels (1 = crisp anti-aliasing).
    void circle(float cx, float cy, float r, Color c, float alpha = 1, float feather = 1);
    // Disc outline of width `thickness`, optionally only between two angles (radians, y down).
    void ring(float cx, float cy, float r, float thickness, Color c, float alpha = 1, float a0 = 0,
              float a1 = 6.2831853f);
    void ellipse(float cx, float cy, float rx, float ry, float angle, Color c, float alpha = 1, float feather = 1);
    void rect(float x0, float y0, float x1, float y1, Color c, float alpha = 1);
    void roundedRect(float x0, float y0, float x1, float y1, float radius, Color c, float alpha = 1,
                     float feather = 1);
    // Convex polygon, points in either winding.
    void convex(const std::vector<float>& xy, Color c, float alpha = 1);
    // Thick segment with round caps.
    void line(float x0, float y0, float x1, float y1, float width, Color c, float alpha = 1);
    // Additive light with a soft falloff, reaching about 4 * radius.
    void glow(float cx, float cy, float radius, Color c, float strength);

    // Fills below a curve down to row `bottom`: `top[x]` is the curve's row at column x (one entry
    // per column). `shade(x, y, depth)` gives the colour, depth being the distance below the curve.
    template <class Shade>
    void fillBelow(const std::vector<float>& top, Shade shade, float alpha = 1, int bottom = 1 << 30) {
        bottom = std::min(bottom, h_);
        // Edge steepness per column, so the anti-aliased edge keeps one pixel's width.
        std::vector<float> inv(static_cast<std::size_t>(w_));
        float highest = static_cast<float>(h_);
        for (int x = 0; x < w_; ++x) {
            const auto i = static_cast<std::size_t>(x);
            const float t = top[i];
            const float slope = std::max(std::fabs(t - top[x > 0 ? i - 1 : i]), std::fabs(top[x + 1 < w_ ? i + 1 : i] - t));
            inv[i] = 1.0f / std::sqrt(1.0f + slope * slope);
            highest = std::min(highest, t - slope - 2.0f);
        }
        for (int y = std::max(0, static_cast<int>(std::floor(highest))); y < bottom; ++y) {
            Color* p = row(y);
            const float cy = static_cast<float>(y) + 0.5f;
            for (int x = 0; x < w_; ++x) {
                const auto i = static_cast<std::size_t>(x);
                const float depth = cy - top[i];
                const float cov = clamp01(depth * inv[i] + 0.5f) * alpha;
                if (cov <= 0) continue;
                const Color c = shade(x, y, depth);
                p[x] = cov >= 1 ? c : p[x] + (c - p[x]) * cov;
            }
        }
    }

    // Applies `f(x, y, Color&)` to every pixel.
    template <class F>
    void shade(F f) {
        for (int y = 0; y < h_; ++y) {
            Color* p = row(y);
            for (int x = 0; x < w_; ++x) f(x, y, p[x]);
        }
    }

    // Replaces (or adds to) this canvas with `small` stretched over it, bilinearly.
    void upscaleFrom(const Canvas& small, bool additive = false);
    // Mirrors the rows above `waterline` below it, with ripples, tinted towards `tint`.
    void reflect(int waterline, Color tint, float tintAmount, float ripple, std::uint32_t seed);
    // Greys only: every pixel becomes its luminance, with a contrast curve around mid-grey.
    void toGrey(float contrast);
    // 8-bit RGB with a little dithering noise (`grain` in 8-bit steps).
    void toRgb8(std::vector<std::uint8_t>& out, std::uint32_t seed, float grain) const;

private:
    int w_, h_;
    std::vector<Color> px_;
};

}  // namespace wallgen
