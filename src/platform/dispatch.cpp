/*
 * Holds a pointer to the main queue without owning it. Release and acquire ordering makes the
 * queue's setup visible to readers, and mainQueue() aborts with a message when none is installed.
 */
#include "platform/dispatch.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace orvane::platform {
namespace {
std::atomic<MainQueue*> gQueue{nullptr};
}

MainQueue& mainQueue() {
    MainQueue* queue = gQueue.load(std::memory_order_acquire);
    if (queue == nullptr) {
        std::fputs("orvane: no main queue installed\n", stderr);
        std::abort();
    }
    return *queue;
}

void setMainQueue(MainQueue* queue) { gQueue.store(queue, std::memory_order_release); }

}  // namespace orvane::platform
