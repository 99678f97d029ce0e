#pragma once
// The 1,217 wallpapers: which art each id gets, and drawing one of them.

#include <cstdint>
#include <string>

#include "raster.h"
#include "rng.h"

namespace wallgen {

constexpr int kWallpaperCount = 1217;
constexpr int kWidth = 1080;   // portrait phone, 19.5:9
constexpr int kHeight = 2340;

enum class Art { nature, abstract, space, city, textures, minimal, mono, colorful };

// Blocks of 152 ids per art, in the order above; the last block takes the remaining 153.
Art artFor(int id);
const char* artName(Art art);

// The seed of wallpaper `id`: the whole picture follows from it.
std::uint64_t seedFor(int id);

// Draws wallpaper `id` (1 to kWallpaperCount) into `canvas`; the art scales with the canvas.
void drawWallpaper(int id, Canvas& canvas);

// One picture of the given art from `rng`.
void drawNature(Rng& rng, Canvas& c);
void drawAbstract(Rng& rng, Canvas& c);
void drawSpace(Rng& rng, Canvas& c);
void drawCity(Rng& rng, Canvas& c);
void drawTextures(Rng& rng, Canvas& c);
void drawMinimal(Rng& rng, Canvas& c);
void drawMono(Rng& rng, Canvas& c);
void drawColorful(Rng& rng, Canvas& c);

// "Wallpaper<id>.jpg".
std::string fileNameFor(int id);

}  // namespace wallgen
