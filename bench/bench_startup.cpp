// Cold start to the first painted frame of Home (thumbnails included), headless, against a floor
// program: a bare Qt program that decodes the same visible thumbnails and paints them once. Each
// iteration runs the two as fresh processes, one after the other, alternating which goes first.
// Also, in process: a save's whole path (tap to alert on screen) and a favourite tap to the
// repainted filled heart.
//
// The children are this program run again with --child-app or --child-floor NAMES...

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/orvane_app.h"
#include "app/platform_prompts.h"
#include "app/platform_setup.h"
#include "catalog/wallpaper_view_model.h"
#include "components/wallpaper_card.h"
#include "platform/dispatch.h"
#include "platform/image_bundle.h"
#include "platform/photo_library.h"
#include "platform/notifications.h"
#include "platform/qt/bundle_images.h"
#include "platform/services_registry.h"
#include "platform/window_scene.h"
#include "screens/wallpaper_detail_view.h"
#include "services/ad_manager.h"
#include "ui/qt/host.h"
#include "ui/qt/main_queue.h"
#include "ui/qt/test_driver.h"

extern char** environ;

namespace {

using namespace orvane;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Depth-first walk that collects the image name of every image node with a non-zero width and
// height, in visiting order and keeping duplicates. These names are what the floor child is asked
// to decode.
void collectImages(const ui::AccessibilityNode& node, std::vector<std::string>& names) {
    if (node.role == "image" && !node.image.empty() && node.frame.width() > 0 && node.frame.height() > 0)
        names.push_back(node.image);
    for (const auto& child : node.children) collectImages(child, names);
}

// The app's start-up as `orvane --automation` does it, up to the first painted Home frame.
int childApp(int argc, char** argv) {
    app::keepLargeBuffers();  // as main() does
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QT_QPA_PLATFORM is set before the application is constructed, because the platform plugin is
    // chosen at construction; offscreen needs no display.
    QGuiApplication application(argc, argv);
    app::PlatformSetup setup;
    app::OrvaneApp orvane;
    ui::qt::Host::Options options;
    options.imageSource = &setup.bundleImages();
    options.imageProvider = &setup.bundleImages();
    ui::qt::Host host([&orvane] { return orvane.body(); }, options);
    // The first window scene is set before rendering, so the first frame is drawn with a scene
    // present.
    platform::appWindowScene().setFirstWindowScene(platform::WindowScene{1, platform::RootViewController{1}});
    const QImage frame = host.render(2);
    std::vector<std::string> names;
    collectImages(host.runtime().accessibilityTree(), names);
    // The line is "ready", the frame width, then the image names separated by spaces, which is the
    // format runChild parses. std::endl flushes, which matters because stdout is a pipe and
    // std::_Exit does not flush.
    std::cout << "ready " << frame.width();
    for (const auto& name : names) std::cout << ' ' << name;
    std::cout << std::endl;
    // std::_Exit ends the process without running destructors or atexit handlers.
    std::_Exit(0);
}

// A bare Qt program: decode the same thumbnails at their drawn size and paint them once.
int childFloor(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication application(argc, argv);
    // A 780×1688 white canvas. Each thumbnail is decoded at 320×693 and drawn into a 320×560
    // rectangle at y 400, with x advancing by 350 modulo 780: 0, 350, 700, then 1050 % 780 = 270.
    QImage frame(780, 1688, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::white);
    QPainter painter(&frame);
    const fs::path bundle = platform::ImageBundle::defaultDirectory();
    int x = 0;
    // argv[0] is this program and argv[1] is "--child-floor", so the names start at index 2.
    for (int i = 2; i < argc; ++i) {
        QImageReader reader(QString::fromStdString((bundle / (std::string(argv[i]) + ".jpg")).string()));
        reader.setScaledSize(QSize(320, 693));
        const QImage thumbnail = reader.read();
        painter.drawImage(QRect(x % 780, 400, 320, 560), thumbnail);
        x += 350;
    }
    painter.end();
    std::cout << "ready " << frame.width() << std::endl;
    std::_Exit(0);
}

// Resolves the running binary through /proc, so runChild re-runs this exact program (Linux only).
std::string selfPath() { return fs::read_symlink("/proc/self/exe").string(); }

struct ChildRun {
    // A value of -1 means the child never printed its "ready" line.
    double milliseconds = -1;
    std::vector<std::string> images;
};

// Spawns this program with `args` in a fresh home and times it to its "ready" line.
ChildRun runChild(const std::vector<std::string>& args) {
    // The home folder is named after the parent's pid and emptied before each run, so every child
    // starts with no saved configuration or data.
    const fs::path home = fs::temp_directory_path() / ("orvane-bench-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    // The child gets this environment only, plus the two variables below when they are set here.
    std::vector<std::string> env = {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
                                    "XDG_DATA_HOME=" + (home / "data").string(), "ORVANE_ADS=latency=0",
                                    "ORVANE_NOTIFICATIONS=deny", "PATH=/usr/bin:/bin"};
    for (const char* keep : {"ORVANE_BUNDLE_DIR", "XDG_RUNTIME_DIR"})
        if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
    // envp and argv point into the strings in env and all, which must stay alive until posix_spawn
    // returns.
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> all = {selfPath()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    // Both pipe ends are close-on-exec. adddup2 gives the child a copy on descriptor 1 without
    // that flag, so the child's stdout is its only write end.
    if (::pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The child's stderr goes to /dev/null.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // Timing starts just before the spawn, so process creation is included.
    const auto start = Clock::now();
    // The parent closes its write end right after spawning. Then, if the child exits without a
    // newline, read returns 0 and the loop ends instead of blocking.
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ChildRun run;
    if (rc == 0) {
        std::string text;
        char buffer[4096];
        // Reads until a newline arrives or read returns 0 or an error; partial reads are appended
        // until then.
        while (text.find('\n') == std::string::npos) {
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        // The end time is taken before waitpid, so the child's exit is not timed.
        const auto end = Clock::now();
        int status = 0;
        ::waitpid(pid, &status, 0);
        // rfind at position 0 is a prefix test: only output that starts with "ready" counts as a
        // run.
        if (text.rfind("ready", 0) == 0) {
            run.milliseconds = std::chrono::duration<double, std::milli>(end - start).count();
            std::istringstream words(text.substr(0, text.find('\n')));
            std::string word;
            words >> word >> word;  // "ready", the frame width
            while (words >> word) run.images.push_back(word);
        }
    }
    ::close(out[0]);
    // Removed after every run, so the next child starts empty again.
    fs::remove_all(home);
    return run;
}

// Pairs alternate which child runs first, so neither child always benefits from a warmer file
// cache. Even pairs run the app first and pass its image names to the floor child.
void BM_ColdStartToFirstHomeFrame(benchmark::State& state) {
    double appTotal = 0, floorTotal = 0;
    int pairs = 0;
    for (auto _ : state) {
        ChildRun app, floor;
        if (pairs % 2 == 0) {
            app = runChild({"--child-app"});
            std::vector<std::string> args = {"--child-floor"};
            args.insert(args.end(), app.images.begin(), app.images.end());
            floor = runChild(args);
        } else {
            // The floor first, with the thumbnails of the previous app run.
            static std::vector<std::string> lastImages;
            std::vector<std::string> args = {"--child-floor"};
            args.insert(args.end(), lastImages.begin(), lastImages.end());
            floor = runChild(args);
            app = runChild({"--child-app"});
            lastImages = app.images;
        }
        if (app.milliseconds < 0 || floor.milliseconds < 0) {
            state.SkipWithError("a child did not reach its first frame");
            return;
        }
        appTotal += app.milliseconds;
        floorTotal += floor.milliseconds;
        ++pairs;
        // Only the app's time is reported as the iteration time; the floor appears only in the
        // counters.
        state.SetIterationTime((app.milliseconds) / 1000.0);
    }
    // Averages over completed pairs. ratio is the app's total over the floor's total: 3,000 ms
    // against 1,500 ms gives 2.0.
    state.counters["app_ms"] = appTotal / pairs;
    state.counters["floor_ms"] = floorTotal / pairs;
    state.counters["ratio"] = appTotal / floorTotal;
}
// Ten iterations give five pairs of each order.
BENCHMARK(BM_ColdStartToFirstHomeFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// --- in process: one app with a card and a detail page, driven in real time

struct InProcessApp {
    InProcessApp() {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("ORVANE_PHOTOS", "allow", 1);
        // These are static because QGuiApplication keeps references to argc and argv for its whole
        // lifetime. The application is created only if none exists yet and is never deleted, so it
        // survives across the benchmarks that each build an InProcessApp.
        static int argc = 1;
        static char name[] = "bench_startup";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr) new QGuiApplication(argc, argv);
        home = fs::temp_directory_path() / ("orvane-bench-inproc-" + std::to_string(::getpid()));
        fs::create_directories(home);
        // Registers the queue, the preferences and the photo library as process-wide services; the
        // destructor clears them again.
        platform::setMainQueue(&queue);
        platform::setStandardPreferences(&preferences);
        photos = std::make_unique<platform::LocalPhotoLibrary>(home / "data", home / "Pictures");
        platform::setSharedPhotoLibrary(photos.get());
        app::installPlatformPrompts();
        images = std::make_unique<platform::qt::BundleImages>(platform::mainBundle());
        adManager = std::make_shared<services::AdManager>(services::AdManager::Environment{sdk, preferences, scenes});
        viewModel = std::make_shared<catalog::WallpaperViewModel>(preferences);
    }
    // The driver goes before the host it drives. Then the photo library is drained before it is
    // unregistered, and the globals are cleared before home is removed.
    ~InProcessApp() {
        driver.reset();
        host.reset();
        photos->drain();
        platform::setSharedPhotoLibrary(nullptr);
        platform::setStandardPreferences(nullptr);
        platform::setMainQueue(nullptr);
        fs::remove_all(home);
    }
    // Replaces any earlier host and driver. The view model and the ad manager are injected into
    // whatever content returns, and the first frame is painted at scale 2.
    void show(std::function<ui::View()> content) {
        ui::qt::Host::Options options;
        options.imageSource = images.get();
        options.imageProvider = images.get();
        auto vm = viewModel;
        auto ads = adManager;
        host = std::make_unique<ui::qt::Host>(
            [content, vm, ads] { return content().environmentObject(vm).environmentObject(ads); }, options);
        driver = std::make_unique<ui::qt::TestDriver>(*host);
        host->render(2);
    }
    // Runs the event loop until `query` is on screen, then paints that frame. False after 5 s.
    bool until(const std::string& query) {
        // Polls with at most 1 ms of event processing per pass, so the check runs often; the loop
        // gives up once 5 s have passed.
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (!driver->exists(query)) {
            if (Clock::now() > deadline) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        // The frame with the result is painted before returning, so the timed interval ends with a
        // painted frame.
        host->render(2);
        return true;
    }

    fs::path home;
    ui::qt::QtMainQueue queue;
    platform::MemoryPreferences preferences;
    platform::SettableWindowSceneProvider scenes{platform::WindowScene{1, platform::RootViewController{1}}};
    // No fill: no interstitial comes between the timed taps.
    platform::LocalAdNetwork sdk{platform::LocalAdNetwork::Config{false, std::chrono::milliseconds(0)}};
    std::unique_ptr<platform::LocalPhotoLibrary> photos;
    std::unique_ptr<platform::qt::BundleImages> images;
    std::shared_ptr<services::AdManager> adManager;
    std::shared_ptr<catalog::WallpaperViewModel> viewModel;
    std::unique_ptr<ui::qt::Host> host;
    std::unique_ptr<ui::qt::TestDriver> driver;
};

void BM_SaveTapToAlert(benchmark::State& state) {
    // Shows the detail page of the first wallpaper, with the latest list as its list. Download is
    // scrolled into view once, before timing.
    InProcessApp app;
    auto first = app.viewModel->wallpapers().front();
    auto list = app.viewModel->latestWallpapers();
    app.show([first, list] { return ui::component<screens::WallpaperDetailView>(first, list); });
    app.driver->scrollTo("text:\"Download\"");
    for (auto _ : state) {
        const auto start = Clock::now();
        app.driver->tap("text:\"Download\"");
        if (!app.until("text:\"Downloaded!\"")) {
            state.SkipWithError(("no alert: " + app.driver->treeJson().substr(0, 400)).c_str());
            return;
        }
        // Manual time is given in seconds. Tapping OK comes after it, so dismissing the alert is
        // not timed.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        app.driver->tap("text:\"OK\"");
    }
}
BENCHMARK(BM_SaveTapToAlert)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Hosts one card rebuilt from the catalogue, as the list screens do.
struct CardHost {
    // Each rebuild searches the model's wallpapers for this id and shows nothing if no wallpaper
    // matches.
    std::int64_t id;
    ui::View body(ui::Context& ctx) const {
        for (const auto& w : ctx.environmentObject<catalog::WallpaperViewModel>().wallpapers())
            if (w.id == id) return ui::component<components::WallpaperCard>(w);
        return ui::EmptyView();
    }
};

// Hosts the card of wallpaper 5. Only the tap up to the painted filled heart is timed; the untap
// afterwards restores the empty heart, so every iteration starts from the same state.
void BM_FavouriteTapToRepaintedHeart(benchmark::State& state) {
    InProcessApp app;
    app.show([] { return ui::component<CardHost>(std::int64_t{5}); });
    for (auto _ : state) {
        const auto start = Clock::now();
        app.driver->tap("symbol:heart");
        if (!app.until("symbol:heart.fill")) {
            state.SkipWithError("no filled heart");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        app.driver->tap("symbol:heart.fill");
        app.until("symbol:heart");
    }
}
BENCHMARK(BM_FavouriteTapToRepaintedHeart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

// The child flags are handled before benchmark::Initialize, so the benchmark's flag parser never
// sees them.
int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--child-app") return childApp(argc, argv);
    if (argc >= 2 && std::string(argv[1]) == "--child-floor") return childFloor(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
