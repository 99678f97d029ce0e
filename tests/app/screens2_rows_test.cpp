// The row rule of the wallpaper lists, the category list and the favourites screen.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "components/wallpaper_rows.h"
#include "screens/category_detail_view.h"
#include "screens/favorites_view.h"
#include "screens2_harness.h"

namespace orvane::testing {
namespace {

using catalog::WallpaperCategory;
using components::rowRuleEntry;
using components::RowRuleEntry;
using ui::qt::DeviceClass;
using Slots = std::vector<std::optional<std::size_t>>;

// Stands for a spacer in the expected rows, so a Slots value reads as {150, 151, none}.
constexpr auto none = std::nullopt;

// ---- the rule itself, entry by entry

struct EntryCase {
    std::size_t count;
    bool tablet;
    std::size_t index;
    // What rowRuleEntry answers for entry index of a list of count entries: whether an ad slot
    // stands there, and the row that starts there, empty when none does.
    RowRuleEntry expected;
};

class RowRuleEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(RowRuleEntryTest, GivesTheAdSlotAndTheRowThatStartsThere) {
    const auto& c = GetParam();
    EXPECT_EQ(rowRuleEntry(c.index, c.count, c.tablet), c.expected);
}

// Phone, 152 entries: entry 10 is even and a multiple of ten, so it gets the ad and the row {10,
// 11}, while entry 1 gets nothing; with 153, entry 152 starts a last row padded by one spacer.
// Tablet: 10 and 20 are not multiples of 3, so they carry the ad alone, while 30 carries both; a
// single entry fills its row with spacers.
INSTANTIATE_TEST_SUITE_P(
    Entries, RowRuleEntryTest,
    ::testing::Values(
        // phone: a row of two at every even index, the ad just before the row starting there
        EntryCase{152, false, 0, {false, Slots{0, 1}}}, EntryCase{152, false, 1, {false, {}}},
        EntryCase{152, false, 9, {false, {}}}, EntryCase{152, false, 10, {true, Slots{10, 11}}},
        EntryCase{152, false, 150, {true, Slots{150, 151}}}, EntryCase{153, false, 152, {false, Slots{152, none}}},
        // tablet: a row of three at every multiple of 3; entry 10 carries the ad alone (below the
        // row of 9, 10, 11), entry 30 the ad and then its row
        EntryCase{152, true, 9, {false, Slots{9, 10, 11}}}, EntryCase{152, true, 10, {true, {}}},
        EntryCase{152, true, 20, {true, {}}}, EntryCase{152, true, 30, {true, Slots{30, 31, 32}}},
        EntryCase{152, true, 150, {true, Slots{150, 151, none}}}, EntryCase{153, true, 150, {true, Slots{150, 151, 152}}},
        EntryCase{1, true, 0, {false, Slots{0, none, none}}}, EntryCase{1, false, 0, {false, Slots{0, none}}}));

// ---- the rule over whole lists

struct ListCase {
    std::size_t count;
    bool tablet;
    std::size_t rows;
    std::size_t ads;
    std::size_t spacers;
};

class RowRuleListTest : public ::testing::TestWithParam<ListCase> {};

// Adds up, over every entry, the rows, ad slots and spacers, and collects the non-spacer indices
// in the order the rows give them.
TEST_P(RowRuleListTest, PlacesEveryWallpaperOnceWithAnAdAtEachTenth) {
    const auto& c = GetParam();
    std::size_t rows = 0, ads = 0, spacers = 0;
    std::vector<std::size_t> placed;
    for (std::size_t i = 0; i < c.count; ++i) {
        const RowRuleEntry e = rowRuleEntry(i, c.count, c.tablet);
        ads += e.adSlot;
        // An entry without a row may still carry an ad, already counted above.
        if (e.row.empty()) continue;
        ++rows;
        for (const auto& slot : e.row) {
            if (slot) placed.push_back(*slot);
            else ++spacers;
        }
    }
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(ads, c.ads);
    EXPECT_EQ(spacers, c.spacers);
    // placed must equal 0 through count - 1 exactly, which rules out gaps, repeats and reordering.
    std::vector<std::size_t> all(c.count);
    for (std::size_t i = 0; i < c.count; ++i) all[i] = i;
    EXPECT_EQ(placed, all) << "each wallpaper once, in list order";
}

// Phone 152: 76 rows of two, and ads at 10, 20 ... 150 make 15. Phone 153: a 77th row with one
// spacer. Tablet 152: 51 rows of three hold 153 places, one a spacer; 153 fills them exactly. Ten
// entries have no entry 10 and so no ad; an eleventh brings one ad, plus a row of one and a spacer
// on a phone, or a fourth row 9, 10 and a spacer on a tablet.
INSTANTIATE_TEST_SUITE_P(Lists, RowRuleListTest,
                         ::testing::Values(ListCase{152, false, 76, 15, 0}, ListCase{153, false, 77, 15, 1},
                                           ListCase{152, true, 51, 15, 1}, ListCase{153, true, 51, 15, 0},
                                           ListCase{10, false, 5, 0, 0}, ListCase{11, false, 6, 1, 1},
                                           ListCase{11, true, 4, 1, 1}, ListCase{0, true, 0, 0, 0}));

// ---- the category list on screen

class CategoryListTest : public Screens2Harness, public ::testing::WithParamInterface<DeviceClass> {
protected:
    bool tablet() const { return GetParam() == DeviceClass::tablet; }
    void showCategory(WallpaperCategory category) {
        // Wrapped in a navigation view, where the category's title shows, and laid out for the
        // device class under test.
        show([category] { return ui::NavigationView(ui::component<screens::CategoryDetailView>(category)); },
             GetParam());
    }
};

TEST_P(CategoryListTest, ColorfulHoldsAllItsCardsInRowsWithFifteenAdSlots) {
    const auto list = viewModel->wallpapersFor(WallpaperCategory::colorful);
    ASSERT_EQ(list.size(), 153u);
    showCategory(WallpaperCategory::colorful);
    EXPECT_TRUE(exists("text:\"Colorful\"")) << "titled with the category's display text";

    // this-> is needed because the name scan already refers to the variable being declared on this
    // line.
    const WallpaperListScan scan = this->scan(list);
    EXPECT_EQ(scan.cards.size(), 153u);
    EXPECT_EQ(scan.adBefore.size(), 15u);
    EXPECT_TRUE(scan.adsBetweenCards);
    const auto rows = scan.rows();
    // From the row rule for 153 entries: 51 rows of three on a tablet, 77 on a phone.
    EXPECT_EQ(rows.size(), tablet() ? 51u : 77u);
    const std::size_t width = tablet() ? 3 : 2;
    for (const auto& row : rows)
        if (row != scan.rowOf.at(list.back().name)) {
            EXPECT_EQ(row.size(), width);
        }
    // The last card, entry 152, starts its own row on a phone, where the spacer shows no image,
    // and closes the full row 150, 151, 152 on a tablet.
    EXPECT_EQ(scan.rowOf.at(list.back().name).size(), tablet() ? 3u : 1u);

    auto name = [&list](std::size_t i) { return list[i].name; };
    if (tablet()) {
        // Entry 10's ad stands below the row of 9, 10, 11; entry 30's above the row of 30, 31, 32.
        EXPECT_EQ(scan.rowOf.at(name(10)), (std::vector<std::string>{name(9), name(10), name(11)}));
        // The slot below the row 9, 10, 11 is keyed by the first card after it, 12, with 11 the
        // last card before it.
        EXPECT_EQ(scan.adBefore.at(name(12)), name(11));
        // The slot at 30 comes before its row, so it sits after 29, the end of the row 27, 28, 29.
        EXPECT_EQ(scan.adBefore.at(name(30)), name(29));
        EXPECT_EQ(scan.rowOf.at(name(30)), (std::vector<std::string>{name(30), name(31), name(32)}));
    } else {
        EXPECT_EQ(scan.adBefore.at(name(10)), name(9));
        EXPECT_EQ(scan.rowOf.at(name(10)), (std::vector<std::string>{name(10), name(11)}));
    }
    // Only the slots that came into view asked for an ad: all fifteen, once each.
    EXPECT_EQ(nativeLoaderCount(), 15u);
}

TEST_P(CategoryListTest, ACardOpensThePagerOverTheWholeCategoryAtThatWallpaper) {
    const auto list = viewModel->wallpapersFor(WallpaperCategory::space);
    showCategory(WallpaperCategory::space);
    // The space category shows the title Sci-Fi.
    EXPECT_TRUE(exists("text:\"Sci-Fi\""));
    // Brings entry 3 fully on screen before it is tapped.
    ASSERT_TRUE(driver->scrollTo("image:" + list[3].name));
    ASSERT_TRUE(tap("image:" + list[3].name));
    // Pages count from 1, so entry 3 is page 4.
    EXPECT_TRUE(exists("text:\"page 4 of 152\"")) << "the pager over the whole category, at entry 3";
    EXPECT_TRUE(exists("image:" + list[3].name));
    // Paging runs on through the category, past the row that held the card.
    for (std::size_t i = 4; i <= 6; ++i) {
        driver->swipe(ui::qt::SwipeDirection::left);
        settle();
        EXPECT_TRUE(exists("image:" + list[i].name)) << "page " << i;
    }
}

TEST_P(CategoryListTest, AHeartTappedInTheListShowsOnTheRebuiltCard) {
    const auto list = viewModel->wallpapersFor(WallpaperCategory::nature);
    showCategory(WallpaperCategory::nature);
    EXPECT_FALSE(exists("symbol:heart.fill"));
    // The check on list[0] relies on the first outline heart found being the first card's.
    ASSERT_TRUE(tap("symbol:heart"));
    EXPECT_TRUE(viewModel->favorites().contains(list[0].id));
    EXPECT_TRUE(exists("symbol:heart.fill"));
}

INSTANTIATE_TEST_SUITE_P(Devices, CategoryListTest, ::testing::Values(DeviceClass::phone, DeviceClass::tablet),
                         [](const auto& info) { return info.param == DeviceClass::tablet ? "tablet" : "phone"; });

// ---- the favourites screen

class FavoritesTest : public Screens2Harness, public ::testing::WithParamInterface<DeviceClass> {
protected:
    bool tablet() const { return GetParam() == DeviceClass::tablet; }
    void showFavorites() {
        show([] { return ui::component<screens::FavoritesView>(); }, GetParam());
    }
    void addFavorites(const std::vector<std::int64_t>& ids) {
        // Toggles, so adding an id that is already a favourite removes it, as the empty-state test
        // does with 42.
        for (auto id : ids) viewModel->toggleFavorite(record(id));
    }
};

TEST_P(FavoritesTest, WithoutFavoritesOnlyTheEmptyStateShows) {
    showFavorites();
    EXPECT_TRUE(exists("symbol:heart.slash.fill"));
    EXPECT_TRUE(exists("text:\"No Favorites Yet\""));
    EXPECT_TRUE(exists("text:\"Start adding wallpapers to your favorites\""));
    // With no names the scan takes only the tree as it stands, without scrolling.
    EXPECT_TRUE(scan({}).cards.empty()) << "no list";
    EXPECT_FALSE(exists("id:nativeAd"));

    // Adding one elsewhere brings up the list; removing it brings the empty state back.
    addFavorites({42});
    settle();
    EXPECT_TRUE(exists("image:Wallpaper42"));
    EXPECT_FALSE(exists("text:\"No Favorites Yet\""));
    addFavorites({42});
    settle();
    EXPECT_TRUE(exists("text:\"No Favorites Yet\""));
}

TEST_P(FavoritesTest, ListsFavoritesInCatalogueOrderWhateverTheOrderAdded) {
    // Added out of order; the stray favourite with id 5000 has no catalogue entry and must not
    // show, so exactly three cards are expected.
    addFavorites({900, 5, 300});
    catalog::Wallpaper stray = record(1);
    stray.id = 5000;  // not in the catalogue
    viewModel->toggleFavorite(stray);
    showFavorites();
    const WallpaperListScan scan = this->scan({record(5), record(300), record(900)});
    EXPECT_EQ(scan.cards, (std::set<std::string>{"Wallpaper5", "Wallpaper300", "Wallpaper900"}));
    if (tablet()) {
        EXPECT_EQ(scan.rowOf.at("Wallpaper5"), (std::vector<std::string>{"Wallpaper5", "Wallpaper300", "Wallpaper900"}));
    } else {
        // On a phone the three make a row of two and then a row holding 900 alone.
        EXPECT_EQ(scan.rowOf.at("Wallpaper5"), (std::vector<std::string>{"Wallpaper5", "Wallpaper300"}));
        EXPECT_EQ(scan.rowOf.at("Wallpaper900"), (std::vector<std::string>{"Wallpaper900"}));
    }
}

TEST_P(FavoritesTest, TheThirdFavoriteOpensThePagerOverTheFavoritesOnly) {
    // In catalogue order these are 5, 12, 300, 900, so 300 is the third of four and the next page
    // is 900.
    addFavorites({900, 5, 300, 12});
    showFavorites();
    ASSERT_TRUE(tap("image:Wallpaper300"));
    EXPECT_TRUE(exists("text:\"page 3 of 4\""));
    EXPECT_TRUE(exists("image:Wallpaper300"));
    driver->swipe(ui::qt::SwipeDirection::left);
    settle();
    EXPECT_TRUE(exists("image:Wallpaper900")) << "the next favourite, not the next in the catalogue";
}

TEST_P(FavoritesTest, RemovingTheFirstOfElevenRemovesTheAdSlot) {
    // Eleven favourites make entry 10, id 1217, the only one with an ad slot.
    const std::vector<std::int64_t> ids{3, 8, 15, 120, 121, 122, 400, 401, 777, 1000, 1217};
    addFavorites(ids);
    showFavorites();
    std::vector<catalog::Wallpaper> list;
    for (auto id : ids) list.push_back(record(id));
    WallpaperListScan scan = this->scan(list);
    ASSERT_EQ(scan.adBefore.size(), 1u);
    // Tablet rows start at 0, 3, 6 and 9, so 1217 shares the last row with 1000, and the ad that
    // entry 10 carries alone comes after that row and ends the list, which the scan keys as "".
    if (tablet()) {
        // Just after the row of entries 9 and 10 and a spacer.
        EXPECT_EQ(scan.rowOf.at("Wallpaper1217"), (std::vector<std::string>{"Wallpaper1000", "Wallpaper1217"}));
        EXPECT_EQ(scan.adBefore.begin()->first, "") << "the slot closes the list";
        EXPECT_EQ(scan.adBefore.begin()->second, "Wallpaper1217");
    } else {
        // Just before the row of entry 10 and a spacer.
        EXPECT_EQ(scan.adBefore.begin()->first, "Wallpaper1217");
        // The spacer shows no image, so the scan sees a row of one.
        EXPECT_EQ(scan.rowOf.at("Wallpaper1217"), (std::vector<std::string>{"Wallpaper1217"}));
    }

    // The first card's heart, tapped in the list itself.
    scrollToTop();
    ASSERT_TRUE(tap("symbol:heart.fill"));
    EXPECT_FALSE(viewModel->favorites().contains(3));
    // The expected names drop the removed entry so the scan walks ten cards.
    list.erase(list.begin());
    scan = this->scan(list);
    EXPECT_EQ(scan.cards.size(), 10u);
    // Ten favourites have no entry 10, so no slot remains.
    EXPECT_FALSE(exists("id:nativeAd"));
    EXPECT_TRUE(scan.adBefore.empty());
}

INSTANTIATE_TEST_SUITE_P(Devices, FavoritesTest, ::testing::Values(DeviceClass::phone, DeviceClass::tablet),
                         [](const auto& info) { return info.param == DeviceClass::tablet ? "tablet" : "phone"; });

}  // namespace
}  // namespace orvane::testing
