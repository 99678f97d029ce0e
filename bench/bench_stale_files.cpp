// The start-up sweep of stale temporaries over a Pictures folder holding many saved wallpapers
// (state.range(0) files) and ten stale temporaries of a writer that has ended, on the main
// thread before the first frame.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/stale_files.h"

namespace {

using namespace orvane;
namespace fs = std::filesystem;

void BM_SweepPicturesFolder(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "orvane-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path folder = pattern;
    for (long i = 0; i < state.range(0); ++i)
        std::ofstream(folder / ("Wallpaper" + std::to_string(i) + ".jpg")) << "jpeg";
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);

    std::size_t removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int n = 0; n < 10; ++n)
            std::ofstream(folder / (".orvane-" + std::to_string(dead) + "-" + std::to_string(n) + ".part")) << "half";
        state.ResumeTiming();
        removed += platform::removeStaleTemporaries({folder, {}}).removed;
    }
    if (removed != 10 * static_cast<std::size_t>(state.iterations())) state.SkipWithError("not all removed");
    fs::remove_all(folder);
}
BENCHMARK(BM_SweepPicturesFolder)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
