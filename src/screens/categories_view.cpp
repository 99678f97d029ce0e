#include "screens/categories_view.h"

namespace orvane::screens {

ui::View CategoriesView::body(ui::Context&) const {
    return ui::NavigationView(ui::ZStack({ui::Text("Categories")})
                                  .navigationTitle("Categories")
                                  .navigationBarTitleDisplayMode(ui::TitleDisplayMode::large));
}

}  // namespace orvane::screens
