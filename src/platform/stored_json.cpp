/*
 * Reads and writes the platform's stored JSON files with nlohmann::json. `parseStoredJson` refuses
 * blank text and text nested too deep, checked with a cheap bracket scan, before handing it to the
 * non-throwing parser. It reports why through the optional reason. `dumpStoredJson` writes an
 * object one member per line with compact values, and any other value on one compact line.
 */
#include "platform/stored_json.h"

namespace orvane::platform {

namespace {

using Json = nlohmann::json;

// Whether the arrays and objects of `text` nest at most `limit` deep: brackets counted outside
// strings, which for valid JSON is exactly its nesting (invalid JSON is refused by the parser).
bool nestedWithin(std::string_view text, int limit) {
    // Example with limit 1: for "[[1]]", the second '[' raises depth to 2, which exceeds 1, so the
    // text is refused.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                if (++depth > limit) return false;
                break;
            case ']':
            // Extra closing brackets can push the depth below zero; only openings are checked, and
            // the parser rejects unbalanced text.
            case '}': --depth; break;
            default: break;
        }
    }
    return true;
}

// An indent of -1 gives compact output; the replace handler substitutes invalid UTF-8 instead of
// throwing.
std::string compact(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

Json parseStoredJson(std::string_view text, std::string* reason) {
    auto refuse = [&](std::string why) {
        if (reason != nullptr) *reason = std::move(why);
        return Json(Json::value_t::discarded);
    };
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return refuse("empty file");
    if (!nestedWithin(text, kMaxStoredJsonDepth)) {
        return refuse("nested deeper than " + std::to_string(kMaxStoredJsonDepth) + " levels");
    }
    Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) return refuse("not valid JSON");
    return json;
}

std::string dumpStoredJson(const Json& value) {
    // Non-objects and the empty object stay on one line, e.g. "{}\n" or "[1,2]\n".
    if (!value.is_object() || value.empty()) return compact(value) + "\n";
    std::string text = "{";
    const char* separator = "\n  ";
    for (auto it = value.begin(); it != value.end(); ++it) {
        text += separator;
        // The key goes through Json so it gets quotes and escaping.
        text += compact(Json(it.key()));
        text += ": ";
        text += compact(it.value());
        separator = ",\n  ";
    }
    text += "\n}\n";
    return text;
}

}  // namespace orvane::platform
