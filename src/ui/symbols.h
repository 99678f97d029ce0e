#pragma once
// System symbols: the one table from the symbol names the screens use to glyphs
// of the Material Design icon font. Pure data; the Qt canvas draws the glyphs.

#include <optional>
#include <span>
#include <string_view>

namespace orvane::ui {

struct SymbolEntry {
    std::string_view name;
    char32_t codepoint;  // in the icon font
};

// Every known symbol, sorted by name.
std::span<const SymbolEntry> symbolTable();

// The glyph of `name`, or nothing when the name is unknown.
std::optional<char32_t> symbolCodepoint(std::string_view name);

// As symbolCodepoint, and an unknown name is reported once (on standard error,
// so that it never mixes with the automation answers on standard output).
std::optional<char32_t> resolveSymbol(std::string_view name);

}  // namespace orvane::ui
