/*
 * Builds the window's root tab view. It keeps a catalogue view model and a theme manager in state
 * slots and takes the shared ad and review managers from the environment. Each tab gets only the
 * objects it uses: the three catalogue tabs get the view model and ad manager, and Settings gets
 * the theme and review managers. The selected tab is a state integer bound to the TabView. The
 * theme manager's current theme sets the colour scheme for the whole tree.
 */
#include "app/main_tab_view.h"

#include "screens/categories_view.h"
#include "screens/favorites_view.h"
#include "screens/home_view.h"
#include "screens/settings_view.h"
#include "services/ad_manager.h"
#include "services/review_manager.h"

namespace orvane::app {

// Light and dark map to their schemes. System, and any value outside the enum, gives nullopt,
// leaving the scheme unset.
std::optional<ui::ColorScheme> preferredColorScheme(services::AppTheme theme) {
    switch (theme) {
        case services::AppTheme::light: return ui::ColorScheme::light;
        case services::AppTheme::dark: return ui::ColorScheme::dark;
        case services::AppTheme::system: return std::nullopt;
    }
    return std::nullopt;
}

ui::View MainTabView::body(ui::Context& ctx) const {
    using namespace ui;
    // Made once, in this order, for the lifetime of the root.
    auto viewModel = ctx.stateObject<catalog::WallpaperViewModel>(
        "viewModel", [] { return std::make_shared<catalog::WallpaperViewModel>(); });
    auto themeManager =
        ctx.stateObject<services::ThemeManager>("themeManager", [] { return std::make_shared<services::ThemeManager>(); });
    auto adManager = ctx.environmentObjectPtr<services::AdManager>();
    auto reviewManager = ctx.environmentObjectPtr<services::ReviewManager>();
    // The tab starts at 0, Home; the binding keeps the choice across re-evaluations.
    const State<int> selectedTab = ctx.state<int>("selectedTab", 0);

    return TabView(selectedTab.binding(),
                   {TabItem{0, "Home", "house.fill",
                            component<screens::HomeView>().environmentObject(viewModel).environmentObject(adManager)},
                    TabItem{1, "Categories", "square.grid.2x2.fill",
                            component<screens::CategoriesView>().environmentObject(viewModel).environmentObject(
                                adManager)},
                    TabItem{2, "Favorites", "heart.fill",
                            component<screens::FavoritesView>().environmentObject(viewModel).environmentObject(
                                adManager)},
                    TabItem{3, "Settings", "gearshape.fill",
                            component<screens::SettingsView>().environmentObject(themeManager).environmentObject(
                                reviewManager)}})
        .preferredColorScheme(preferredColorScheme(themeManager->currentTheme()))
        .accentColor(Color::purple());
}

}  // namespace orvane::app
