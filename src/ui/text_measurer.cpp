/*
 * Implements the deterministic measurer. Each code point is half the font size wide, and each
 * paragraph between '\n' characters is wrapped greedily word by word, with the width of every
 * finished line recorded. The line limit then trims the list before the widest line and the total
 * height are taken.
 */
#include "ui/text_measurer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace orvane::ui {
namespace {

// Counts UTF-8 code points.
std::size_t codePoints(std::string_view s) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so the two bytes of "é"
    // count as one.
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

Size FakeTextMeasurer::measure(std::string_view text, const Font& font, double maxWidth,
                               std::optional<int> lineLimit) const {
    if (text.empty()) return {0, 0};
    const double charW = 0.5 * font.size();
    // Clamping the width to at least one character makes each chunk of a long word hold at least
    // one character, so the break loop always ends.
    const double width = std::isfinite(maxWidth) ? std::max(maxWidth, charW) : infinity;
    // Greedy word wrap per paragraph, counting lines and the longest line.
    std::vector<double> lines;
    std::size_t start = 0;
    // Using <= makes a trailing '\n' produce a final empty line: "a\n" measures as two lines.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view para = text.substr(start, end - start);
        double line = 0;
        bool lineHasWord = false;
        std::size_t i = 0;
        // As above, two spaces in a row give an empty word, which still adds one gap.
        while (i <= para.size()) {
            std::size_t j = para.find(' ', i);
            if (j == std::string_view::npos) j = para.size();
            double w = codePoints(para.substr(i, j - i)) * charW;
            const double gap = lineHasWord ? charW : 0;
            // The 1e-9 tolerance keeps a line that fits exactly from breaking because of rounding.
            if (lineHasWord && line + gap + w > width + 1e-9) {
                lines.push_back(line);
                line = 0;
                lineHasWord = false;
            }
            // A word wider than a line breaks anywhere.
            while (w > width + 1e-9) {
                // Example: at size 10 charW is 5, and a width of 23 allows 20. A 10-character word
                // (50) pushes lines of 20 and 20 and leaves 10 on the current line.
                const double fit = std::floor(width / charW) * charW;
                lines.push_back(fit);
                w -= fit;
            }
            line += (lineHasWord ? charW : 0) + w;
            lineHasWord = true;
            i = j + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    std::size_t count = lines.size();
    // A limit of zero or less is ignored; only the lines kept count toward the widest.
    if (lineLimit && *lineLimit > 0) count = std::min<std::size_t>(count, static_cast<std::size_t>(*lineLimit));
    double widest = 0;
    for (std::size_t k = 0; k < count; ++k) widest = std::max(widest, lines[k]);
    return {widest, count * lineHeight(font)};
}

Size FakeTextMeasurer::measureSymbol(std::string_view, const Font& font) const {
    return {1.2 * font.size(), 1.2 * font.size()};
}

}  // namespace orvane::ui
