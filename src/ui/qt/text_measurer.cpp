/*
 * Answers TextMeasurer queries with the app's Qt fonts: measure reads sizes from a TextLayoutCache
 * that can be shared with the canvas, so measured and drawn text come from one layout, and
 * lineHeight repeats layoutText's line-height rule.
 */
#include "ui/qt/text_measurer.h"

#include <QFontMetricsF>

#include <algorithm>

#include "ui/qt/fonts.h"

namespace orvane::ui::qt {

QtTextMeasurer::QtTextMeasurer(std::shared_ptr<TextLayoutCache> layouts)
    : layouts_(layouts ? std::move(layouts) : std::make_shared<TextLayoutCache>()) {}

Size QtTextMeasurer::measure(std::string_view text, const Font& font, double maxWidth,
                             std::optional<int> lineLimit) const {
    // Empty text measures 0×0 without creating a cache entry.
    if (text.empty()) return {};
    return layouts_->get(text, font, maxWidth, lineLimit)->size;
}

double QtTextMeasurer::lineHeight(const Font& font) const {
    const QFontMetricsF metrics(qtFont(font));
    return std::max(metrics.lineSpacing(), metrics.ascent() + metrics.descent());
}

Size QtTextMeasurer::measureSymbol(std::string_view, const Font& font) const {
    // Every symbol, the placeholder of an unknown one too, fills the icon font's square em box.
    const double side = font.size() * kSymbolScale;
    return {side, side};
}

}  // namespace orvane::ui::qt
