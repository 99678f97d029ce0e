// The wallpaper lists as the app shows them, headless on a tablet at 2×, with the real bundle
// (decoded in the background as in the app), the local ad network and the real screens:
// - every frame of a scroll through the "Colorful" list from top to bottom (update, layout and
//   paint on the main thread): mean, 95th percentile and slowest frame;
// - resident memory after opening and scrolling through all eight categories in turn.
// Needs the wallpaper bundle beside the binary (or ORVANE_BUNDLE_DIR).

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "catalog/wallpaper_category.h"
#include "catalog/wallpaper_view_model.h"
#include "platform/ads.h"
#include "platform/dispatch.h"
#include "platform/image_bundle.h"
#include "platform/preferences.h"
#include "platform/qt/bundle_images.h"
#include "platform/services_registry.h"
#include "platform/window_scene.h"
#include "screens/categories_view.h"
#include "services/ad_manager.h"
#include "ui/qt/host.h"
#include "ui/ui.h"

namespace {

using namespace orvane;
using Clock = std::chrono::steady_clock;

constexpr double kStep = 30;  // points per frame: a brisk scroll at 120 Hz

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

class App {
public:
    App()
        : ads(platform::LocalAdNetwork::Config{true, std::chrono::milliseconds(0)}),
          scenes(platform::WindowScene{1, platform::RootViewController{1}}),
          bundle(platform::ImageBundle::defaultDirectory()),
          images(bundle) {
        platform::setMainQueue(&queue);
        platform::setStandardPreferences(&preferences);
        platform::setAdSdk(&ads);
        platform::setWindowSceneProvider(&scenes);
        viewModel = std::make_shared<catalog::WallpaperViewModel>(preferences);
        adManager = std::make_shared<services::AdManager>(services::AdManager::Environment{ads, preferences, scenes});
        auto vm = viewModel;
        auto am = adManager;
        host = std::make_unique<ui::qt::Host>(
            [vm, am] { return ui::component<screens::CategoriesView>().environmentObject(vm).environmentObject(am); },
            ui::qt::Host::Options{.device = ui::qt::DeviceClass::tablet,
                                  .imageSource = &images,
                                  .imageProvider = &images,
                                  .scale = 2});
        host->setClock([this] { return now; });
        frame();
    }

    struct FrameTime {
        double update = 0, paint = 0;
        double total() const { return update + paint; }
    };

    // One frame as the host runs it: due main-queue work and update, then paint.
    FrameTime frame() {
        const auto start = Clock::now();
        now += 1.0 / 120;
        queue.runPending();
        host->runFrame();
        const auto updated = Clock::now();
        host->frame();
        const auto painted = Clock::now();
        return {std::chrono::duration<double, std::milli>(updated - start).count(),
                std::chrono::duration<double, std::milli>(painted - updated).count()};
    }

    bool tap(const std::string& text, bool last = false) {
        auto all = host->runtime().findAll(*ui::Query::parse("text:\"" + text + "\""));
        if (all.empty()) return false;
        host->runtime().tapAt((last ? all.back() : all.front()).frame.center());
        for (int i = 0; i < 60; ++i) frame();  // the push or pop animation
        return true;
    }

    // Scrolls the shown list to its end; the duration of every frame on the way.
    std::vector<FrameTime> scrollToEnd() {
        std::vector<FrameTime> frames;
        int still = 0;
        while (still < 10 && frames.size() < 20000) {
            const auto before = firstImageY();
            host->runtime().wheel({410, 600}, 0, kStep);
            frames.push_back(frame());
            still = firstImageY() == before ? still + 1 : 0;
        }
        return frames;
    }

    // The position of the first card on screen: it stops changing at the end of the list.
    std::string firstImageY() {
        std::string key;
        auto visit = [&key](auto& self, const ui::AccessibilityNode& node) -> void {
            if (!key.empty()) return;
            if (!node.image.empty()) key = node.image + "@" + std::to_string(node.frame.minY());
            for (const auto& child : node.children) self(self, child);
        };
        visit(visit, host->runtime().accessibilityTree());
        return key;
    }

