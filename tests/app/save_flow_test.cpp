// Saving to the photo library from the cards and the detail page: the permission outcomes, the
// hop from the library's thread to the main queue, the alert that survives the rebuild, and the
// order of the success steps. Also the share sheet's items.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <thread>

#include "../support/temp_dir.h"
#include "../support/tiny_jpeg.h"
#include "app_harness.h"
#include "components/wallpaper_card.h"
#include "platform/image_bundle.h"
#include "platform/photo_library.h"
#include "screens/wallpaper_detail_view.h"

namespace orvane::testing {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::Ne;
using platform::PhotoAuthorizationStatus;

enum class Surface { card, categoryCard, detailPage };

// Supplies the test-name suffixes; "" is reached only for a value outside the enum.
std::string surfaceName(Surface surface) {
    switch (surface) {
        case Surface::card: return "card";
        case Surface::categoryCard: return "categoryCard";
        case Surface::detailPage: return "detailPage";
    }
    return "";
}

// Shows one wallpaper on a surface rebuilt from the catalogue's current record, as the screens do.
struct SurfaceHost {
    Surface surface;
    std::int64_t id;

    // Collects records `id` and `id + 1` in catalogue order. The detail page gets both, so a swipe
    // reaches `id + 1`. list.at(0) is the first of the two in catalogue order, and at() throws if
    // neither exists.
    ui::View body(ui::Context& ctx) const {
        const auto& viewModel = ctx.environmentObject<catalog::WallpaperViewModel>();
        std::vector<catalog::Wallpaper> list;
        for (const auto& w : viewModel.wallpapers())
            if (w.id == id || w.id == id + 1) list.push_back(w);
        switch (surface) {
            case Surface::card: return ui::component<components::WallpaperCard>(list.at(0));
            case Surface::categoryCard:
                return ui::component<components::CategoryWallpaperCard>(list.at(0)).frame(170, std::nullopt);
            case Surface::detailPage: {
                auto tapped = list.at(0);
                return ui::NavigationView(ui::NavigationLink(
                    [tapped, list] { return ui::component<screens::WallpaperDetailView>(tapped, list); },
                    ui::TextVerbatim("Open")));
            }
        }
        return ui::EmptyView();
    }
};

class SaveFlowTest : public AppHarness {
protected:
    // bundleDir is declared before bundle, so the directory exists when the bundle is built from
    // its path. JPEGs are written only for 7 and 8, leaving 9 without an image.
    SaveFlowTest() : bundle(bundleDir.path()) {
        for (int id : {7, 8}) std::ofstream(bundleDir.path() / ("Wallpaper" + std::to_string(id) + ".jpg"), std::ios::binary) << orvane::testing::tinyJpeg();
        platform::setMainBundle(&bundle);
        platform::setSharedPhotoLibrary(&photos);
        // The library's thread runs only when a test drains it, never during a tap's settling.
        photos.holdDeliveries(true);
    }
    // Drains first so that no held delivery runs after the shared library is unset.
    ~SaveFlowTest() override {
        photos.drain();
        platform::setSharedPhotoLibrary(nullptr);
        platform::setMainBundle(nullptr);
    }

    void showOn(Surface surface, std::int64_t id) {
        show([surface, id] { return ui::component<SurfaceHost>(surface, id); });
        // The detail page is behind a link, so it takes one more tap to push it.
        if (surface == Surface::detailPage) {
            ASSERT_TRUE(tap("text:\"Open\""));
        }
    }
    // Calls the driver directly instead of the harness's tap, so nothing settles. Callers decide
    // when the library's thread and the main queue run.
    bool tapDownload(Surface surface) {
        if (surface != Surface::detailPage) return driver->tap("symbol:arrow.down.circle.fill");
        return driver->scrollTo("text:\"Download\"") && driver->tap("text:\"Download\"");
    }
    // Lets the library's thread finish, then the main queue.
    void finishSave() {
        photos.drain();
        settle();
    }
    // Requires both the title and the message, so another text alone does not count as the alert.
    bool alertShown() { return exists("text:\"Downloaded!\"") && exists("text:\"Wallpaper saved to your photos\""); }

