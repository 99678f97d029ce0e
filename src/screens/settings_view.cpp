#include "screens/settings_view.h"

namespace orvane::screens {

ui::View SettingsView::body(ui::Context&) const {
    return ui::NavigationView(ui::ZStack({ui::Text("Settings")})
                                  .navigationTitle("Settings")
                                  .navigationBarTitleDisplayMode(ui::TitleDisplayMode::large));
}

}  // namespace orvane::screens
