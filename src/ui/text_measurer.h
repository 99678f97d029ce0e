#pragma once
// Text and symbol measurement, the only font knowledge layout needs. The Qt side measures with
// real fonts; FakeTextMeasurer gives round numbers for layout tests.

#include <optional>
#include <string_view>

#include "ui/geometry.h"
#include "ui/style.h"

namespace orvane::ui {

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;

    // Size of `text` in `font` when offered `maxWidth` (infinity: one line per paragraph),
    // wrapped at word boundaries (a word longer than the width breaks anywhere), at most
    // `lineLimit` lines. The width is that of the longest line, never more than maxWidth unless
    // a single character does not fit. Empty text measures 0 × 0.
    virtual Size measure(std::string_view text, const Font& font, double maxWidth,
                         std::optional<int> lineLimit) const = 0;
    // Height of one line of `font`.
    virtual double lineHeight(const Font& font) const = 0;
    // Size of the glyph of a system symbol drawn at `font`'s size.
    virtual Size measureSymbol(std::string_view name, const Font& font) const = 0;
};

// Deterministic metrics: each character (UTF-8 code point) is 0.5 × size wide, a line is
// 1.2 × size high, a symbol is a square of 1.2 × size. Wraps at spaces and '\n' like the real one.
class FakeTextMeasurer final : public TextMeasurer {
public:
    Size measure(std::string_view text, const Font& font, double maxWidth,
                 std::optional<int> lineLimit) const override;
    double lineHeight(const Font& font) const override { return 1.2 * font.size(); }
    Size measureSymbol(std::string_view name, const Font& font) const override;
};

}  // namespace orvane::ui
