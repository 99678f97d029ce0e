// The detail pager and its pages: start page, page-change and appearance reports, the order of
// the page's actions, the shared sheet.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app_harness.h"
#include "screens/wallpaper_detail_content.h"
#include "screens/wallpaper_detail_view.h"

namespace orvane::testing {
namespace {

using ::testing::ElementsAre;
using ui::qt::SwipeDirection;

// Keeps the order of `ids`, not catalogue order. An id with no record is skipped, and an id
// matching several records adds each of them. For example, ids {20, 10} give [record 20, record
// 10].
std::vector<catalog::Wallpaper> recordsWithIds(const catalog::WallpaperViewModel& viewModel,
                                               const std::vector<std::int64_t>& ids) {
    std::vector<catalog::Wallpaper> list;
    for (auto id : ids)
        for (const auto& w : viewModel.wallpapers())
            if (w.id == id) list.push_back(w);
    return list;
}

// Depth-first search of the accessibility tree for an exact label match; it stops at the first
// hit.
bool containsText(const ui::AccessibilityNode& node, const std::string& text) {
    if (node.label == text) return true;
    for (const auto& child : node.children)
        if (containsText(child, text)) return true;
    return false;
}

// A screen with a link that pushes the pager over `list` from `tapped`.
struct PagerLauncher {
    catalog::Wallpaper tapped;
    std::optional<std::vector<catalog::Wallpaper>> list;

