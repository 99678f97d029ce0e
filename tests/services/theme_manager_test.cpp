/*
 * Tests the app theme setting. Themes convert to and from exact, case-sensitive raw strings.
 * ThemeManager reads the "appTheme" preference when it is built and falls back to system for a
 * missing, unknown or non-string value, without writing anything. Every setCurrentTheme call
 * notifies observers before the value changes and then stores the raw string, even when the theme
 * is unchanged.
 */
#include "services/theme_manager.h"

#include <gtest/gtest.h>

namespace orvane::services {
namespace {

using platform::MemoryPreferences;
using platform::PrefValue;

TEST(AppTheme, RawValuesRoundTripExactly) {
    // The full list, in this order, is light, dark and system.
    EXPECT_EQ(kAllAppThemes, (std::array{AppTheme::light, AppTheme::dark, AppTheme::system}));
    for (AppTheme theme : kAllAppThemes) EXPECT_EQ(appThemeFromRawValue(rawValue(theme)), theme);
    EXPECT_EQ(rawValue(AppTheme::dark), "Dark");
    // Parsing is exact: wrong case, extra whitespace, an empty string and unknown words all fail.
    for (const char* text : {"dark", "Dark ", "DARK", "", "Light\n", "Auto"}) {
        EXPECT_FALSE(appThemeFromRawValue(text)) << '"' << text << '"';
    }
}

TEST(ThemeManager, StartsWithTheStoredThemeWithoutNotifyingOrWriting) {
    struct Case {
        std::optional<PrefValue> stored;
        AppTheme expected;
    };
    const Case cases[] = {
        {std::nullopt, AppTheme::system},
        {PrefValue("Dark"), AppTheme::dark},
        {PrefValue("Light"), AppTheme::light},
        {PrefValue("System"), AppTheme::system},
        {PrefValue("dark"), AppTheme::system},
        {PrefValue("Dark "), AppTheme::system},
        {PrefValue(std::int64_t{1}), AppTheme::system},
        {PrefValue(true), AppTheme::system},
        {PrefValue(PrefValue::Array{PrefValue("Dark")}), AppTheme::system},
    };
    for (const auto& c : cases) {
        MemoryPreferences prefs;
        if (c.stored) prefs.setObject("appTheme", *c.stored);
        const auto writesBefore = prefs.writeCount();
        ThemeManager manager(prefs);
        EXPECT_EQ(manager.currentTheme(), c.expected);
        EXPECT_EQ(prefs.writeCount(), writesBefore);
        // An unrecognised stored value is left in place rather than replaced with the fallback.
        EXPECT_EQ(prefs.objectForKey("appTheme"), c.stored);  // unknown text stays as it was
    }
}

TEST(ThemeManager, EveryWriteNotifiesAndStoresEvenTheSameCase) {
    MemoryPreferences prefs;
    ThemeManager manager(prefs);
    int notified = 0;
    // Starts at dark so the check at 521 can tell that the observer ran and saw the old value,
    // system.
    AppTheme seenAtNotification = AppTheme::dark;
    auto sub = manager.objectWillChange().subscribe([&] {
        ++notified;
        seenAtNotification = manager.currentTheme();
    });

    manager.setCurrentTheme(AppTheme::light);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(seenAtNotification, AppTheme::system);  // told before the change
    EXPECT_EQ(prefs.objectForKey("appTheme"), PrefValue("Light"));

    manager.setCurrentTheme(AppTheme::light);
    EXPECT_EQ(notified, 2);
    // Setting the same theme again still writes the key a second time.
    EXPECT_EQ(prefs.writtenKeys(), (std::vector<std::string>{"appTheme", "appTheme"}));

    manager.setCurrentTheme(AppTheme::dark);
    EXPECT_EQ(ThemeManager(prefs).currentTheme(), AppTheme::dark);  // a relaunch
}

}  // namespace
}  // namespace orvane::services
