#pragma once
// The desktop's side of the share activities: the clipboard and the default viewer, through Qt.

#include "platform/share_activities.h"

namespace orvane::platform::qt {

class QtShareDesktop final : public ShareDesktop {
public:
    // The picture, decoded whole, on the application's clipboard. Main thread only.
    bool copyImage(const Image& image) override;
    // The desktop's default application for the file (QDesktopServices).
    bool openFile(const std::filesystem::path& file) override;
};

// Installs a QtShareDesktop with the platform (after the QGuiApplication exists).
void installQtShareDesktop();

}  // namespace orvane::platform::qt
