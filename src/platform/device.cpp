/*
 * Keeps the device idiom in a relaxed atomic, phone until set, so no other memory is ordered by
 * it.
 */
#include "platform/device.h"

namespace orvane::platform {
namespace {
std::atomic<DeviceIdiom> gIdiom{DeviceIdiom::phone};
}

DeviceIdiom currentIdiom() { return gIdiom.load(std::memory_order_relaxed); }
void setCurrentIdiom(DeviceIdiom idiom) { gIdiom.store(idiom, std::memory_order_relaxed); }

}  // namespace orvane::platform
