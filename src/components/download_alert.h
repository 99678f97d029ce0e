#pragma once
// The "Downloaded!" alert that confirms a save, shown by the cards and the detail pager.

#include <vector>

#include "ui/ui.h"

namespace orvane::components {

// One "OK" button with the cancel role; closing the alert writes false to its flag.
std::vector<ui::AlertButton> downloadAlertActions();
ui::View downloadAlertMessage();

// `view` with the alert presented while `isPresented` reads true.
ui::View withDownloadAlert(const ui::View& view, ui::Binding<bool> isPresented);

}  // namespace orvane::components
