/*
 * Renders one policy section as a headline title over body text, on a rounded ultra-thin material
 * background.
 */
#include "components/section_view.h"

namespace orvane::components {

ui::View SectionView::body(ui::Context&) const {
    using namespace ui;
    // lineLimit(std::nullopt) removes the line cap, so long content and its line feeds show in
    // full.
    return VStack(HorizontalAlignment::leading, 10,
                  {
                      TextVerbatim(title).font(Font::headline()).foregroundStyle(Color::purple()),
                      TextVerbatim(content)
                          .font(Font::body())
                          .foregroundStyle(Color::primary())
                          .lineLimit(std::nullopt),
                  })
        .padding()
        .background(Shape::roundedRectangle(15).fill(Material::ultraThin));
}

}  // namespace orvane::components