    TempDir bundleDir;
    platform::ImageBundle bundle;
    platform::ScriptedPhotoLibrary photos;
};

class SaveFromEachSurface : public SaveFlowTest, public ::testing::WithParamInterface<Surface> {};

TEST_P(SaveFromEachSurface, ASuccessfulWriteShowsTheAlertCountsAndRecordsOnTheMainQueue) {
    const Surface surface = GetParam();
    showOn(surface, 7);
    log.clear();
    const auto downloads = record(7).downloadCount;

    // After the drain the image is written and every callback ran off the test thread. Because the
    // tap did not settle, the count and the log are still unchanged until the main queue runs.
    ASSERT_TRUE(tapDownload(surface));
    photos.drain();
    // The write is done on the library's thread; nothing has changed before the main queue runs.
    EXPECT_EQ(photos.savedImages().size(), 1u);
    EXPECT_THAT(photos.callbackThreads(), Each(Ne(std::this_thread::get_id())));
    EXPECT_EQ(record(7).downloadCount, downloads);
    EXPECT_TRUE(log.empty());

    settle();
    EXPECT_TRUE(alertShown()) << "the alert survives the rebuild the count change causes";
    EXPECT_EQ(record(7).downloadCount, downloads + 1);
    EXPECT_EQ(adManager->saveCount.get(), 1);
    EXPECT_EQ(photos.savedImages().at(0).name(), "Wallpaper7");
    // One request for add-only access per successful save.
    EXPECT_THAT(photos.authorizationRequests(), ElementsAre(platform::PhotoAccessLevel::addOnly));
    // The detail page changes the catalogue record before counting, while the cards count first.
    if (surface == Surface::detailPage) {
        EXPECT_THAT(log, ElementsAre("catalog", "ad"));
    } else {
        EXPECT_THAT(log, ElementsAre("ad", "catalog"));
    }

    // "OK" closes it; the second save reaches the threshold and presents the interstitial.
    ASSERT_TRUE(tap("text:\"OK\""));
    EXPECT_FALSE(alertShown());
    log.clear();
    // The second save reaches the threshold. On the cards, the catalogue's entry reads
    // "catalog+ad" because the interstitial came first.
    ASSERT_TRUE(tapDownload(surface));
    finishSave();
    EXPECT_TRUE(alertShown());
    EXPECT_EQ(record(7).downloadCount, downloads + 2);
    EXPECT_EQ(presentations(), 1u);
    if (surface == Surface::detailPage) {
        EXPECT_THAT(log, ElementsAre("catalog", "ad", "ad"));
    } else {
        EXPECT_THAT(log, ElementsAre("ad", "ad", "catalog+ad"));
    }
}

// requestsPerTap is 1 for every refusal except the missing image, where 0 shows that no
// authorization is requested when the bundle has no image.
struct Refusal {
    const char* name;
    std::optional<PhotoAuthorizationStatus> status;  // none: authorized, but the write fails
    std::int64_t id;                                  // 9 has no image in the bundle
    std::size_t requestsPerTap;
};

class SaveRefused : public SaveFlowTest, public ::testing::WithParamInterface<std::tuple<Surface, Refusal>> {};

TEST_P(SaveRefused, NothingIsShownCountedOrRecorded) {
    const auto [surface, refusal] = GetParam();
    // A status makes the scripted library answer with it. Without one, the default status is kept
    // and the write is scripted to fail with an error.
    if (refusal.status) {
        photos.setStatus(*refusal.status);
    } else {
        photos.setResult(false, platform::PhotoError{"disk full"});
    }
    showOn(surface, refusal.id);
    // Record 9 exists in the catalogue; only its bundle image is absent.
    const auto downloads = record(refusal.id).downloadCount;
    log.clear();

    // Two taps show that a refusal does not stick: requests grow by requestsPerTap on each tap,
    // for example 1 then 2.
    for (int tapCount = 1; tapCount <= 2; ++tapCount) {
        ASSERT_TRUE(tapDownload(surface));
        finishSave();
        EXPECT_EQ(photos.authorizationRequests().size(), refusal.requestsPerTap * tapCount);
    }
    EXPECT_FALSE(alertShown());
    EXPECT_EQ(record(refusal.id).downloadCount, downloads);
    EXPECT_EQ(adManager->saveCount.get(), 0);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(photos.savedImages().empty());
}

// 3 surfaces × 5 outcomes give 15 runs, named like "card_denied".
INSTANTIATE_TEST_SUITE_P(
    Outcomes, SaveRefused,
    ::testing::Combine(::testing::Values(Surface::card, Surface::categoryCard, Surface::detailPage),
                       ::testing::Values(Refusal{"denied", PhotoAuthorizationStatus::denied, 7, 1},
                                         Refusal{"restricted", PhotoAuthorizationStatus::restricted, 7, 1},
                                         Refusal{"notDetermined", PhotoAuthorizationStatus::notDetermined, 7, 1},
                                         Refusal{"writeFails", std::nullopt, 7, 1},
                                         Refusal{"missingImage", PhotoAuthorizationStatus::authorized, 9, 0})),
    [](const auto& info) { return surfaceName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name; });

TEST_P(SaveFromEachSurface, LimitedAccessSavesLikeFullAccess) {
    photos.setStatus(PhotoAuthorizationStatus::limited);
    showOn(GetParam(), 7);
    ASSERT_TRUE(tapDownload(GetParam()));
    finishSave();
    EXPECT_TRUE(alertShown());
    EXPECT_EQ(adManager->saveCount.get(), 1);
}

// showOn replaces the host on each pass, so id 9 is shown on a fresh surface.
TEST_P(SaveFromEachSurface, ShareOffersTheBundleImageOrAnEmptyOne) {
    const Surface surface = GetParam();
    for (std::int64_t id : {7, 9}) {
        showOn(surface, id);
        if (surface == Surface::detailPage) {
            ASSERT_TRUE(driver->scrollTo("text:\"Share\"") && tap("text:\"Share\""));
        } else {
            ASSERT_TRUE(tap("symbol:square.and.arrow.up.fill"));
        }
        ASSERT_TRUE(exists("id:shareSheet"));
        if (id == 7) {
            EXPECT_TRUE(exists("text:\"Save to Downloads\""));
            EXPECT_FALSE(exists("text:\"No actions available\""));
        } else {
            EXPECT_TRUE(exists("text:\"No actions available\"")) << "missing image: an empty image is offered";
        }
    }
    // Two shares in all reach the threshold, so the counter is back at 0 and one interstitial has
    // been presented.
    EXPECT_EQ(adManager->shareCount.get(), 0) << "two shares: counted, then reset at the threshold";
    EXPECT_EQ(presentations(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Surfaces, SaveFromEachSurface,
                         ::testing::Values(Surface::card, Surface::categoryCard, Surface::detailPage),
                         [](const auto& info) { return surfaceName(info.param); });

// A library whose writes wait until the test releases them (then complete on a thread of their own).
class HeldPhotoLibrary final : public platform::PhotoLibrary {
public:
    // Authorization questions go to the wrapped library, so its scripted status still applies.
    // Only the writes are held.
    explicit HeldPhotoLibrary(platform::PhotoLibrary& answers) : answers_(answers) {}
    ~HeldPhotoLibrary() override { release(); }
    PhotoAuthorizationStatus authorizationStatus(platform::PhotoAccessLevel level) const override {
        return answers_.authorizationStatus(level);
    }
    void requestAuthorization(platform::PhotoAccessLevel level, AuthorizationHandler handler) override {
        answers_.requestAuthorization(level, std::move(handler));
    }
    // Queues the write under the mutex; nothing runs until release().
    void performChanges(ChangeBlock changes, Completion completion) override {
        std::lock_guard lock(mutex_);
        held_.emplace_back(std::move(changes), std::move(completion));
    }
    std::size_t heldCount() {
        std::lock_guard lock(mutex_);
        return held_.size();
    }
    // Swaps the queue out under the lock, then runs each change block on a fresh
    // PhotoLibraryChanges and completes it with success. This happens on a new thread that is
    // joined, so the completions ran off the test thread and have finished when release() returns.
    // Capturing `held` by reference relies on that join.
    void release() {
        std::vector<std::pair<ChangeBlock, Completion>> held;
        {
            std::lock_guard lock(mutex_);
            held.swap(held_);
        }
        std::thread([&held] {
            for (auto& [changes, completion] : held) {
                platform::PhotoLibraryChanges requested;
                changes(requested);
                completion(true, std::nullopt);
            }
        }).join();
    }

private:
    platform::PhotoLibrary& answers_;
    std::mutex mutex_;
    std::vector<std::pair<ChangeBlock, Completion>> held_;
};

// Draining the scripted library lets the save reach the held write. Swiping to record 8 before
// release shows that the completion counts for the wallpaper tapped (7), not the page on display.
TEST_F(SaveFlowTest, APageSavedBeforeASwipeCountsForTheTappedWallpaper) {
    HeldPhotoLibrary held(photos);
    platform::setSharedPhotoLibrary(&held);
    showOn(Surface::detailPage, 7);
    const auto downloads7 = record(7).downloadCount;
    const auto downloads8 = record(8).downloadCount;
    ASSERT_TRUE(tapDownload(Surface::detailPage));
    photos.drain();
    ASSERT_EQ(held.heldCount(), 1u);
    // The write is still on its way when the user swipes to the next page.
    driver->swipe(ui::qt::SwipeDirection::left);
    ASSERT_TRUE(exists("text:\"page 2 of 2\""));
    held.release();
    settle();
    EXPECT_TRUE(alertShown());
    EXPECT_EQ(record(7).downloadCount, downloads7 + 1);
    EXPECT_EQ(record(8).downloadCount, downloads8);
    // Restores the scripted library as the shared one before `held` is destroyed.
    platform::setSharedPhotoLibrary(&photos);
}

}  // namespace
}  // namespace orvane::testing
