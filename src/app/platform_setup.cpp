/*
 * Prepares the process for the platform layer: it tunes the allocator, clears stale temporaries
 * and, in PlatformSetup, owns the services it registers with the platform by address. The object
 * therefore has to outlive every platform call, and its destructor drains the worker-thread pieces
 * before any member goes away.
 */
#include "app/platform_setup.h"

#include <malloc.h>

#include <cstdio>

#include "app/platform_prompts.h"
#include "platform/image_bundle.h"
#include "platform/qt/share_desktop.h"
#include "platform/services_registry.h"
#include "platform/stale_files.h"

namespace orvane::app {

void keepLargeBuffers() {
    ::mallopt(M_MMAP_THRESHOLD, 64 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 128 << 20);
}

void removeStaleTemporaries(bool holdsInstanceLock) {
    std::size_t removed = 0;
    for (const auto& folder : platform::appTemporaryFolders(holdsInstanceLock)) {
        const auto result = platform::removeStaleTemporaries(folder);
        removed += result.removed;
        for (const auto& problem : result.problems) std::fprintf(stderr, "orvane: %s\n", problem.c_str());
    }
    if (removed > 0) std::fprintf(stderr, "orvane: removed %zu temporary files left by interrupted writes\n", removed);
}

PlatformSetup::PlatformSetup() : bundleImages_(platform::mainBundle()) {
    platform::setStandardPreferences(&preferences_);
    platform::setMainQueue(&mainQueue_);
    platform::setSharedPhotoLibrary(&photoLibrary_);
    platform::setNotificationCenter(&notificationCenter_);
    installPlatformPrompts();
    platform::qt::installQtShareDesktop();
}

// Drains while every member, the main queue included, still exists.
PlatformSetup::~PlatformSetup() { drain(); }

void PlatformSetup::drain() {
    photoLibrary_.drain();
    notificationCenter_.drain();
}

}  // namespace orvane::app
