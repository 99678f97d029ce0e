/*
 * Builds the share sheet's activities for a list of images. Empty images are dropped first. Then,
 * in this order, it offers Copy (only for a single image, and only with a desktop), Open in Image
 * Viewer (only with a desktop) and Save to Downloads. Each activity is a closure that captures its
 * own images and folder. The desktop is read from the process-wide slot when the list is built, so
 * a later setShareDesktop does not affect activities already made.
 */
#include "platform/share_activities.h"

#include <string_view>
#include <system_error>

#include "platform/file_writes.h"
#include "platform/shared_slot.h"
#include "platform/user_dirs.h"

namespace orvane::platform {

namespace fs = std::filesystem;

namespace {

SharedSlot<ShareDesktop>& desktopSlot() {
    // Allocated with new and never freed, so the slot stays usable from static destructors.
    static SharedSlot<ShareDesktop>* const slot = new SharedSlot<ShareDesktop>();
    return *slot;
}

// Writes a new file holding the picture of `image` into `folder`; its path, or none.
std::optional<fs::path> saveCopy(const Image& image, const fs::path& folder) {
    const auto bytes = readWholeFile(image.file());
    // An unreadable or empty file gives none, so no zero-byte file is ever written.
    if (!bytes || bytes->empty()) return std::nullopt;
    return writeNewFile(folder, image.name(), ".jpg", std::string_view(bytes->data(), bytes->size()));
}

// The viewer's copy of `image` in `folder`: one file per image name, replaced on each use, so
// the folder never grows past the bundle's size.
std::optional<fs::path> viewerCopy(const Image& image, const fs::path& folder) {
    const auto bytes = readWholeFile(image.file());
    if (!bytes || bytes->empty()) return std::nullopt;
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path path = folder / (image.name() + ".jpg");
    // A true result from replaceFile is treated as failure and gives none. An error from
    // create_directories is ignored here and only shows up through replaceFile.
    if (replaceFile(path, std::string_view(bytes->data(), bytes->size()), 0644)) return std::nullopt;
    return path;
}

}  // namespace

void setShareDesktop(std::shared_ptr<ShareDesktop> desktop) { desktopSlot().set(std::move(desktop)); }

std::shared_ptr<ShareDesktop> shareDesktop() { return desktopSlot().get(); }

ShareFolders ShareFolders::standard() {
    return {userDirectory("DOWNLOAD", "Downloads"), cacheDirectory() / "shared"};
}

std::vector<ShareActivity> activitiesFor(const std::vector<Image>& items, const ShareFolders& folders) {
    std::vector<Image> images;
    for (const Image& item : items) {
        if (!item.empty()) images.push_back(item);
    }
    std::vector<ShareActivity> activities;
    if (images.empty()) return activities;

    const auto desktop = shareDesktop();
    if (desktop && images.size() == 1) {
        activities.push_back({"Copy", "doc.on.doc", [desktop, image = images.front()] { return desktop->copyImage(image); }});
    }
    if (desktop) {
        // The viewer gets its own copy, so nothing it does can touch the bundle.
        activities.push_back({"Open in Image Viewer", "photo.on.rectangle", [desktop, images, folder = folders.viewerCopies] {
                                  bool ok = true;
                                  for (const Image& image : images) {
                                      const auto copy = viewerCopy(image, folder);
                                      // ok comes last in the expression, so every image is still
                                      // copied and opened after an earlier one fails. The result
                                      // is true only when all of them succeeded.
                                      ok = copy && desktop->openFile(*copy) && ok;
                                  }
                                  return ok;
                              }});
    }
    activities.push_back({"Save to Downloads", "square.and.arrow.down", [images, folder = folders.downloads] {
                              bool ok = true;
                              // Same ordering: every image is saved even after a failure, and any
                              // failure makes the result false.
                              for (const Image& image : images) ok = saveCopy(image, folder).has_value() && ok;
                              return ok;
                          }});
    return activities;
}

}  // namespace orvane::platform
