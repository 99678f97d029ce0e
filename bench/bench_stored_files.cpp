// The preference file: reading a typical one at start, reading it and writing one change, and
// the size written for the deepest value it may hold.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/preferences_file.h"
#include "temp_folder.h"

namespace {

using namespace orvane;
namespace fs = std::filesystem;

// What the app keeps after a while of use: forty favourites, the theme, the counters.
void writeTypicalFile(const fs::path& file) {
    platform::JsonFilePreferences store(file);
    platform::PrefValue::Array favorites;
    for (int i = 0; i < 40; ++i) favorites.emplace_back(std::int64_t{1 + i * 30});
    store.setObject("favorites", platform::PrefValue(std::move(favorites)));
    store.setObject("appTheme", platform::PrefValue("Dark"));
    for (const char* key : {"adCarouselScrollCount", "adFavoriteCount", "adSaveCount", "adShareCount", "adViewCount",
                            "appOpenCount"}) {
        store.setInteger(key, 7);
    }
    store.setBool("hasReviewedApp", true);
    store.setObject("lastReviewRequestDate", platform::PrefValue(platform::Date{std::chrono::seconds(1714550400)}));
}

void BM_PreferencesLoadTypical(benchmark::State& state) {
    const fs::path dir = makeTempDir();
    const fs::path file = dir / "preferences.json";
    writeTypicalFile(file);
    for (auto _ : state) {
        platform::JsonFilePreferences store(file);
        benchmark::DoNotOptimize(store.objectForKey("favorites"));
    }
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(file));
    fs::remove_all(dir);
}
BENCHMARK(BM_PreferencesLoadTypical)->Unit(benchmark::kMicrosecond);

// Includes the fsync of the file and its folder, as every change does.
void BM_PreferencesLoadAndWriteTypical(benchmark::State& state) {
    const fs::path dir = makeTempDir();
    const fs::path file = dir / "preferences.json";
    writeTypicalFile(file);
    std::int64_t n = 0;
    for (auto _ : state) {
        platform::JsonFilePreferences store(file);
        store.setInteger("adViewCount", ++n);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_PreferencesLoadAndWriteTypical)->Unit(benchmark::kMicrosecond);

// The size written for a list nested `depth` levels (the file's object adds one).
void BM_PreferencesWriteNested(benchmark::State& state) {
    const fs::path dir = makeTempDir();
    const fs::path file = dir / "preferences.json";
    platform::PrefValue value = platform::PrefValue::Array{};
    for (int level = 1; level < state.range(0); ++level) value = platform::PrefValue::Array{value};
    platform::JsonFilePreferences store(file, [](std::string_view) {});
    for (auto _ : state) {
        store.removeObject("deep");
        store.setObject("deep", value);
    }
    state.counters["file_bytes"] = fs::exists(file) ? static_cast<double>(fs::file_size(file)) : 0.0;
    fs::remove_all(dir);
}
BENCHMARK(BM_PreferencesWriteNested)->Arg(3)->Arg(63)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
