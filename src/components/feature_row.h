#pragma once
// One line of the settings' feature list: a purple symbol, a name and a one-line description.

#include <string>

#include "ui/ui.h"

namespace orvane::components {

struct FeatureRow {
    std::string icon;  // system symbol name
    std::string title;
    std::string description;

    ui::View body(ui::Context& ctx) const;
};

}  // namespace orvane::components
