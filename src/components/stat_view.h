#pragma once
// One statistic of the detail page: a coloured symbol and its value.

#include <string>

#include "ui/ui.h"

namespace orvane::components {

struct StatView {
    std::string icon;   // system symbol name
    std::string value;  // shown verbatim
    ui::Color color;    // of the symbol

    ui::View body(ui::Context& ctx) const;
};

}  // namespace orvane::components
