#pragma once
// Device class of the running app: chosen at launch, read at every evaluation.

#include <atomic>

namespace orvane::platform {

enum class DeviceIdiom { phone = 0, pad = 1 };

DeviceIdiom currentIdiom();
void setCurrentIdiom(DeviceIdiom idiom);
inline bool isTablet() { return currentIdiom() == DeviceIdiom::pad; }

}  // namespace orvane::platform