    platform::ManualMainQueue queue;
    platform::MemoryPreferences preferences;
    platform::LocalAdNetwork ads;
    platform::SettableWindowSceneProvider scenes;
    platform::ImageBundle bundle;
    platform::qt::BundleImages images;
    std::shared_ptr<catalog::WallpaperViewModel> viewModel;
    std::shared_ptr<services::AdManager> adManager;
    std::unique_ptr<ui::qt::Host> host;
    double now = 0;
};

App& app() {
    static App* instance = new App();  // kept: Qt's font cache does not survive static destruction
    return *instance;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

void BM_ScrollColorfulTablet(benchmark::State& state) {
    App& a = app();
    std::vector<double> all, updates, paints;
    for (auto _ : state) {
        if (!a.tap("Colorful")) {
            state.SkipWithError("no Colorful card (is the bundle beside the binary?)");
            return;
        }
        for (const auto& f : a.scrollToEnd()) {
            all.push_back(f.total());
            updates.push_back(f.update);
            paints.push_back(f.paint);
        }
        a.tap("Categories");  // back to the grid: the next visit starts fresh
    }
    double sum = 0;
    for (double f : all) sum += f;
    state.counters["frames"] = static_cast<double>(all.size());
    state.counters["mean_ms"] = all.empty() ? 0 : sum / static_cast<double>(all.size());
    state.counters["p95_ms"] = percentile(all, 0.95);
    state.counters["max_ms"] = all.empty() ? 0 : *std::max_element(all.begin(), all.end());
    state.counters["update_p95_ms"] = percentile(updates, 0.95);
    state.counters["paint_p95_ms"] = percentile(paints, 0.95);
}
BENCHMARK(BM_ScrollColorfulTablet)->Unit(benchmark::kMillisecond)->Iterations(3);

// One frame of the list standing still (all its pictures decoded): the painting floor.
void BM_StillColorfulFrameTablet(benchmark::State& state) {
    App& a = app();
    if (!a.tap("Colorful")) {
        state.SkipWithError("no Colorful card (is the bundle beside the binary?)");
        return;
    }
    a.host->runtime().wheel({410, 600}, 0, 3000);
    a.frame();
    a.images.waitIdle();
    a.frame();
    std::vector<double> updates, paints;
    for (auto _ : state) {
        const auto f = a.frame();
        updates.push_back(f.update);
        paints.push_back(f.paint);
    }
    state.counters["update_p95_ms"] = percentile(updates, 0.95);
    state.counters["paint_p95_ms"] = percentile(paints, 0.95);
    a.tap("Categories");
}
BENCHMARK(BM_StillColorfulFrameTablet)->Unit(benchmark::kMillisecond);

void BM_AllCategoriesResidentMemory(benchmark::State& state) {
    App& a = app();
    for (auto _ : state) {
        for (auto category : catalog::WallpaperCategory::allCases()) {
            const std::string title(category.rawValue());
            if (!a.tap(title)) {
                // Below the fold of the grid: scroll it into view first.
                a.host->runtime().scrollToVisible(*ui::Query::parse("text:\"" + title + "\""));
                a.frame();
                if (!a.tap(title)) {
                    state.SkipWithError(("no card " + title).c_str());
                    return;
                }
            }
            a.scrollToEnd();
            a.tap("Categories");
        }
    }
    a.images.waitIdle();
    state.counters["rss_mb"] = residentMegabytes();
    state.counters["image_cache_mb"] = static_cast<double>(a.images.cachedBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_AllCategoriesResidentMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int qtArgc = 1;
    static char name[] = "bench_lists";
    static char* qtArgv[] = {name, nullptr};
    new QGuiApplication(qtArgc, qtArgv);  // kept to the end of the process
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
