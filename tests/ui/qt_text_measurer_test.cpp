/*
 * Tests QtTextMeasurer and layoutText with the body font. The tests cover line height, single-line
 * widths, word wrapping within an offered width, line limits ending in an ellipsis, and line
 * feeds. They also cover fallback to the colour emoji font and font choice for symbols, the
 * rounded design and weights. measure's size must match the size of the block that layoutText
 * builds, so the two are checked side by side.
 */
#include "ui/qt/text_measurer.h"

#include <gtest/gtest.h>

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <cmath>

#include "qt_test_app.h"
#include "ui/qt/fonts.h"
#include "ui/qt/text_layout.h"

namespace orvane::ui::qt {
namespace {

class QtTextMeasurerTest : public ::testing::Test {
protected:
    void SetUp() override { testing::ensureGuiApp(); }

    // Collects each laid-out line's text, so a layout can be compared with a plain list of
    // strings.
    static std::vector<QString> lineTexts(const TextBlock& block) {
        std::vector<QString> out;
        for (const auto& line : block.lines) out.push_back(line.text.text());
        return out;
    }

    QtTextMeasurer measurer;
    const Font body = Font::body();
};

TEST_F(QtTextMeasurerTest, OneLineUnboundedAndEmptyTextMeasuresNothing) {
    // One body line must fall between 17 and 26 points. Any one-line text is exactly that tall,
    // and empty text measures 0x0 even when width is offered.
    const double line = measurer.lineHeight(body);
    EXPECT_GT(line, 17.0);
    EXPECT_LT(line, 26.0);
    const Size one = measurer.measure("Top Rated", body, infinity, std::nullopt);
    EXPECT_GT(one.width, 40.0);
    EXPECT_DOUBLE_EQ(one.height, line);
    EXPECT_EQ(measurer.measure("", body, 100, std::nullopt), (Size{0, 0}));
    // Bigger and bolder text is wider.
    EXPECT_GT(measurer.measure("Top Rated", Font::largeTitle(), infinity, std::nullopt).width, one.width);
    EXPECT_GT(measurer.measure("Top Rated", body.weight(FontWeight::bold), infinity, std::nullopt).width, one.width);
}

TEST_F(QtTextMeasurerTest, WrapsAtWordBoundariesWithinTheOfferedWidth) {
    const std::string text = "Save your favorite wallpapers";
    const Size full = measurer.measure(text, body, infinity, std::nullopt);
    const double line = measurer.lineHeight(body);
    // Line counts come from rounding height over line height; for example, a height of 2.02 lines
    // rounds to 2. One point over the full width fits one line, 70% needs at least two, and 35%
    // needs at least three.
    struct Case {
        double width;
        int minLines;
    } cases[] = {{full.width + 1, 1}, {full.width * 0.7, 2}, {full.width * 0.35, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const Size s = measurer.measure(text, body, c.width, std::nullopt);
        EXPECT_LE(s.width, c.width + 1e-6);
        EXPECT_GE(std::lround(s.height / line), c.minLines);
        const TextBlock block = layoutText(text, body, c.width, std::nullopt);
        for (const auto& l : block.lines) {
            // Words are kept whole: every line starts at a word.
            EXPECT_TRUE(QString::fromStdString(text).contains(l.text.text()));
            EXPECT_FALSE(l.text.text().startsWith(' '));
        }
    }
    // A word wider than the line breaks inside the word.
    const Size narrow = measurer.measure("Wallpapers", body, 30, std::nullopt);
    EXPECT_LE(narrow.width, 30.0 + 1e-6);
    EXPECT_GE(std::lround(narrow.height / line), 3);
}

TEST_F(QtTextMeasurerTest, LineLimitKeepsTheFirstLinesAndCutsTheLastWithAnEllipsis) {
    const std::string text = "High quality wallpapers curated by community ratings for every screen";
    const double line = measurer.lineHeight(body);
    const Size free = measurer.measure(text, body, 120, std::nullopt);
    ASSERT_GT(std::lround(free.height / line), 2);

    // At 120 points the text needs more than two lines, so a limit of 2 keeps exactly two. The
    // second ends in U+2026 and stays within the width.
    const TextBlock two = layoutText(text, body, 120, 2);
    ASSERT_EQ(two.lines.size(), 2u);
    EXPECT_DOUBLE_EQ(two.size.height, 2 * line);
    EXPECT_TRUE(two.lines[1].text.text().endsWith(QChar(0x2026)));
    EXPECT_LE(two.lines[1].width, 120.0 + 1e-6);
    EXPECT_EQ(measurer.measure(text, body, 120, 2), two.size);

    // A limit above the line count changes nothing.
    EXPECT_EQ(measurer.measure(text, body, 120, 50), free);
    // Unbounded width with a limit of one: a single cut line only when lines follow.
    EXPECT_EQ(lineTexts(layoutText("Orvane", body, infinity, 1)), (std::vector<QString>{"Orvane"}));
}

TEST_F(QtTextMeasurerTest, LineFeedsBreakLines) {
    const double line = measurer.lineHeight(body);
    // A CR LF pair is one break: no empty line appears between "Dark" and "System".
    EXPECT_EQ(lineTexts(layoutText("Light\nDark\r\nSystem", body, infinity, std::nullopt)),
              (std::vector<QString>{"Light", "Dark", "System"}));
    EXPECT_DOUBLE_EQ(measurer.measure("Light\nDark", body, infinity, std::nullopt).height, 2 * line);
    // With a limit of one, the first line gets an ellipsis because a line follows it.
    EXPECT_EQ(lineTexts(layoutText("Light\nDark", body, infinity, 1)), (std::vector<QString>{QString("Light") + QChar(0x2026)}));
}

TEST_F(QtTextMeasurerTest, EmojiFallBackToTheColourEmojiFont) {
    const QString families = loadFonts().emoji;
    ASSERT_FALSE(families.isEmpty()) << "colour emoji font not found";
    // The glyph runs must include one drawn with the loaded colour emoji family, which shows the
    // fallback picked that font for the emoji.
    QTextLayout layout(QString::fromUtf8("Wow \xF0\x9F\x8C\x84"), qtFont(body));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    bool emojiRun = false;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        if (run.rawFont().familyName() == families) emojiRun = true;
    }
    EXPECT_TRUE(emojiRun);
    EXPECT_GT(measurer.measure("\xF0\x9F\x8C\x84", body, infinity, std::nullopt).width, 10.0);
}

TEST_F(QtTextMeasurerTest, SymbolsAndTheRoundedDesignUseTheirOwnFonts) {
    // The symbol box depends on the font alone: a known and an unknown name both measure 24x24 at
    // title3.
    EXPECT_EQ(measurer.measureSymbol("star.fill", Font::title3()), (Size{24, 24}));
    EXPECT_EQ(measurer.measureSymbol("no.such.symbol", Font::title3()), (Size{24, 24}));
    EXPECT_EQ(qtFont(Font::system(32, FontWeight::bold, FontDesign::rounded)).families().front(),
              loadFonts().rounded);
    EXPECT_EQ(qtFont(body).families().front(), loadFonts().text);
    // Headline maps to Qt's DemiBold weight.
    EXPECT_EQ(qtFont(Font::headline()).weight(), QFont::DemiBold);
}

}  // namespace
}  // namespace orvane::ui::qt
