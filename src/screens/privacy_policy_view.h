#pragma once
// The privacy policy, shown in a sheet from Settings: nine sections and a "Done" button.

#include "ui/ui.h"

namespace orvane::screens {

struct PrivacyPolicyView {
    ui::View body(ui::Context& ctx) const;
};

}  // namespace orvane::screens
