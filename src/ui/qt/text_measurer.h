#pragma once
// Text measurement with the app's real fonts.

#include <memory>

#include "ui/qt/text_layout.h"
#include "ui/text_measurer.h"

namespace orvane::ui::qt {

class QtTextMeasurer final : public TextMeasurer {
public:
    // Shares `layouts` with the canvas that draws what was measured (one is made when null).
    explicit QtTextMeasurer(std::shared_ptr<TextLayoutCache> layouts = nullptr);

    Size measure(std::string_view text, const Font& font, double maxWidth,
                 std::optional<int> lineLimit) const override;
    double lineHeight(const Font& font) const override;
    Size measureSymbol(std::string_view name, const Font& font) const override;

    const std::shared_ptr<TextLayoutCache>& layouts() const { return layouts_; }

private:
    std::shared_ptr<TextLayoutCache> layouts_;
};

}  // namespace orvane::ui::qt
