// Image costs: a card thumbnail decoded at reduced size against a full decode then scaling,
// the bundle images' cache at work, and drawing one wallpaper of each art.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QString>

#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/image_bundle.h"
#include "platform/qt/bundle_images.h"
#include "platform/qt/jpeg_image.h"
#include "wallgen/art.h"
#include "wallgen/bundle.h"

namespace {

using namespace orvane;
namespace fs = std::filesystem;

// A phone carousel card, 160x280 points at 2x, filled: the picture is decoded to cover it.
const QSize kCardPixels(320, 560);
const QSize kCardTarget(320, 694);

// A folder with a few full-size wallpapers, drawn once.
const fs::path& folder() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("orvane-bench-images-" + std::to_string(::getpid()));
        wallgen::BundleOptions options;
        options.out = d;
        for (int id : {1, 200, 500, 700, 1100}) {
            options.first = options.last = id;
            wallgen::generateBundle(options);
        }
        // Not a picture: 64 KB of noise under a wallpaper's name.
        std::string noise(64 << 10, '\0');
        std::uint32_t x = 12345;
        for (auto& b : noise) b = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
        std::ofstream(d / "Wallpaper9.jpg", std::ios::binary) << noise;
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(fs::temp_directory_path() / ("orvane-bench-images-" + std::to_string(::getpid())), ec);
        });
        return d;
    }();
    return dir;
}

fs::path fileOf(int id) { return folder() / wallgen::fileNameFor(id); }

void BM_CardThumbnail_ReducedDecode(benchmark::State& state) {
    const fs::path file = fileOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QImage image = platform::qt::decodeJpegScaled(file, kCardTarget);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_CardThumbnail_ReducedDecode)->Arg(1)->Arg(200)->Arg(500)->Arg(700)->Arg(1100)->Unit(benchmark::kMillisecond);

void BM_CardThumbnail_FullDecodeThenScale(benchmark::State& state) {
    const fs::path file = fileOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QImage image = platform::qt::decodeJpeg(file, 1).scaled(kCardTarget, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_CardThumbnail_FullDecodeThenScale)->Arg(1)->Arg(200)->Arg(500)->Arg(700)->Arg(1100)->Unit(benchmark::kMillisecond);

// Qt's own reader, for reference.
void BM_CardThumbnail_QtReaderThenScale(benchmark::State& state) {
    const QString file = QString::fromStdString(fileOf(static_cast<int>(state.range(0))).string());
    for (auto _ : state) {
        QImage image = QImage(file).scaled(kCardTarget, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_CardThumbnail_QtReaderThenScale)->Arg(1)->Unit(benchmark::kMillisecond);

// A card drawn again and again once its thumbnail is cached: what every repaint costs.
void BM_CardThumbnail_CacheHit(benchmark::State& state) {
    const platform::ImageBundle bundle(folder());
    platform::qt::BundleImages images(bundle, {.cacheBytes = 96u << 20, .threads = 1, .decodeInBackground = false});
    images.image("Wallpaper1", kCardPixels, ui::ContentMode::fill);
    for (auto _ : state) {
        QImage image = images.image("Wallpaper1", kCardPixels, ui::ContentMode::fill);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_CardThumbnail_CacheHit);

// The bundle lookup, which checks the file's JPEG header on every call (a wallpaper, and
// noise under a wallpaper's name), against a stat alone for reference. The files are in
// the page cache after the first round.
void BM_ImageNamed(benchmark::State& state) {
    const platform::ImageBundle bundle(folder());
    const std::string name = "Wallpaper" + std::to_string(state.range(0));
    for (auto _ : state) {
        auto image = bundle.imageNamed(name);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_ImageNamed)->Arg(1)->Arg(9);

void BM_ImageNamed_StatOnlyReference(benchmark::State& state) {
    const fs::path file = fileOf(1);
    for (auto _ : state) {
        std::error_code ec;
        bool regular = fs::is_regular_file(file, ec);
        benchmark::DoNotOptimize(regular);
    }
}
BENCHMARK(BM_ImageNamed_StatOnlyReference);

// Drawing and encoding one full-size wallpaper, one id per art (Nature ... Colorful).
void BM_GenerateWallpaper(benchmark::State& state) {
    const int id = 1 + 152 * static_cast<int>(state.range(0)) + 17;
    state.SetLabel(wallgen::artName(wallgen::artFor(id)));
    for (auto _ : state) {
        auto jpeg = wallgen::renderWallpaperJpeg(id, wallgen::kWidth, wallgen::kHeight, 80);
        benchmark::DoNotOptimize(jpeg.data());
    }
}
BENCHMARK(BM_GenerateWallpaper)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
