#include "screens/favorites_view.h"

namespace orvane::screens {

ui::View FavoritesView::body(ui::Context&) const {
    return ui::NavigationView(ui::ZStack({ui::Text("Favorites")})
                                  .navigationTitle("Favorites")
                                  .navigationBarTitleDisplayMode(ui::TitleDisplayMode::large));
}

}  // namespace orvane::screens
