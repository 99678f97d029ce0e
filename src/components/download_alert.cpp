/*
 * Builds the confirmation alert: a fixed title, one message, and an OK button whose own action
 * does nothing, so closing the alert only clears the flag.
 */
#include "components/download_alert.h"

namespace orvane::components {

std::vector<ui::AlertButton> downloadAlertActions() {
    return {ui::AlertButton{"OK", ui::AlertButton::Role::cancel, [] {}}};
}

ui::View downloadAlertMessage() { return ui::Text("Wallpaper saved to your photos"); }

ui::View withDownloadAlert(const ui::View& view, ui::Binding<bool> isPresented) {
    return view.alert("Downloaded!", std::move(isPresented), downloadAlertActions(), downloadAlertMessage());
}

}  // namespace orvane::components
