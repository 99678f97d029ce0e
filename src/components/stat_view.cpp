/*
 * Lays out one statistic as a caption-sized tinted symbol, five points left of its semibold
 * subheadline value.
 */
#include "components/stat_view.h"

namespace orvane::components {

ui::View StatView::body(ui::Context&) const {
    using namespace ui;
    return HStack(VerticalAlignment::center, 5,
                  {SystemImage(icon).foregroundStyle(color).font(Font::caption()),
                   TextVerbatim(value).font(Font::subheadline()).fontWeight(FontWeight::semibold)});
}

}  // namespace orvane::components
