/*
 * Lays out one feature row from its three strings.
 */
#include "components/feature_row.h"

namespace orvane::components {

ui::View FeatureRow::body(ui::Context&) const {
    using namespace ui;
    // The icon gets a fixed 30-point width, so the titles in consecutive rows line up whatever
    // symbol each row shows.
    return HStack(VerticalAlignment::center, 15,
                  {
                      SystemImage(icon)
                          .foregroundStyle(Color::purple())
                          .font(Font::title3())
                          .frame(30, std::nullopt),
                      VStack(HorizontalAlignment::leading, 4,
                             {
                                 TextVerbatim(title).font(Font::headline()),
                                 TextVerbatim(description).font(Font::caption()).foregroundStyle(Color::secondary()),
                             }),
                  })
        .padding(Edge::vertical, 4);
}

}  // namespace orvane::components
