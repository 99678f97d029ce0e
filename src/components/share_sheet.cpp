#include "components/share_sheet.h"

namespace orvane::components {

ui::View ShareSheet::body(ui::Context&) const {
    using namespace ui;
    return VStack(HorizontalAlignment::center, 12,
                  {Text("No actions available").font(Font::headline()).foregroundStyle(Color::secondary())})
        .padding(24)
        .accessibilityIdentifier("shareSheet");
}

ui::View shareSheetContent(const std::string& imageName) { return ui::component<ShareSheet>(imageName); }

}  // namespace orvane::components
