#pragma once
// The share sheet: the platform's activities for the items handed to it. The app adds none of
// its own and is told nothing of what the user does. Items holding no picture offer no
// activity; the sheet then says so.

#include <string>
#include <vector>

#include "platform/image.h"
#include "ui/ui.h"

namespace orvane::components {

struct ShareSheet {
    std::vector<platform::Image> items;

    ui::View body(ui::Context& ctx) const;
};

// The sheet for one wallpaper: the bundle image of that name, or an empty image.
ui::View shareSheetContent(const std::string& imageName);

}  // namespace orvane::components
