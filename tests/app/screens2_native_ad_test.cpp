// The native ad slot: loading row, loaded ad, failed load, and a request on each appearance.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "components/simple_native_ad_view.h"
#include "platform/console.h"
#include "screens2_harness.h"

namespace orvane::testing {
namespace {

using ::testing::ElementsAre;

// The slot as the lists place it, on the first of two tabs (to leave and come back).
struct SlotOnATab {
    // Tab 0 holds the slot for ad unit "unit-7" at a fixed height of 120 inside 20 of padding,
    // with a spacer pushing it up; tab 1 holds only a text, so tapping "Other" and then "Ads" is
    // what the tests use as a fresh appearance of the slot.
    ui::View body(ui::Context& ctx) const {
        auto tab = ctx.state<int>("tab", 0);
        return ui::TabView(tab.binding(),
                           {ui::TabItem{0, "Ads", "star.fill",
                                        ui::VStack({ui::component<components::SimpleNativeAdView>(std::string("unit-7"))
                                                        .frame(std::nullopt, 120)
                                                        .padding(20),
                                                    ui::Spacer()})},
                            ui::TabItem{1, "Other", "heart.fill", ui::Text("Elsewhere")}});
    }
};

// Every loader the slot makes goes to the harness's recording ad SDK, so adSdk.nativeLoaders()
// lists one per request, oldest first.
class NativeAdTest : public Screens2Harness {
protected:
    void showSlot() {
        show([] { return ui::component<SlotOnATab>(); });
    }
    // Uses at(), so asking for a loader that was never made throws instead of reading past the
    // list.
    std::shared_ptr<platform::RecordingAdSdk::Loader> loader(std::size_t i) { return adSdk.nativeLoaders().at(i); }
    bool loading() { return exists("text:\"Loading ad...\""); }
    // A failing ASSERT here ends only this helper; the calling test carries on.
    void leaveAndComeBack() {
        ASSERT_TRUE(tap("text:\"Other\""));
        ASSERT_TRUE(tap("text:\"Ads\""));
    }
};

TEST_F(NativeAdTest, AppearanceRequestsOneAdAndShowsTheLoadingRowMeanwhile) {
    showSlot();
    ASSERT_EQ(nativeLoaderCount(), 1u);
    EXPECT_EQ(loader(0)->adUnitID(), "unit-7");
    // The loader is given the root view controller of the first window scene that the harness's
    // scene provider answers.
    EXPECT_EQ(loader(0)->rootViewController(), scenes.firstWindowScene()->rootViewController);
    EXPECT_EQ(loader(0)->loadCount(), 1);
    EXPECT_TRUE(loading());
    EXPECT_TRUE(exists("id:nativeAd"));
    const auto slot = driver->find("id:nativeAd")->frame;
    // 120 is the height set on the slot's frame; the 20 of padding lies outside it.
    EXPECT_DOUBLE_EQ(slot.height(), 120);
    // Spinner and text centred on the placeholder.
    const auto text = driver->find("text:\"Loading ad...\"")->frame;
    EXPECT_NEAR(text.midY(), slot.midY(), 1);
}

TEST_F(NativeAdTest, ALoadedAdShowsHeadlineAndBodySideBySideInset10) {
    showSlot();
    // Received values run headline first, body second, so the next test's {nullopt, body} has no
    // headline.
    loader(0)->fireReceived({"Fresh wallpapers", "Every week, new art for your screen."});
    settle();
    EXPECT_FALSE(loading());
    const auto slot = driver->find("id:nativeAd")->frame;
    const auto headline = driver->find("text:\"Fresh wallpapers\"");
    const auto body = driver->find("text:\"Every week, new art for your screen.\"");
    ASSERT_TRUE(headline && body);
    // Each edge allows half a point for rounding: the headline starts 10 in from the slot, and the
    // body ends 10 short of the slot's right edge.
    EXPECT_NEAR(headline->frame.minX(), slot.minX() + 10, 0.5);
    EXPECT_GE(body->frame.minX(), headline->frame.maxX() + 10 - 0.5) << "side by side, 10 apart";
    EXPECT_LE(body->frame.maxX(), slot.maxX() - 10 + 0.5);
}

TEST_F(NativeAdTest, AnAdWithOnlyABodyOrNeitherLeavesTheMissingLabelsOut) {
    showSlot();
    loader(0)->fireReceived({std::nullopt, "Only a body"});
    settle();
    EXPECT_TRUE(exists("text:\"Only a body\""));
    EXPECT_FALSE(loading());

    // A fresh slot, whose ad has neither: the empty container over the background.
    show([] { return ui::component<SlotOnATab>(); });
    // show() made a new slot and so a new loader, hence back(); {} leaves headline and body both
    // empty.
    adSdk.nativeLoaders().back()->fireReceived({});
    settle();
    EXPECT_FALSE(loading());
    EXPECT_TRUE(exists("id:nativeAd"));
}

TEST_F(NativeAdTest, AFailedLoadLogsAndKeepsTheLoadingRow) {
    showSlot();
    // Opened after showSlot(), so it holds only what the failure logs.
    platform::ConsoleCapture console;
    loader(0)->fireFailed({"No ad to show."});
    settle();
    EXPECT_THAT(console.lines(), ElementsAre("Failed to load native ad: No ad to show."));
    EXPECT_TRUE(loading());

    // The next appearance tries again.
    leaveAndComeBack();
    ASSERT_EQ(nativeLoaderCount(), 2u);
    loader(1)->fireReceived({"Second try", std::nullopt});
    settle();
    EXPECT_TRUE(exists("text:\"Second try\""));
}

TEST_F(NativeAdTest, EveryAppearanceRequestsAgainAndTheShownAdStays) {
    showSlot();
    loader(0)->fireReceived({"First", "one"});
    settle();
    leaveAndComeBack();
    leaveAndComeBack();
    // One loader for the first appearance and one for each of the two returns.
    ASSERT_EQ(nativeLoaderCount(), 3u);
    EXPECT_TRUE(exists("text:\"First\""));
    // A later ad does not replace the content already built.
    loader(2)->fireReceived({"Third", "three"});
    settle();
    EXPECT_TRUE(exists("text:\"First\""));
    EXPECT_FALSE(exists("text:\"Third\""));
}

TEST_F(NativeAdTest, WithoutAWindowSceneNothingIsRequested) {
    scenes.setFirstWindowScene(std::nullopt);
    showSlot();
    // No scene means no loader at all, while the loading row still shows.
    EXPECT_EQ(nativeLoaderCount(), 0u);
    EXPECT_TRUE(loading());
}

TEST_F(NativeAdTest, AnAdDeliveredOffTheMainThreadReachesTheSlotThroughTheMainQueue) {
    showSlot();
    auto l = loader(0);
    // join() makes sure the delivery has finished on the other thread before anything is checked.
    std::thread sdkThread([l] { l->fireReceived({"From the network", "thread"}); });
    sdkThread.join();
    // Nothing was written from the other thread: the slot still shows the loading row until the
    // main queue runs.
    EXPECT_TRUE(host->runtime().find(*ui::Query::parse("text:\"Loading ad...\"")).has_value());
    EXPECT_GE(queue.pendingCount(), 1u);
    settle();
    EXPECT_TRUE(exists("text:\"From the network\""));
    EXPECT_FALSE(loading());
}

}  // namespace
}  // namespace orvane::testing
