/*
 * Checks the typed reads of MemoryPreferences. A real truncates to an integer (2.9 gives 2) and
 * turns into text with 17 significant digits. Numeric text parses ("12" gives 12), other text
 * reads as 0 and false, and true reads as 1. A list has no text form, and a missing key gives the
 * defaults.
 */
#include "platform/preferences.h"

#include <gtest/gtest.h>

namespace orvane::platform {
namespace {

TEST(PreferenceReads, TypedReadsFollowTheStoreRules) {
    MemoryPreferences store;
    store.setObject("int", PrefValue(std::int64_t{7}));
    store.setObject("real", PrefValue(2.9));
    store.setObject("text", PrefValue("12"));
    store.setObject("word", PrefValue("Dark"));
    store.setObject("flag", PrefValue(true));
    store.setObject("list", PrefValue(PrefValue::Array{PrefValue(1), PrefValue(2)}));

    struct Case { const char* key; std::int64_t integer; bool boolean; std::optional<std::string> text; bool isList; };
    const Case cases[] = {
        {"int", 7, true, "7", false},
        {"real", 2, true, "2.8999999999999999", false},
        {"text", 12, true, "12", false},
        {"word", 0, false, "Dark", false},
        {"flag", 1, true, "1", false},
        {"list", 0, false, std::nullopt, true},
        {"missing", 0, false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store.integerForKey(c.key), c.integer);
        EXPECT_EQ(store.boolForKey(c.key), c.boolean);
        EXPECT_EQ(store.stringForKey(c.key), c.text);
        EXPECT_EQ(store.arrayForKey(c.key).has_value(), c.isList);
    }
}

}  // namespace
}  // namespace orvane::platform
