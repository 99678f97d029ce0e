#pragma once
// The app harness with what the list, settings and ad screens reach through the platform: the
// recording ad SDK and window scene installed as the process's own, a recording store review,
// and a review manager on the harness's doubles.

#include <memory>
#include <string>
#include <vector>

#include "app_harness.h"
#include "catalog/wallpaper_category.h"
#include "platform/calendar.h"
#include "platform/services_registry.h"
#include "platform/store_review.h"
#include "screens2_list_scan.h"
#include "services/review_manager.h"
#include "ui/qt/test_driver.h"

namespace orvane::testing {

class Screens2Harness : public AppHarness {
protected:
    Screens2Harness() {
        platform::setAdSdk(&adSdk);
        platform::setWindowSceneProvider(&scenes);
        platform::setStoreReview(&storeReview);
        platform::setCurrentClock(&clock);
        reviewManager = services::ReviewManager::create(
            services::ReviewManager::Environment{preferences, storeReview, scenes, clock, calendar, queue});
    }
    ~Screens2Harness() override {
        driver.reset();
        host.reset();
        platform::setAdSdk(nullptr);
        platform::setWindowSceneProvider(nullptr);
        platform::setStoreReview(nullptr);
        platform::setCurrentClock(nullptr);
    }

    // The image names of a list of wallpapers, in order.
    static std::vector<std::string> namesOf(const std::vector<catalog::Wallpaper>& list) {
        std::vector<std::string> names;
        for (const auto& w : list) names.push_back(w.name);
        return names;
    }

    WallpaperListScan scan(const std::vector<catalog::Wallpaper>& list) {
        return scanWallpaperList(
            namesOf(list),
            [this](const std::string& query) {
                // A lazy list learns its true height while it scrolls: near the end, a swipe
                // past the estimated end lets the next try reach the rest.
                bool shown = driver->scrollTo(query);
                if (!shown) {
                    driver->swipe(ui::qt::SwipeDirection::up);
                    shown = driver->scrollTo(query);
                }
                driver->settle();
                return shown;
            },
            [this] { return ui::qt::toJson(driver->tree()); });
    }

    // Back to the top of a short list (scroll-to only pages forward through lazy lists).
    void scrollToTop(int swipes = 5) {
        for (int i = 0; i < swipes; ++i) {
            driver->swipe(ui::qt::SwipeDirection::down);
            settle();
        }
    }

    std::size_t nativeLoaderCount() const { return adSdk.nativeLoaders().size(); }

    platform::RecordingStoreReview storeReview;
    platform::LocalCalendar calendar;
    std::shared_ptr<services::ReviewManager> reviewManager;
};

}  // namespace orvane::testing
