/*
 * Builds the Settings screen as a navigation view holding a list of five sections over a faint
 * diagonal gradient. body reads the theme and review managers from the environment and keeps one
 * local flag, showPrivacyPolicy. The last section's button sets that flag, and the sheet modifier,
 * bound to the same flag, presents PrivacyPolicyView while it is true. The theme picker works
 * through a binding whose getter and setter call the theme manager, so the picker keeps no copy of
 * the theme. The Features section is generated from the kFeatures table, one FeatureRow per entry,
 * in table order.
 */
#include "screens/settings_view.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "components/feature_row.h"
#include "platform/services_registry.h"
#include "screens/privacy_policy_view.h"
#include "services/theme_manager.h"

namespace orvane::screens {
namespace {

using namespace ui;
using services::AppTheme;

// The shared label of the two button rows.
View buttonRowLabel(const std::string& symbol, Color symbolColor, const std::string& titleKey) {
    // Icon, title, a spacer that pushes the chevron to the trailing edge, then a small secondary
    // chevron; nullopt passes no explicit spacing to the stack.
    return HStack(VerticalAlignment::center, std::nullopt,
                  {
                      SystemImage(symbol).foregroundStyle(symbolColor),
                      Text(titleKey),
                      Spacer(),
                      SystemImage("chevron.right").foregroundStyle(Color::secondary()).font(Font::caption()),
                  });
}

View appInformationRow() {
    return HStack(VerticalAlignment::center, std::nullopt,
                  {
                      SystemImage("app.fill").foregroundStyle(Color::purple()).font(Font::title2()),
                      VStack(HorizontalAlignment::leading, 4,
                             {
                                 Text("Orvane").font(Font::headline()),
                                 Text("Version 1.0.0").font(Font::caption()).foregroundStyle(Color::secondary()),
                             }),
                  })
        .padding(Edge::vertical, 8);
}

// Raw C strings let the table below be constexpr; body copies each field into a std::string when
// it builds a row.
struct Feature {
    const char* icon;
    const char* title;
    const char* description;
};

// The order here is the order of the Features section; adding an entry adds one row with no other
// change.
constexpr Feature kFeatures[] = {
    {"photo.fill", "1217 HD Wallpapers", "High quality 8K wallpapers"},
    {"star.fill", "Top Rated Collection", "Curated by community ratings"},
    {"heart.fill", "Favorites", "Save your favorite wallpapers"},
    {"square.grid.2x2.fill", "8 Categories", "Organized by themes"},
    {"arrow.down.circle.fill", "Easy Download", "Download with one tap"},
};

// Maps each theme to the symbol shown beside its name in the picker.
std::string themeSymbol(AppTheme theme) {
    switch (theme) {
        case AppTheme::light: return "sun.max.fill";
        case AppTheme::dark: return "moon.fill";
        case AppTheme::system: return "circle.lefthalf.filled";
    }
    // Reached only by a value outside the three enumerators, such as one cast from an out-of-range
    // integer; it gives the same symbol as system.
    return "circle.lefthalf.filled";
}

}  // namespace

void SettingsView::rateApp(services::ReviewManager& reviewManager) {
    auto scene = platform::windowSceneProvider().firstWindowScene();
    if (!scene) return;
    platform::storeReview().requestReview(*scene);
    // Runs right after the request, with nothing checked about its outcome; it is skipped only
    // together with the request when there is no scene.
    reviewManager.markAsReviewed();
}

ui::View SettingsView::themeLabel(AppTheme theme) {
    // TextVerbatim shows the raw value as written, so the options read "Light", "Dark" and
    // "System".
    return HStack(VerticalAlignment::center, std::nullopt,
                  {SystemImage(themeSymbol(theme)), TextVerbatim(std::string(services::rawValue(theme)))});
}

ui::View SettingsView::body(ui::Context& ctx) const {
    auto themeManager = ctx.environmentObjectPtr<services::ThemeManager>();
    auto reviewManager = ctx.environmentObjectPtr<services::ReviewManager>();
    // Keyed local state that starts false and is kept under this key across later body calls.
    auto showPrivacyPolicy = ctx.state<bool>("showPrivacyPolicy", false);

    // Captures the state handle by value, so the closure can run after this body call has
    // returned.
    auto openPrivacyPolicy = [showPrivacyPolicy] { showPrivacyPolicy.set(true); };

    std::vector<std::pair<AppTheme, View>> themeOptions;
    // One option per theme in kAllAppThemes order, so the picker lists Light, Dark, System.
    for (AppTheme theme : services::kAllAppThemes) themeOptions.emplace_back(theme, themeLabel(theme));
    // Both closures hold the shared_ptr, which keeps the theme manager alive as long as the
    // binding exists.
    Binding<AppTheme> currentTheme([themeManager] { return themeManager->currentTheme(); },
                                   [themeManager](AppTheme theme) { themeManager->setCurrentTheme(theme); });

    std::vector<View> featureRows;
    for (const auto& f : kFeatures)
        featureRows.push_back(component<components::FeatureRow>(std::string(f.icon), std::string(f.title),
                                                                std::string(f.description)));

    // Section order here is the order on screen: Actions, App Information, Appearance, Features,
    // then the untitled privacy section.
    auto list = List({
        ListSection{"Actions",
                    {Button([reviewManager] { rateApp(*reviewManager); },
                            buttonRowLabel("star.fill", Color::yellow(), "Rate App"))}},
        ListSection{"App Information", {appInformationRow()}},
        ListSection{"Appearance", {Picker("Theme", currentTheme, std::move(themeOptions))}},
        ListSection{"Features", std::move(featureRows)},
        ListSection{std::nullopt,
                    {Button(openPrivacyPolicy, buttonRowLabel("lock.shield.fill", Color::blue(), "Privacy Policy"))}},
    });

    // The ZStack draws the gradient first, so the list sits on top of it; ignoresSafeArea lets the
    // gradient run under the bars.
    return NavigationView(
        ZStack(Alignment::center,
               {
                   LinearGradient({Color::gray().opacity(0.1), Color::blue().opacity(0.1)}, UnitPoint::topLeading,
                                  UnitPoint::bottomTrailing)
                       .ignoresSafeArea(),
                   list,
               })
            .navigationTitle("Settings")
            .navigationBarTitleDisplayMode(TitleDisplayMode::large)
            .sheet(showPrivacyPolicy.binding(), [] { return component<PrivacyPolicyView>(); }));
}

}  // namespace orvane::screens
