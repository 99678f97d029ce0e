#pragma once
// The system's share activities for a list of items, as the share sheet lists them.
//
// For images holding a picture: "Copy" (the picture to the clipboard; one image only), "Open in
// Image Viewer" (a copy of the file in the desktop's default viewer) and "Save to Downloads" (a
// new file in XDG_DOWNLOAD_DIR, never over an existing one). "Copy" and "Open in Image Viewer"
// need the desktop pieces the host installs (setShareDesktop); without them they are not
// offered. Items holding no picture offer nothing: an empty list, never an activity that
// could only fail.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/image.h"

namespace orvane::platform {

struct ShareActivity {
    std::string title;   // "Copy", "Open in Image Viewer", "Save to Downloads"
    std::string symbol;  // system symbol name for the sheet's row
    // Runs the activity (on the main thread); false when it failed.
    std::function<bool()> perform;
};

// The desktop's side of the activities (the Qt host installs the real one).
class ShareDesktop {
public:
    virtual ~ShareDesktop() = default;
    // Puts the picture on the clipboard.
    virtual bool copyImage(const Image& image) = 0;
    // Opens `file` in the desktop's default application for it.
    virtual bool openFile(const std::filesystem::path& file) = 0;
};

void setShareDesktop(std::shared_ptr<ShareDesktop> desktop);
std::shared_ptr<ShareDesktop> shareDesktop();

// Where the file-writing activities put their files.
struct ShareFolders {
    std::filesystem::path downloads;    // "Save to Downloads"
    std::filesystem::path viewerCopies; // copies handed to the image viewer
    // XDG_DOWNLOAD_DIR (default ~/Downloads) and <cache>/orvane/shared.
    static ShareFolders standard();
};

std::vector<ShareActivity> activitiesFor(const std::vector<Image>& items,
                                         const ShareFolders& folders = ShareFolders::standard());

}  // namespace orvane::platform
