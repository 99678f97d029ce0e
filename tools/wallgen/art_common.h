#pragma once
// Helpers shared by the art of several categories.

#include <vector>

#include "noise.h"
#include "raster.h"
#include "rng.h"

namespace wallgen {

// Lengths are designed for a 1080-pixel-wide canvas and scaled by this.
inline float unitOf(const Canvas& c) { return static_cast<float>(c.width()) / 1080.0f; }

// Small random shift of a colour's channels.
Color jitter(Color c, Rng& rng, float amount);
// Rotates the hue of a colour (turns), keeping its luma roughly.
Color rotateHue(Color c, float turns);
Color saturate(Color c, float amount);

// A curated five-colour palette, hue-rotated a little at random.
std::vector<Color> pickPalette(Rng& rng);
// Saturated hues around the wheel, evenly or in a random harmony.
std::vector<Color> vividPalette(Rng& rng, int count);

// A ridge line across the canvas: one row per column.
std::vector<float> ridgeLine(const Canvas& c, Rng& rng, float base, float amplitude, float frequency,
                             bool sharp);
// Stars: many faint points and a few bright ones with glow.
void starField(Canvas& c, Rng& rng, int count, float maxY, float brightness);
// Renders a soft layer at 1/divisor of the resolution (on black) and stretches it over the canvas.
template <class Draw>
void softLayer(Canvas& c, int divisor, bool additive, Draw draw) {
    // One scratch canvas per thread, kept between pictures.
    static thread_local Canvas small(2, 2);
    small.reset(std::max(2, c.width() / divisor), std::max(2, c.height() / divisor));
    draw(small);
    c.upscaleFrom(small, additive);
}

}  // namespace wallgen
