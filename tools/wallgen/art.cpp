/*
 * Maps a wallpaper id to its art style, style name, seed and file name, and draws that wallpaper.
 * The style comes from the id's block of ids, and the picture comes from an Rng seeded from the
 * id. Both depend on the id alone, and the style's drawer consumes the Rng.
 */
#include "art.h"

namespace wallgen {

Art artFor(int id) {
    // Integer division forms blocks of 152 ids, and the clamp sends the overflow into the last
    // style. For example, 1217 gives 1216 / 152 = 8, which clamps to 7, so style 7 spans ids 1065
    // to 1217. Ids of 0 or below land in block 0.
    const int block = (id - 1) / 152;
    return static_cast<Art>(block < 0 ? 0 : (block > 7 ? 7 : block));
}

const char* artName(Art art) {
    switch (art) {
        case Art::nature: return "Nature";
        case Art::abstract: return "Abstract";
        case Art::space: return "Sci-Fi";
        case Art::city: return "Urban";
        case Art::textures: return "Textures";
        case Art::minimal: return "Minimalist";
        case Art::mono: return "Monochrome";
        case Art::colorful: return "Colorful";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

std::uint64_t seedFor(int id) {
    // A fixed product plus the id is mixed by splitmix64, so neighbouring ids get unrelated seeds.
    std::uint64_t s = 0x0A11BA5Eull * 0x100000001B3ull + static_cast<std::uint64_t>(id);
    return splitmix64(s);
}

void drawWallpaper(int id, Canvas& canvas) {
    // Every random draw a drawer makes comes from this seed. Adding, removing or reordering draws
    // inside a drawer therefore changes the pictures of existing ids.
    Rng rng(seedFor(id));
    switch (artFor(id)) {
        case Art::nature: drawNature(rng, canvas); break;
        case Art::abstract: drawAbstract(rng, canvas); break;
        case Art::space: drawSpace(rng, canvas); break;
        case Art::city: drawCity(rng, canvas); break;
        case Art::textures: drawTextures(rng, canvas); break;
        case Art::minimal: drawMinimal(rng, canvas); break;
        case Art::mono: drawMono(rng, canvas); break;
        case Art::colorful: drawColorful(rng, canvas); break;
    }
}

std::string fileNameFor(int id) { return "Wallpaper" + std::to_string(id) + ".jpg"; }

}  // namespace wallgen
