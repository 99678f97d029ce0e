#pragma once
// Saving a bundle image to the photo library: the flow the cards and the detail page share,
// each with success steps of its own.
//
//   1. The image is looked up in the bundle by name; with none the flow stops here (no
//      permission request, nothing reported).
//   2. Add-only access is requested, at every call.
//   3. On the library's queue: unless access is authorized or limited, the flow ends. Otherwise
//      the library is asked to add the image as a new photo.
//   4. On the library's queue: the result is handed to the main queue.
//   5. On the main queue: a failed write ends the flow; a successful one runs `onSaved`.
// Nothing here touches view state or app objects off the main queue; `onSaved` only travels
// through the library's queue.

#include <functional>
#include <string>

#include "platform/image.h"
#include "platform/photo_library.h"

namespace orvane::components {

void saveToPhotoLibrary(const std::string& imageName, std::function<void()> onSaved);

// The change that adds `image` to the library as a new photo.
void requestAssetCreation(platform::PhotoLibraryChanges& changes, const platform::Image& image);

}  // namespace orvane::components
