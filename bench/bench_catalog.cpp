// Catalogue costs: generation, the derived lists, and a favourite toggle that writes the
// preference file.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "catalog/wallpaper_view_model.h"
#include "platform/preferences_file.h"
#include "platform/random.h"

namespace {

using namespace orvane;

// One clock shared by every view model in this file; it is defined at namespace scope, so it
// outlives each model that holds it.
const platform::SystemClock gClock;

// Builds the shared model on the first call and returns that same instance afterwards, so the list
// benchmarks never pay for construction. Static locals are initialised in declaration order, so
// the store and the random source exist before the model that is given them.
catalog::WallpaperViewModel& model() {
    static platform::MemoryPreferences store;
    static platform::SystemRandom random;
    static catalog::WallpaperViewModel instance(store, gClock, random);
    return instance;
}

// Uses a model of its own, so regenerating here leaves the catalogue read by the other benchmarks
// unchanged.
void BM_GenerateCatalogue(benchmark::State& state) {
    platform::MemoryPreferences store;
    platform::SystemRandom random;
    catalog::WallpaperViewModel vm(store, gClock, random);
    for (auto _ : state) {
        vm.generateWallpapers();
        benchmark::DoNotOptimize(vm.wallpapers().data());
    }
    // Counts one item per generated wallpaper, so the report reads as wallpapers per second: 1,000
    // iterations count 1,000 × totalWallpapers items.
    state.SetItemsProcessed(state.iterations() * catalog::WallpaperViewModel::totalWallpapers);
}
BENCHMARK(BM_GenerateCatalogue);

void BM_LatestWallpapers(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(model().latestWallpapers());
}
BENCHMARK(BM_LatestWallpapers);

void BM_TopRatedWallpapers(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(model().topRatedWallpapers());
}
BENCHMARK(BM_TopRatedWallpapers);

void BM_TopDownloadedWallpapers(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(model().topDownloadedWallpapers());
}
BENCHMARK(BM_TopDownloadedWallpapers);

void BM_TopSharedWallpapers(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(model().topSharedWallpapers());
}
BENCHMARK(BM_TopSharedWallpapers);

// The yardstick for the top lists: a plain stable sort of 1,217 keys.
void BM_StableSortOf1217Keys(benchmark::State& state) {
    // The ratings are read once from the shared model, outside the timed loop.
    std::vector<double> keys;
    for (const auto& w : model().wallpapers()) keys.push_back(w.rating);
    std::vector<double> work;
    for (auto _ : state) {
        // Each iteration restores the unsorted keys, so every sort starts from the same order;
        // this copy is timed along with the sort.
        work = keys;
        // std::greater<> sorts in descending order, and the stable sort keeps equal ratings in
        // catalogue order.
        std::stable_sort(work.begin(), work.end(), std::greater<>());
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_StableSortOf1217Keys);

void BM_WallpapersForCategory(benchmark::State& state) {
    // state.range(0) indexes allCases(), so the arguments 0 and 7 need at least eight categories.
    const auto category = catalog::WallpaperCategory::allCases()[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state) benchmark::DoNotOptimize(model().wallpapersFor(category));
}
BENCHMARK(BM_WallpapersForCategory)->Arg(0)->Arg(7);

void BM_ToggleFavoriteWithFileStore(benchmark::State& state) {
    namespace fs = std::filesystem;
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable buffer that ends in
    // those six characters; std::string::data() is writable.
    std::string folder = (fs::temp_directory_path() / "orvane-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    {
        // The inner scope destroys the model and the store before remove_all deletes the folder.
        platform::JsonFilePreferences store(fs::path(folder) / "orvane" / "preferences.json");
        platform::SystemRandom random;
        catalog::WallpaperViewModel vm(store, gClock, random);
        // A realistic file: a few dozen favourites and the other app keys.
        for (std::size_t i = 0; i < 40; ++i) vm.toggleFavorite(vm.wallpapers()[i * 30]);
        store.setObject("appTheme", platform::PrefValue("Dark"));
        store.setInteger("adSaveCount", 1);
        // The preloaded favourites are indices 0, 30, …, 1170 (i × 30 for i below 40), and 41 is
        // not among them. So the first timed toggle adds it, and later toggles alternate between
        // removing and adding it.
        const catalog::Wallpaper target = vm.wallpapers()[41];
        for (auto _ : state) vm.toggleFavorite(target);
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_ToggleFavoriteWithFileStore)->Unit(benchmark::kMicrosecond);

// The same toggle with no file behind the store, which isolates what the file store adds.
void BM_ToggleFavoriteInMemory(benchmark::State& state) {
    platform::MemoryPreferences store;
    platform::SystemRandom random;
    catalog::WallpaperViewModel vm(store, gClock, random);
    const catalog::Wallpaper target = vm.wallpapers()[41];
    for (auto _ : state) vm.toggleFavorite(target);
}
BENCHMARK(BM_ToggleFavoriteInMemory);

}  // namespace

BENCHMARK_MAIN();
