/*
 * Maps symbol names to code points of an icon font through one constexpr table that is kept sorted
 * by name. The sort order is checked when the program is built, which lets lookups use a binary
 * search. symbolTable exposes the table as it is and symbolCodepoint does the lookup.
 * resolveSymbol adds a report of each unknown name, printed once to standard error; a mutex guards
 * the set of names already reported, which all callers share.
 */
#include "ui/symbols.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace orvane::ui {
namespace {

// Sorted by name. Codepoints are those of the icon font shipped by Debian
// (fonts-materialdesignicons-webfont); the icon's own name is on the right.
constexpr std::array kSymbols = std::to_array<SymbolEntry>({
    {"app.fill", 0xF12E},                   // checkbox-blank
    {"arrow.down.circle.fill", 0xF047},     // arrow-down-bold-circle
    {"building.2.fill", 0xF1D7},            // domain
    {"checkmark", 0xF12C},                  // check
    {"chevron.left", 0xF141},               // chevron-left
    {"chevron.right", 0xF142},              // chevron-right
    {"chevron.up.chevron.down", 0xF54F},    // unfold-more
    {"circle.grid.2x2.fill", 0xF2B2},       // google-circles-extended
    {"circle.lefthalf.filled", 0xF301},     // invert-colors
    {"clock.fill", 0xF150},                 // clock
    {"doc.on.doc", 0xF18F},                 // content-copy
    {"gearshape.fill", 0xF493},             // settings
    {"heart", 0xF2D5},                      // heart-outline
    {"heart.fill", 0xF2D1},                 // heart
    {"heart.slash.fill", 0xF2D4},           // heart-broken
    {"house.fill", 0xF2DC},                 // home
    {"leaf.fill", 0xF32A},                  // leaf
    {"lock.shield.fill", 0xF483},           // security
    {"moon.fill", 0xF0DC},                  // brightness-3
    {"paintbrush.fill", 0xF0E3},            // brush
    {"paintpalette.fill", 0xF3D8},          // palette
    {"photo.fill", 0xF2E9},                 // image
    {"photo.on.rectangle", 0xF2F9},         // image-multiple
    {"sparkles", 0xF068},                   // auto-fix
    {"square.and.arrow.down", 0xF1DA},      // download
    {"square.and.arrow.up.fill", 0xF552},   // upload
    {"square.grid.2x2.fill", 0xF570},       // view-grid
    {"square.grid.3x3.fill", 0xF03B},       // apps
    {"star.fill", 0xF4CE},                  // star
    {"sun.max.fill", 0xF5A8},               // white-balance-sunny
    {"xmark", 0xF156},                      // close
    {"xmark.circle.fill", 0xF159},          // close-circle
});

// Neighbours are compared with strict less-than, so a duplicate name fails the check as well as an
// entry out of order.
constexpr bool sortedByName() {
    for (std::size_t i = 1; i < kSymbols.size(); ++i) {
        if (!(kSymbols[i - 1].name < kSymbols[i].name)) return false;
    }
    return true;
}
// The build stops here if an entry is added out of order, because lower_bound in symbolCodepoint
// depends on that order.
static_assert(sortedByName(), "keep the symbol table sorted by name");

}  // namespace

std::span<const SymbolEntry> symbolTable() { return kSymbols; }

std::optional<char32_t> symbolCodepoint(std::string_view name) {
    // lower_bound returns the first entry whose name is not less than `name`; for example
    // "heart.fil" lands on "heart.fill", which the equality test below then rejects.
    const auto it = std::lower_bound(kSymbols.begin(), kSymbols.end(), name,
                                     [](const SymbolEntry& e, std::string_view n) { return e.name < n; });
    // The end iterator covers names that sort after the last entry, such as "zzz".
    if (it == kSymbols.end() || it->name != name) return std::nullopt;
    return it->codepoint;
}

std::optional<char32_t> resolveSymbol(std::string_view name) {
    if (auto cp = symbolCodepoint(name)) return cp;
    // These statics are built once, on the first unknown name. std::less<> lets the set be
    // searched with the string_view directly.
    static std::mutex mutex;
    static std::set<std::string, std::less<>> reported;
    std::lock_guard lock(mutex);
    // Only the first miss of a name prints; later misses of the same name return nothing without
    // output, and the set grows by one entry for each distinct unknown name.
    if (reported.find(name) == reported.end()) {
        reported.emplace(name);
        // The precision argument bounds the output, because a string_view need not end in a null
        // character.
        std::fprintf(stderr, "orvane: unknown symbol \"%.*s\"\n", static_cast<int>(name.size()), name.data());
    }
    return std::nullopt;
}

}  // namespace orvane::ui
