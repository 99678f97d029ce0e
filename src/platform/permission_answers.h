#pragma once
// The user's answers to the platform's permission prompts, remembered in
// <folder>/permissions.json ({"<key>": "allowed" | "denied", ...}, one key per line). Every
// change reads, edits and rewrites the file while holding a lock on permissions.json.lock
// beside it, so pieces keeping other keys there lose nothing; keys and values it does not
// know are kept as they are. A file that cannot be read as such an object (not a JSON object,
// nested deeper than kMaxStoredJsonDepth, a folder, a FIFO, no permission, a read error)
// answers nothing, with one line on standard error per run, and is moved aside as
// permissions.json.corrupt-<seconds since 1970> before the next answer is written.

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
