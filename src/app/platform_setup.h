#pragma once
// The platform as the app finds it: stored preferences, the event loop as the main queue, the
// photo library and the notification centre, the host's views for the platform's prompts,
// desktop sharing and the bundle's pictures. Make one after the QGuiApplication exists and keep
// it for the whole run.

#include "platform/notifications.h"
#include "platform/photo_library.h"
#include "platform/preferences_file.h"
#include "platform/qt/bundle_images.h"
#include "ui/qt/main_queue.h"

namespace orvane::app {

// Frames, decoded pictures and blur layers are large short-lived buffers: keep freed ones in the
// heap for reuse instead of mapping fresh pages for every frame. Call first thing in main.
void keepLargeBuffers();

// Removes the temporary files that interrupted writes left in our folders (see
// platform/stale_files.h), with one log line for what was removed and each failure. Call once at
// start, before anything writes, with whether this process holds the configuration folder's
// instance lock.
void removeStaleTemporaries(bool holdsInstanceLock);

class PlatformSetup {
public:
    PlatformSetup();
    ~PlatformSetup();
    PlatformSetup(const PlatformSetup&) = delete;
    PlatformSetup& operator=(const PlatformSetup&) = delete;

    platform::qt::BundleImages& bundleImages() { return bundleImages_; }

    // Lets saves and notification requests still on their way finish (their results are dropped
    // with the event loop) before anything they could call back into is gone.
    void drain();

private:
    platform::JsonFilePreferences preferences_;
    ui::qt::QtMainQueue mainQueue_;
    // The pieces whose worker threads call back: owned here so that they can be drained before
    // the main queue goes away.
    platform::LocalPhotoLibrary photoLibrary_;
    platform::LocalNotificationCenter notificationCenter_;
    platform::qt::BundleImages bundleImages_;
};

}  // namespace orvane::app
