#pragma once
// The JSON files the platform keeps (preferences, permission answers, pending notifications):
// nesting bounded on the way in, a size linear in the content on the way out.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace orvane::platform {

// The deepest nesting of arrays and objects a stored file may have, its top-level object
// included. The app writes three levels. The parsed value is copied, compared and written by
// code that recurses once per level, so a deeper file is refused before it is parsed.
inline constexpr int kMaxStoredJsonDepth = 64;

// `text` as one JSON value, or the discarded value with `reason` set when it is empty, not
// valid JSON or nested deeper than kMaxStoredJsonDepth. Never throws.
nlohmann::json parseStoredJson(std::string_view text, std::string* reason = nullptr);

// `value` as text ending in a line feed. An object has one member per line with each value
// compact, so the size grows linearly with what it holds (an indented form would add
// indentation per nesting level on every line). Invalid UTF-8 in a text is replaced.
std::string dumpStoredJson(const nlohmann::json& value);

}  // namespace orvane::platform
