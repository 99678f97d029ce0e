/*
 * Routes console lines to stdout or to one shared capture buffer, all under one mutex.
 * gCaptureDepth counts live ConsoleCapture objects, and only the outermost one clears the buffer.
 * So nested captures share lines, which stay until the next outermost capture begins.
 */
#include "platform/console.h"

#include <cstdio>
#include <mutex>

namespace orvane::platform {
namespace {
std::mutex gMutex;
int gCaptureDepth = 0;
std::vector<std::string> gCaptured;
}  // namespace

void consoleLine(std::string_view line) {
    std::lock_guard lock(gMutex);
    if (gCaptureDepth > 0) {
        gCaptured.emplace_back(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

ConsoleCapture::ConsoleCapture() {
    std::lock_guard lock(gMutex);
    if (gCaptureDepth++ == 0) gCaptured.clear();
}

ConsoleCapture::~ConsoleCapture() {
    std::lock_guard lock(gMutex);
    --gCaptureDepth;
}

std::vector<std::string> ConsoleCapture::lines() const {
    std::lock_guard lock(gMutex);
    return gCaptured;
}

}  // namespace orvane::platform
