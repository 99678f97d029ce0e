#pragma once
// The share sheet: the platform's activities for the items handed to it. The app adds none of
// its own and is told nothing of what the user does.

#include <string>

#include "ui/ui.h"

namespace orvane::components {

struct ShareSheet {
    std::string imageName;

    ui::View body(ui::Context& ctx) const;
};

// The sheet's content for one wallpaper: the bundle image of that name, or an empty image.
ui::View shareSheetContent(const std::string& imageName);

}  // namespace orvane::components
