// The wallpaper cards: favourite, share and the order of their reports.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app_harness.h"
#include "components/wallpaper_card.h"

namespace orvane::testing {
namespace {

using ::testing::ElementsAre;

// Hosts one card built from the catalogue's current record, as the list screens do.
struct CardHost {
    std::int64_t id;
    bool slotCard;

    // Looks the record up in the environment's view model on every rebuild, so after a favourite
    // or share changes the record the card is rebuilt from the new value. If no record has `id`,
    // an EmptyView is returned and every query then finds nothing.
    ui::View body(ui::Context& ctx) const {
        const auto& viewModel = ctx.environmentObject<catalog::WallpaperViewModel>();
        for (const auto& w : viewModel.wallpapers()) {
            if (w.id != id) continue;
            // frame(170, nullopt) fixes only the width and leaves the height to the card, which is
            // why the size test expects the category card at 170 × 250 on both device classes.
            if (slotCard) return ui::component<components::CategoryWallpaperCard>(w).frame(170, std::nullopt);
            return ui::component<components::WallpaperCard>(w);
        }
        return ui::EmptyView();
    }
};

// The bool parameter makes each TEST_P below run once per card type. The instantiation names the
// runs after the card.
class CardTest : public AppHarness, public ::testing::WithParamInterface<bool> {
protected:
    void showCard(std::int64_t id) {
        // Only `id` is captured. GetParam() is static in gtest, so the lambda can call it on each
        // rebuild.
        show([id] { return ui::component<CardHost>(id, GetParam()); });
    }
};

TEST_P(CardTest, AddingAFavouriteRecordsItAndTheRebuiltCardShowsTheFilledHeart) {
    showCard(7);
    ASSERT_TRUE(exists("symbol:heart"));
    EXPECT_FALSE(exists("symbol:heart.fill"));

    // The harness's tap settles, so the checks that follow see the rebuilt card.
    ASSERT_TRUE(tap("symbol:heart"));
    EXPECT_TRUE(viewModel->favorites().contains(7));
    EXPECT_TRUE(record(7).isFavorite);
    EXPECT_EQ(adManager->favoriteCount.get(), 1);
    EXPECT_TRUE(exists("symbol:heart.fill"));
    EXPECT_FALSE(exists("symbol:heart"));

    // Removing it records nothing.
    ASSERT_TRUE(tap("symbol:heart.fill"));
    EXPECT_FALSE(viewModel->favorites().contains(7));
    // The counter stays at 1 because removing a favourite does not decrement it.
    EXPECT_EQ(adManager->favoriteCount.get(), 1);
    EXPECT_TRUE(exists("symbol:heart"));
}

TEST_P(CardTest, ShareOpensTheSheetAndReportsBeforeCounting) {
    showCard(12);
    // record() searches the catalogue again on each call, so this is a snapshot taken before the
    // share.
    const auto shares = record(12).shareCount;

    ASSERT_TRUE(tap("symbol:square.and.arrow.up.fill"));
    EXPECT_TRUE(exists("id:shareSheet"));
    EXPECT_EQ(record(12).shareCount, shares + 1);
    EXPECT_EQ(adManager->shareCount.get(), 1);
    // The ad manager announces its counter before the catalogue announces the changed record.
    EXPECT_THAT(log, ElementsAre("ad", "catalog"));

    // Closing the sheet undoes nothing; the second share reaches the threshold, and the
    // interstitial is presented before the count changes.
    host->runtime().key(ui::Key::escape);
    settle();
    EXPECT_FALSE(exists("id:shareSheet"));
    // Cleared so that the log holds only the second share's announcements.
    log.clear();
    ASSERT_TRUE(tap("symbol:square.and.arrow.up.fill"));
    EXPECT_EQ(presentations(), 1u);
    EXPECT_EQ(record(12).shareCount, shares + 2);
    // The catalogue entry reads "catalog+ad" because the harness labels it by whether the
    // interstitial was already presented. So the presentation and both ad-manager announcements
    // came before the record changed.
    EXPECT_THAT(log, ElementsAre("ad", "ad", "catalog+ad"));
}

TEST_P(CardTest, ShareOfAWallpaperMissingFromTheCatalogueStillRecords) {
    // A copy of record 3 under an id the catalogue lacks. It is shown directly rather than through
    // CardHost, so the card keeps this value.
    catalog::Wallpaper stray = record(3);
    stray.id = 5000;
    stray.name = "Wallpaper5000";
    show([stray, slotCard = GetParam()] {
        return slotCard ? ui::component<components::CategoryWallpaperCard>(stray).frame(170, std::nullopt)
                          : ui::component<components::WallpaperCard>(stray);
    });
    ASSERT_TRUE(tap("symbol:square.and.arrow.up.fill"));
    EXPECT_EQ(adManager->shareCount.get(), 1);
    // Only "ad" is logged: the share counter still counts, but no catalogue record matches, so the
    // catalogue announces nothing.
    EXPECT_THAT(log, ElementsAre("ad"));
}

// The lists put each card inside a navigation link, whose label takes the accent colour; the
// share sheet the card presents is drawn as from the detail page, in the primary colour.
TEST_P(CardTest, ShareSheetFromACardInsideALinkDrawsTheNameInThePrimaryColour) {
    const bool slotCard = GetParam();
    const std::string name = record(12).name;
    show([slotCard] {
        return ui::NavigationView(ui::NavigationLink([] { return ui::TextVerbatim("detail"); },
                                                     ui::component<CardHost>(std::int64_t{12}, slotCard)))
            .accentColor(ui::Color::purple());
    });
    ASSERT_TRUE(tap("symbol:square.and.arrow.up.fill"));
    ASSERT_TRUE(exists("id:shareSheet"));

    // Paints the current frame into a recording canvas so the title's paint can be read back.
    ui::RecordingCanvas canvas;
    host->runtime().paint(canvas);
    const auto title = canvas.findText(name);
    ASSERT_TRUE(title.has_value()) << "the sheet's title " << name;
    // Both colours are resolved against the host's effective scheme, so the comparison holds in
    // light and dark.
    const ui::ColorScheme scheme = host->runtime().effectiveColorScheme();
    EXPECT_EQ(title->paint, ui::Paint(ui::Color::primary().resolve(scheme)));
    EXPECT_NE(title->paint, ui::Paint(ui::Color::purple().resolve(scheme)));
}

INSTANTIATE_TEST_SUITE_P(BothCards, CardTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "CategoryWallpaperCard" : "WallpaperCard"; });

// The expected image frame for a device class and card type.
struct CardSize {
    ui::qt::DeviceClass device;
    bool slotCard;
    double width, height;
};

class CardSizeTest : public AppHarness, public ::testing::WithParamInterface<CardSize> {};

TEST_P(CardSizeTest, ImageFrameFollowsTheDeviceClass) {
    const CardSize c = GetParam();
    show([c] { return ui::component<CardHost>(std::int64_t{1}, c.slotCard); }, c.device);
    auto image = driver->find("image:Wallpaper1");
    ASSERT_TRUE(image);
    EXPECT_DOUBLE_EQ(image->frame.width(), c.width);
    EXPECT_DOUBLE_EQ(image->frame.height(), c.height);
}

// The plain card is 200 × 350 on tablet and 160 × 280 on phone. The category card is 170 × 250 on
// both, because its width comes from the frame.
INSTANTIATE_TEST_SUITE_P(Sizes, CardSizeTest,
                         ::testing::Values(CardSize{ui::qt::DeviceClass::tablet, false, 200, 350},
                                           CardSize{ui::qt::DeviceClass::phone, false, 160, 280},
                                           CardSize{ui::qt::DeviceClass::tablet, true, 170, 250},
                                           CardSize{ui::qt::DeviceClass::phone, true, 170, 250}));

}  // namespace
}  // namespace orvane::testing