    // Copies the fields so the link's destination closure owns them, and the pager is built afresh
    // on each push.
    ui::View body(ui::Context&) const {
        auto t = tapped;
        auto l = list;
        return ui::NavigationView(ui::NavigationLink(
            [t, l] { return ui::component<screens::WallpaperDetailView>(t, l); }, ui::TextVerbatim("Open")));
    }
};

class PagerTest : public AppHarness {
protected:
    // A null `ids` passes a null list to the pager, while an empty vector passes an empty list.
    // record() throws out_of_range for an unknown tapped id. The ASSERT leaves only this helper on
    // failure.
    void open(std::int64_t tappedId, std::optional<std::vector<std::int64_t>> ids) {
        std::optional<std::vector<catalog::Wallpaper>> list;
        if (ids) list = recordsWithIds(*viewModel, *ids);
        catalog::Wallpaper tapped = record(tappedId);
        show([tapped, list] { return ui::component<PagerLauncher>(tapped, list); });
        ASSERT_TRUE(tap("text:\"Open\""));
    }
    void swipe(SwipeDirection direction) {
        driver->swipe(direction);
        settle();
    }
    // Escape pops the pushed page or closes an open sheet.
    void back() {
        host->runtime().key(ui::Key::escape);
        settle();
    }
    // Whether the page on display shows this wallpaper.
    bool showing(std::int64_t id) { return exists("image:Wallpaper" + std::to_string(id)); }
    // The info card sits below the image: scroll it into view first.
    bool shown(const std::string& query) { return driver->scrollTo(query); }
    // Short-circuits, so nothing is tapped when the query cannot be scrolled into view.
    bool tapInCard(const std::string& query) { return shown(query) && tap(query); }
};

// The cases show that the index is the first match (b, b gives 1). An absent id, an empty list and
// no list all give 0.
TEST(WallpaperDetailViewStart, StartsAtTheFirstElementWithTheTappedId) {
    catalog::Wallpaper a, b, c;
    a.id = 10;
    b.id = 20;
    c.id = 30;
    struct Case {
        std::optional<std::vector<catalog::Wallpaper>> list;
        catalog::Wallpaper tapped;
        int start;
    };
    catalog::Wallpaper absent;
    absent.id = 99;
    const Case cases[] = {
        {std::vector{a, b, c}, b, 1},
        {std::vector{a, b, c}, c, 2},
        {std::vector{a, b, b}, b, 1},
        {std::vector{a, b, c}, absent, 0},
        {std::vector<catalog::Wallpaper>{}, b, 0},
        {std::nullopt, b, 0},
    };
    for (const auto& c : cases) {
        screens::WallpaperDetailView view(c.tapped, c.list);
        EXPECT_EQ(view.initialIndex(), c.start) << "tapped " << c.tapped.id;
    }
}

// "page 2 of 3" is index 1 counted from one. The single view is the push's appearance.
TEST_F(PagerTest, OpensOnTheTappedPageAndPagesThroughTheList) {
    open(20, std::vector<std::int64_t>{10, 20, 30});
    EXPECT_TRUE(showing(20));
    EXPECT_TRUE(exists("text:\"page 2 of 3\""));
    EXPECT_EQ(adManager->viewCount.get(), 1);

    swipe(SwipeDirection::left);
    EXPECT_TRUE(showing(30));
    swipe(SwipeDirection::right);
    swipe(SwipeDirection::right);
    EXPECT_TRUE(showing(10));
}

// The first change after a push only records the index. Here three swipes count 2.
TEST_F(PagerTest, TheFirstPageChangeOnlyNotesTheIndex) {
    open(10, std::vector<std::int64_t>{10, 20, 30, 40});
    swipe(SwipeDirection::left);  // 0 -> 1: noted
    EXPECT_EQ(adManager->carouselScrollCount.get(), 0);
    swipe(SwipeDirection::left);  // 1 -> 2
    swipe(SwipeDirection::right); // 2 -> 1
    EXPECT_EQ(adManager->carouselScrollCount.get(), 2);
    EXPECT_EQ(adManager->viewCount.get(), 1) << "swiping is not an appearance";

    // A new push starts over: its first change is again only noted.
    back();
    ASSERT_TRUE(tap("text:\"Open\""));
    EXPECT_EQ(adManager->viewCount.get(), 2);
    swipe(SwipeDirection::left);
    EXPECT_EQ(adManager->carouselScrollCount.get(), 2);
    swipe(SwipeDirection::left);
    EXPECT_EQ(adManager->carouselScrollCount.get(), 3);
}

// Both a null list and an empty list give a single page without the "page 1 of 1" text, on which a
// swipe counts no page change.
TEST_F(PagerTest, WithoutAListShowsOneScrollingPage) {
    for (auto list : {std::optional<std::vector<std::int64_t>>{}, std::optional<std::vector<std::int64_t>>{std::vector<std::int64_t>{}}}) {
        // Reset so that the second iteration's appearance is checked on its own.
        adManager->viewCount = 0;
        open(42, list);
        EXPECT_TRUE(showing(42));
        EXPECT_FALSE(exists("text:\"page 1 of 1\""));
        EXPECT_EQ(adManager->viewCount.get(), 1);
        swipe(SwipeDirection::left);
        EXPECT_EQ(adManager->carouselScrollCount.get(), 0);
    }
}

TEST_F(PagerTest, ThePageShowsTheCatalogueRecordAndRebuildsAfterItsActions) {
    open(20, std::vector<std::int64_t>{10, 20, 30});
    const auto before = record(20);
    EXPECT_TRUE(shown("text:\"Wallpaper20\""));
    EXPECT_TRUE(shown("text:\"" + std::to_string(before.shareCount) + "\""));
    EXPECT_TRUE(shown("text:\"" + std::string(before.category.rawValue()) + "\""));

    ASSERT_TRUE(tapInCard("symbol:heart"));
    EXPECT_TRUE(viewModel->favorites().contains(20));
    EXPECT_EQ(adManager->favoriteCount.get(), 1);
    EXPECT_TRUE(exists("symbol:heart.fill"));
    ASSERT_TRUE(tapInCard("symbol:heart.fill"));
    EXPECT_FALSE(viewModel->favorites().contains(20));
    EXPECT_EQ(adManager->favoriteCount.get(), 1) << "removing a favourite records nothing";
}

// Swiping to record 20 first shows that the sheet offers the page on display, not the tapped
// record 10.
TEST_F(PagerTest, ShareCountsBeforeReportingAndSharesThePageOnDisplay) {
    open(10, std::vector<std::int64_t>{10, 20, 30});
    swipe(SwipeDirection::left);
    log.clear();
    const auto shares = record(20).shareCount;

    ASSERT_TRUE(tapInCard("text:\"Share\""));
    const auto sheet = driver->find("id:shareSheet");
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(containsText(*sheet, "Wallpaper20"))
        << "the sheet offers the page on display";
    EXPECT_EQ(record(20).shareCount, shares + 1);
    // The page reports in the opposite order to the cards: the catalogue record changes first,
    // then the ad counter.
    EXPECT_THAT(log, ElementsAre("catalog", "ad"));
    back();  // closes the sheet
    EXPECT_TRUE(shown("text:\"" + std::to_string(shares + 1) + "\"")) << "the page shows the new count";

    EXPECT_FALSE(exists("id:shareSheet"));
    log.clear();
    ASSERT_TRUE(tapInCard("text:\"Share\""));
    EXPECT_EQ(presentations(), 1u);
    // The catalogue entry is plain "catalog" because no interstitial had been presented when it
    // was announced. The two ad-manager announcements follow.
    EXPECT_THAT(log, ElementsAre("catalog", "ad", "ad")) << "the count changes before the interstitial";
}

struct RatingText {
    double rating;
    const char* text;
};

// Rounds to one decimal and always prints it, so 4.96 gives "5.0" and 4.24 gives "4.2".
TEST(WallpaperDetailFormat, RatingHasOneDigitAfterAFullStop) {
    const RatingText cases[] = {{3.5, "3.5"}, {5.0, "5.0"}, {4.96, "5.0"}, {4.24, "4.2"}, {4.0, "4.0"}};
    for (const auto& c : cases) EXPECT_EQ(screens::formatRating(c.rating), c.text) << c.rating;
}

}  // namespace
}  // namespace orvane::testing
