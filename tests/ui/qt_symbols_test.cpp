/*
 * Checks the symbol-name table against the bundled icon font. Each name the screens draw must
 * resolve to a codepoint that the loaded font has a glyph for, and no two names may share one.
 * Unknown names resolve to nothing, and resolveSymbol writes one stderr line per distinct unknown
 * name.
 */
#include "ui/symbols.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QRawFont>

#include <set>
#include <string>

#include "qt_test_app.h"
#include "ui/qt/fonts.h"

namespace orvane::ui {
namespace {

// Every symbol name the screens and the host's own chrome draw.
const char* const kUsedSymbols[] = {
    "house.fill", "square.grid.2x2.fill", "heart.fill", "heart", "heart.slash.fill", "gearshape.fill",
    "clock.fill", "star.fill", "arrow.down.circle.fill", "square.and.arrow.up.fill", "leaf.fill",
    "paintbrush.fill", "sparkles", "building.2.fill", "square.grid.3x3.fill", "circle.grid.2x2.fill",
    "moon.fill", "paintpalette.fill", "chevron.right", "chevron.left", "app.fill", "sun.max.fill",
    "circle.lefthalf.filled", "photo.fill", "lock.shield.fill", "xmark", "xmark.circle.fill", "doc.on.doc",
    "square.and.arrow.down", "photo.on.rectangle", "checkmark", "chevron.up.chevron.down",
};

TEST(Symbols, EveryUsedNameHasADistinctGlyphThatTheIconFontDraws) {
    qt::testing::ensureGuiApp();
    // Fonts must be loaded before symbolFont can use the icon family; an empty family means the
    // font file was not found.
    const QString family = qt::loadFonts().symbols;
    ASSERT_FALSE(family.isEmpty()) << "icon font not found";
    const QRawFont raw = QRawFont::fromFont(qt::symbolFont(24));
    ASSERT_TRUE(raw.isValid());
    // A codepoint already in the set means two names map to the same glyph.
    std::set<char32_t> seen;
    for (const char* name : kUsedSymbols) {
        SCOPED_TRACE(name);
        const auto cp = symbolCodepoint(name);
        ASSERT_TRUE(cp.has_value());
        EXPECT_TRUE(raw.supportsCharacter(static_cast<uint>(*cp)));
        EXPECT_TRUE(seen.insert(*cp).second) << "two names share a glyph";
    }
}

TEST(Symbols, UnknownNamesResolveToNothingAndAreReportedOnce) {
    // Matching is exact: the empty name, a prefix and an extended name all fail.
    EXPECT_FALSE(symbolCodepoint("").has_value());
    EXPECT_FALSE(symbolCodepoint("heart.fil").has_value());
    EXPECT_FALSE(symbolCodepoint("heart.fill.x").has_value());

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(resolveSymbol("no.such.symbol").has_value());
    EXPECT_FALSE(resolveSymbol("no.such.symbol").has_value());
    EXPECT_FALSE(resolveSymbol("another.unknown").has_value());
    EXPECT_TRUE(resolveSymbol("star.fill").has_value());
    // The repeated unknown name adds no second line, and the known name adds none at all.
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "orvane: unknown symbol \"no.such.symbol\"\norvane: unknown symbol \"another.unknown\"\n");
}

}  // namespace
}  // namespace orvane::ui
