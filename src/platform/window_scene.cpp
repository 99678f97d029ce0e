/*
 * Returns the one process-wide provider, created on first call and never destroyed.
 */
#include "platform/window_scene.h"

namespace orvane::platform {

SettableWindowSceneProvider& appWindowScene() {
    static SettableWindowSceneProvider* const scene = new SettableWindowSceneProvider();
    return *scene;
}

}  // namespace orvane::platform
