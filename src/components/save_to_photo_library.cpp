#include "components/save_to_photo_library.h"

namespace orvane::components {

void saveToPhotoLibrary(const std::string&, std::function<void()>) {
    // The bundle has no image to offer until the image pieces of the platform are wired in.
}

}  // namespace orvane::components
