#pragma once
// Drawing the bundle: many wallpapers in parallel into one folder.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace wallgen {

struct BundleOptions {
    std::filesystem::path out;
    int first = 1;
    int last = 1217;
    int width = 1080;
    int height = 2340;
    int quality = 80;
    unsigned threads = 0;  // 0: every CPU this process may run on
};

struct BundleReport {
    int written = 0;
    std::uint64_t bytes = 0;
};

// The JPEG bytes of wallpaper `id` at the given size.
std::vector<std::uint8_t> renderWallpaperJpeg(int id, int width, int height, int quality);

// Writes Wallpaper<first>.jpg ... Wallpaper<last>.jpg into `out` (created when missing). Each file
// is written under a temporary name and renamed, so a folder never holds a partial image.
// Throws std::runtime_error when a file cannot be written.
BundleReport generateBundle(const BundleOptions& options);

// CPUs this process may run on (its affinity mask), at least 1.
unsigned usableCpus();

}  // namespace wallgen
