// The categories grid: columns, insets and spacings per device, and the list each card opens.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "components/category_card.h"
#include "screens/categories_view.h"
#include "screens2_harness.h"

namespace orvane::testing {
namespace {

using ui::qt::DeviceClass;

struct Card {
    std::string title;
    ui::Rect frame;
};

// The category cards on screen (links holding a text), in tree order.
void collectCards(const nlohmann::json& node, std::vector<Card>& out) {
    // A link yields one card per text child, all with the link's frame. The return stops the
    // descent, so nothing inside a link is searched further.
    if (node.value("role", "") == "link") {
        for (const auto& child : node.value("children", nlohmann::json::array()))
            if (child.value("role", "") == "text") {
                const auto& f = node.at("frame");
                out.push_back({child.value("label", ""),
                               ui::Rect{{f["x"].get<double>(), f["y"].get<double>()},
                                        {f["width"].get<double>(), f["height"].get<double>()}}});
            }
        return;
    }
    for (const auto& child : node.value("children", nlohmann::json::array())) collectCards(child, out);
}

// `rows` holds the expected titles row by row; `inset` is the horizontal margin on each side.
struct GridCase {
    DeviceClass device;
    std::vector<std::vector<std::string>> rows;
    double inset;
};

class CategoriesGridTest : public Screens2Harness, public ::testing::WithParamInterface<GridCase> {};

TEST_P(CategoriesGridTest, LaysTheEightCardsOutInColumnsWithTheirSpacings) {
    const auto& c = GetParam();
    show([] { return ui::component<screens::CategoriesView>(); }, c.device);
    // A 2000-point viewport puts every row on screen, so all eight cards are in the tree.
    host->setViewportSize({host->device().points.width, 2000});  // the whole grid on screen
    settle();
    std::vector<Card> cards;
    collectCards(ui::qt::toJson(driver->tree()), cards);
    ASSERT_EQ(cards.size(), 8u);

    const double width = host->device().points.width;
    // The first row is always full, so its size is the column count.
    const std::size_t columns = c.rows.front().size();
    // The width left after two insets and a 15-point gap between columns, split evenly. For a
    // 390-point phone: (390 − 40 − 15) / 2 = 167.5.
    const double column = (width - 2 * c.inset - 15 * static_cast<double>(columns - 1)) / static_cast<double>(columns);
    std::size_t k = 0;
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
        for (std::size_t col = 0; col < c.rows[r].size(); ++col, ++k) {
            SCOPED_TRACE(cards[k].title);
            EXPECT_EQ(cards[k].title, c.rows[r][col]);
            // A height of 180 with a row pitch of 200 leaves 20 points between rows.
            EXPECT_NEAR(cards[k].frame.height(), 180, 0.5);
            EXPECT_NEAR(cards[k].frame.width(), column, 0.5) << "a column's width, also in a short last row";
            EXPECT_NEAR(cards[k].frame.minX(), c.inset + static_cast<double>(col) * (column + 15), 0.5);
            EXPECT_NEAR(cards[k].frame.minY(), cards[0].frame.minY() + static_cast<double>(r) * 200, 0.5);
        }
    }
}

// Phones get two columns inside 20-point insets. Tablets get three inside 40-point insets, with a
// short last row of two cards.
INSTANTIATE_TEST_SUITE_P(
    Devices, CategoriesGridTest,
    ::testing::Values(GridCase{DeviceClass::phone,
                               {{"Nature", "Abstract"}, {"Sci-Fi", "Urban"}, {"Textures", "Minimalist"}, {"Monochrome", "Colorful"}},
                               20},
                      GridCase{DeviceClass::tablet,
                               {{"Nature", "Abstract", "Sci-Fi"}, {"Urban", "Textures", "Minimalist"}, {"Monochrome", "Colorful"}},
                               40}),
    [](const auto& info) { return info.param.device == DeviceClass::tablet ? "tablet" : "phone"; });

class CategoriesNavigationTest : public Screens2Harness {};

// The card's display text differs from its category: "Sci-Fi" opens the space list and "Textures"
// the animals list. Each list is checked through its first image.
TEST_F(CategoriesNavigationTest, ACardPushesItsCategoryListTitledWithItsDisplayText) {
    show([] { return ui::component<screens::CategoriesView>(); });
    ASSERT_TRUE(tap("text:\"Sci-Fi\""));
    EXPECT_TRUE(exists("text:\"Sci-Fi\""));
    const auto first = viewModel->wallpapersFor(catalog::WallpaperCategory::space).front();
    EXPECT_TRUE(exists("image:" + first.name)) << "the space category's list";
    EXPECT_FALSE(exists("text:\"Nature\""));

    // Back, and the "Textures" card opens the animals category.
    ASSERT_TRUE(tap("text:\"Categories\""));
    ASSERT_TRUE(tap("text:\"Textures\""));
    EXPECT_TRUE(exists("image:" + viewModel->wallpapersFor(catalog::WallpaperCategory::animals).front().name));
}

TEST(CategoryCardColors, UrbanAndMinimalistShareAGradientAndMonochromeEndsLighter) {
    using catalog::WallpaperCategory;
    using ui::Color;
    EXPECT_EQ(components::gradientColors(WallpaperCategory::city), components::gradientColors(WallpaperCategory::minimal));
    // The monochrome card's gradient ends in blue at 0.5 opacity, after two stops at 0.7.
    EXPECT_EQ(components::gradientColors(WallpaperCategory::dark),
              (std::vector<Color>{Color::purple().opacity(0.7), Color::indigo().opacity(0.7), Color::blue().opacity(0.5)}));
}

}  // namespace
}  // namespace orvane::testing
