/*
 * Registers font files with the application font database and maps canvas fonts onto the families
 * that loaded. load tries a preferred family for each role, then other files, and finally the
 * system's general font. loadFonts runs load only once per process, guarded by std::call_once.
 * textFont, qtFont and symbolFont all call loadFonts, so whichever runs first does the
 * registration. Each sets an integer pixel size of at least 1, turns hinting off and prefers
 * antialiasing; text fonts also list the emoji family as a fallback.
 */
#include "ui/qt/fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace orvane::ui::qt {
namespace {

// Adds the first existing file of `paths`; answers its family or an empty string.
QString addFirst(const QStringList& paths) {
    for (const QString& path : paths) {
        if (!QFile::exists(path)) continue;
        const int id = QFontDatabase::addApplicationFont(path);
        // Files the database rejects are skipped just like missing ones.
        if (id < 0) continue;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) return families.front();
    }
    return {};
}

// Registers every style file under dir + prefix and answers the family of the first file that
// loaded, so a missing regular cut still gets the family name from another weight.
QString addFamily(const QString& dir, const QString& prefix, const QStringList& styles) {
    QString family;
    for (const QString& style : styles) {
        const QString name = addFirst({dir + prefix + style});
        if (family.isEmpty()) family = name;
    }
    return family;
}

FontFamilies load() {
    FontFamilies f;
    const QStringList weights = {"-Regular.otf", "-Light.otf",    "-Medium.otf",    "-SemiBold.otf",
                                 "-Bold.otf",    "-ExtraBold.otf", "-Black.otf",     "-Thin.otf",
                                 "-ExtraLight.otf"};
    const QString inter = "/usr/share/fonts/opentype/inter/";
    f.text = addFamily(inter, "Inter", weights);
    f.display = addFamily(inter, "InterDisplay", weights);
    if (f.text.isEmpty()) {
        const QString dejavu = "/usr/share/fonts/truetype/dejavu/";
        f.text = addFamily(dejavu, "DejaVuSans", {".ttf", "-Bold.ttf", "-ExtraLight.ttf"});
        if (f.text.isEmpty()) f.text = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }
    // Display falls back to the text family, so sizes of 20 and up always have a face.
    if (f.display.isEmpty()) f.display = f.text;

    f.rounded = addFamily("/usr/share/fonts/truetype/comfortaa/", "Comfortaa",
                          {"-Regular.ttf", "-Light.ttf", "-Bold.ttf"});
    if (f.rounded.isEmpty()) f.rounded = f.text;

    f.emoji = addFirst({"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"});
    f.symbols = addFirst({"/usr/share/fonts/truetype/materialdesignicons-webfont/materialdesignicons-webfont.ttf"});
    return f;
}

}  // namespace

const FontFamilies& loadFonts() {
    static std::once_flag once;
    static FontFamilies families;
    // call_once makes concurrent first calls register only once; every caller gets the same
    // struct.
    std::call_once(once, [] { families = load(); });
    return families;
}

QFont textFont(double size, int weight, bool rounded) {
    const FontFamilies& f = loadFonts();
    // Comfortaa runs about 18 % wider than the text face: drawn smaller, it keeps the
    // widths the layouts are made for (the phone's rounded design shares the text metrics).
    if (rounded && f.rounded != f.text) size *= kRoundedScale;
    QFont font;
    // Rounded text always uses the rounded family, which equals the text family when its files are
    // missing; otherwise sizes of 20 or more pick the display family.
    QStringList families{rounded ? f.rounded : (size >= 20 ? f.display : f.text)};
    if (!f.emoji.isEmpty()) families << f.emoji;
    font.setFamilies(families);
    // The pixel size rounds to the nearest integer and is at least 1: 0.3 becomes 1, and 12.5
    // becomes 13.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    // Weights outside 100..900 are clamped before the cast.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

int cssWeight(FontWeight weight) {
    switch (weight) {
        case FontWeight::ultraLight: return 100;
        case FontWeight::thin: return 200;
        case FontWeight::light: return 300;
        case FontWeight::regular: return 400;
        case FontWeight::medium: return 500;
        case FontWeight::semibold: return 600;
        case FontWeight::bold: return 700;
        case FontWeight::heavy: return 800;
        case FontWeight::black: return 900;
    }
    // Reached only for a value outside the listed enumerators.
    return 400;
}

QFont qtFont(const Font& font) {
    QFont f = textFont(font.size(), cssWeight(font.weight()), font.design() == FontDesign::rounded);
    if (font.design() == FontDesign::monospaced || font.design() == FontDesign::serif) {
        // Monospaced and serif fonts replace the family list but keep the size and weight set by
        // textFont; these family names are not registered by load.
        QStringList families{font.design() == FontDesign::monospaced ? "DejaVu Sans Mono" : "DejaVu Serif"};
        if (!loadFonts().emoji.isEmpty()) families << loadFonts().emoji;
        f.setFamilies(families);
    }
    return f;
}

QFont symbolFont(double size) {
    QFont font;
    // Only the icon family is listed, with no emoji fallback and the default weight.
    font.setFamilies({loadFonts().symbols});
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

}  // namespace orvane::ui::qt
