#pragma once
// Wrapped, line-limited text laid out once and shared by measurement and painting,
// so that what layout measured is exactly what the canvas draws.

#include <QFont>
#include <QStaticText>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/geometry.h"
#include "ui/style.h"

namespace orvane::ui::qt {

struct TextBlock {
    struct Line {
        QStaticText text;  // the line's characters (the last one elided when cut)
        double width = 0;  // its advance, trailing spaces excluded
        double top = 0;    // offset from the block's top
    };
    QFont font;
    std::vector<Line> lines;
    double ascent = 0;
    double lineHeight = 0;
    Size size;  // widest line × lines
};

// Lays out `text`: line feeds break lines; lines wrap at `maxWidth` (infinity: never)
// at word boundaries, or anywhere inside a word wider than the line; with a line
// limit the last kept line holds what is left, cut with "…".
TextBlock layoutText(std::string_view text, const Font& font, double maxWidth, std::optional<int> lineLimit);

// A bounded cache of layouts (main thread only).
class TextLayoutCache {
public:
    explicit TextLayoutCache(std::size_t capacity = 4096) : capacity_(capacity) {}
    std::shared_ptr<const TextBlock> get(std::string_view text, const Font& font, double maxWidth,
                                         std::optional<int> lineLimit);
    std::size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }

private:
    std::size_t capacity_;
    std::unordered_map<std::string, std::shared_ptr<const TextBlock>> entries_;
};

}  // namespace orvane::ui::qt
