// wallgen: draws the wallpaper bundle.
//   wallgen --out DIR [--ids FIRST-LAST] [--size WxH] [--quality Q] [--jobs N]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "art.h"
#include "bundle.h"

namespace {

// Exit code 2 marks a command-line error, apart from the 1 that main returns when generation
// fails.
[[noreturn]] void usage() {
    std::fputs("usage: wallgen --out DIR [--ids FIRST-LAST] [--size WxH] [--quality Q] [--jobs N]\n", stderr);
    std::exit(2);
}

// Rejects anything stoi cannot fully read: "12x" stops after two characters and ends in usage, and
// out-of-range input throws and does the same.
int number(const std::string& text) {
    std::size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        usage();
    }
    if (used != text.size()) usage();
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    wallgen::BundleOptions options;
    // By default the whole set 1..kWallpaperCount is drawn.
    options.last = wallgen::kWallpaperCount;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every flag takes a value, so a flag in last place with no value is a usage error.
        if (i + 1 >= argc) usage();
        const std::string value = argv[++i];
        if (arg == "--out") {
            options.out = value;
        } else if (arg == "--ids") {
            // "7" selects the single id 7, and "5-9" selects 5 through 9.
            const auto dash = value.find('-');
            options.first = number(value.substr(0, dash));
            options.last = dash == std::string::npos ? options.first : number(value.substr(dash + 1));
        } else if (arg == "--size") {
            const auto x = value.find('x');
            if (x == std::string::npos) usage();
            options.width = number(value.substr(0, x));
            options.height = number(value.substr(x + 1));
        } else if (arg == "--quality") {
            options.quality = number(value);
        } else if (arg == "--jobs") {
            options.threads = static_cast<unsigned>(number(value));
        } else {
            usage();
        }
    }
    // Ids must lie in 1..kWallpaperCount with first <= last, sides must be at least 16 pixels, and
    // quality must be in 1..100.
    if (options.out.empty() || options.first < 1 || options.last > wallgen::kWallpaperCount ||
        options.first > options.last || options.width < 16 || options.height < 16 || options.quality < 1 ||
        options.quality > 100)
        usage();

    const auto start = std::chrono::steady_clock::now();
    try {
        const auto report = wallgen::generateBundle(options);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("wallgen: %d wallpapers, %.1f MB, %.1f s on %u threads\n", report.written,
                    static_cast<double>(report.bytes) / 1e6, seconds,
                    options.threads > 0 ? options.threads : wallgen::usableCpus());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wallgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
