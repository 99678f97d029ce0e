#pragma once
// One titled paragraph of the privacy policy, on a rounded translucent card.

#include <string>

#include "ui/ui.h"

namespace orvane::components {

struct SectionView {
    std::string title;
    std::string content;  // may hold line feeds

    ui::View body(ui::Context& ctx) const;
};

}  // namespace orvane::components
