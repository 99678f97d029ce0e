#pragma once
// One-line console messages on standard output (in automation mode the app points standard
// output at standard error, keeping the answers apart). Tests can capture them.

#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform {

// Writes `line` and a line feed to standard output, or to the active capture.
// Safe from any thread.
void consoleLine(std::string_view line);

// While alive, console lines are collected here instead of printed.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;
    std::vector<std::string> lines() const;
};

}  // namespace orvane::platform
