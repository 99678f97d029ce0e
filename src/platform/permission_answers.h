#pragma once
// The user's answers to the platform's permission prompts, remembered in
// <folder>/permissions.json ({"<key>": "allowed" | "denied", ...}). Every change reads, edits
// and rewrites the file while holding a lock on permissions.json.lock beside it, so pieces
// keeping other keys there lose nothing. A file that is not such an object is moved aside as
// permissions.json.corrupt-<seconds since 1970> before the new answer is written.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::platform {

// The answer remembered under `key`, or none (no file, no such key, or an unreadable file).
std::optional<bool> rememberedAnswer(const std::filesystem::path& folder, std::string_view key);

// Remembers `allowed` under `key`; creates the folder (0700) when missing. Returns what went
// wrong, or none.
std::optional<std::string> rememberAnswer(const std::filesystem::path& folder, std::string_view key, bool allowed);

}  // namespace orvane::platform
