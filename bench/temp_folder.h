#pragma once
// A fresh folder for a benchmark's files; the benchmark removes it when done.

#include <stdlib.h>

#include <filesystem>
#include <string>

inline std::filesystem::path makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}
