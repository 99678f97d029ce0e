#include "app/platform_setup.h"

#include <malloc.h>

#include "app/platform_prompts.h"
#include "platform/image_bundle.h"
#include "platform/qt/share_desktop.h"
#include "platform/services_registry.h"

namespace orvane::app {

void keepLargeBuffers() {
    ::mallopt(M_MMAP_THRESHOLD, 64 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 128 << 20);
}

PlatformSetup::PlatformSetup() : bundleImages_(platform::mainBundle()) {
    platform::setStandardPreferences(&preferences_);
    platform::setMainQueue(&mainQueue_);
    platform::setSharedPhotoLibrary(&photoLibrary_);
    platform::setNotificationCenter(&notificationCenter_);
    installPlatformPrompts();
    platform::qt::installQtShareDesktop();
}

PlatformSetup::~PlatformSetup() { drain(); }

void PlatformSetup::drain() {
    photoLibrary_.drain();
    notificationCenter_.drain();
}

}  // namespace orvane::app
