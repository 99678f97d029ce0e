#pragma once
// A headless app for component tests: the real ui engine and Qt host driven in virtual time,
// the catalogue and the ad manager on in-memory doubles, and a log of the order in which the
// catalogue and the ad manager announce their changes.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalog/wallpaper_view_model.h"
#include "platform/ads.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/dispatch.h"
#include "platform/preferences.h"
#include "platform/random.h"
#include "platform/window_scene.h"
#include "services/ad_manager.h"
#include "ui/image_source.h"
#include "ui/qt/host.h"
#include "ui/qt/test_driver.h"
#include "ui/qt_test_app.h"
#include "ui/ui.h"

namespace orvane::testing {

class AppHarness : public ::testing::Test {
protected:
    AppHarness() {
        ui::qt::testing::ensureGuiApp();
        platform::setMainQueue(&queue);
        platform::setStandardPreferences(&preferences);
        images.setDefaultSize(ui::Size{1080, 2340});
        adManager = std::make_shared<services::AdManager>(services::AdManager::Environment{adSdk, preferences, scenes});
        // The first interstitial is loaded, so a threshold presents it.
        ad = adSdk.completeLoad();
        viewModel = std::make_shared<catalog::WallpaperViewModel>(preferences, clock, random);
        catalogChange = viewModel->objectWillChange().subscribe(
            [this] { log.push_back(ad && !ad->presentations().empty() ? "catalog+ad" : "catalog"); });
        adChange = adManager->objectWillChange().subscribe([this] { log.push_back("ad"); });
    }

    ~AppHarness() override {
        driver.reset();
        host.reset();
        platform::setStandardPreferences(nullptr);
        platform::setMainQueue(nullptr);
        platform::setCurrentIdiom(platform::DeviceIdiom::phone);
    }

    // Shows `content` with the catalogue and the ad manager in its environment.
    void show(std::function<ui::View()> content, ui::qt::DeviceClass device = ui::qt::DeviceClass::phone) {
        driver.reset();
        host.reset();
        ui::qt::Host::Options options;
        options.device = device;
        options.imageSource = &images;
        auto vm = viewModel;
        auto ads = adManager;
        host = std::make_unique<ui::qt::Host>(
            [content, vm, ads] { return content().environmentObject(vm).environmentObject(ads); }, options);
        driver = std::make_unique<ui::qt::TestDriver>(*host, queue);
        driver->settle();
    }

    void settle() { driver->settle(); }
    void pump(std::chrono::milliseconds by) { driver->pump(by); }

    bool tap(const std::string& query) {
        const bool tapped = driver->tap(query);
        driver->settle();
        return tapped;
    }
    bool exists(const std::string& query) { return driver->exists(query); }

    // The catalogue's record with `id`.
    const catalog::Wallpaper& record(std::int64_t id) const {
        for (const auto& w : viewModel->wallpapers())
            if (w.id == id) return w;
        throw std::out_of_range("no record " + std::to_string(id));
    }

    std::size_t presentations() const { return ad->presentations().size(); }

    platform::ManualMainQueue queue;
    platform::MemoryPreferences preferences;
    platform::RecordingAdSdk adSdk;
    platform::SettableWindowSceneProvider scenes{platform::WindowScene{1, platform::RootViewController{1}}};
    platform::FixedClock clock{platform::Date{std::chrono::seconds(1'700'000'000)}};
    platform::SystemRandom random;
    ui::FakeImageSource images;
    std::shared_ptr<services::AdManager> adManager;
    std::shared_ptr<platform::RecordingAdSdk::Ad> ad;
    std::shared_ptr<catalog::WallpaperViewModel> viewModel;
    // Changes in the order announced: "ad" (a counter), "catalog" (a record or the favourites),
    // "catalog+ad" (the same once an interstitial has been presented).
    std::vector<std::string> log;
    std::unique_ptr<ui::qt::Host> host;
    std::unique_ptr<ui::qt::TestDriver> driver;

private:
    platform::Subscription catalogChange;
    platform::Subscription adChange;
};

}  // namespace orvane::testing
