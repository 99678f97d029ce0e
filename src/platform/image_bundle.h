#pragma once
// The app's bundle of wallpaper images, looked up by name only.
//
// A name is "Wallpaper" followed by a decimal number without a leading zero (at most nine
// digits); its picture is the file "<name>.jpg" in the bundle folder. Any other text, or a
// name whose file is not there, gives no image: outside text never becomes a path beyond
// that validated form. Nor does a file the decoder could not read: the lookup checks that
// it is a regular file starting with a well-formed JPEG header (markers up to the first scan,
// a few hundred bytes; the pixels are not decoded).

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/image.h"

namespace orvane::platform {

class ImageBundle {
public:
    explicit ImageBundle(std::filesystem::path directory);

    const std::filesystem::path& directory() const { return directory_; }

    // The image of that name, or none. Reads the file's header (see above); any thread.
    std::optional<Image> imageNamed(std::string_view name) const;

    // True when `name` has the form of a bundle image name (whether or not its file exists).
    static bool isImageName(std::string_view name);

    // $ORVANE_BUNDLE_DIR when set and not empty, otherwise "wallpapers" beside the executable.
    static std::filesystem::path defaultDirectory();

private:
    std::filesystem::path directory_;
};

// The process's bundle: the one installed, or one at ImageBundle::defaultDirectory()
// (created on first use). `setMainBundle(nullptr)` restores the default. Thread-safe.
const ImageBundle& mainBundle();
void setMainBundle(const ImageBundle* bundle);

}  // namespace orvane::platform
