/*
 * Carries out the save flow and holds the caller's success callback back until the main queue.
 */
#include "components/save_to_photo_library.h"

#include <memory>
#include <optional>

#include "platform/dispatch.h"
#include "platform/image_bundle.h"

namespace orvane::components {

using platform::PhotoAuthorizationStatus;

void requestAssetCreation(platform::PhotoLibraryChanges& changes, const platform::Image& image) {
    // Only the creation request is made here; whether it worked comes back through the completion
    // of performChanges.
    changes.creationRequestForAssetFromImage(image);
}

void saveToPhotoLibrary(const std::string& imageName, std::function<void()> onSaved) {
    const std::optional<platform::Image> image = platform::mainBundle().imageNamed(imageName);
    if (!image) return;

    platform::PhotoLibrary* library = &platform::sharedPhotoLibrary();
    // The callback is moved once into a shared pointer, so the nested closures copy only the
    // pointer, and the function itself is called only on the main queue.
    auto handleSaveResult = std::make_shared<const std::function<void()>>(std::move(onSaved));
    library->requestAuthorization(
        platform::PhotoAccessLevel::addOnly, [library, image = *image, handleSaveResult](PhotoAuthorizationStatus status) {
            // On the library's queue.
            if (status != PhotoAuthorizationStatus::authorized && status != PhotoAuthorizationStatus::limited) return;
            library->performChanges(
                [image](platform::PhotoLibraryChanges& changes) { requestAssetCreation(changes, image); },
                [handleSaveResult](bool success, std::optional<platform::PhotoError>) {
                    // On the library's queue: the result goes to the main queue before anything changes.
                    platform::mainQueue().async([success, handleSaveResult] {
                        // Any error value is dropped; a failure just skips the callback.
                        if (!success) return;
                        (*handleSaveResult)();
                    });
                });
        });
}

}  // namespace orvane::components
