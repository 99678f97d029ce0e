#pragma once
// The app's typefaces, loaded by file so that text looks the same on every
// machine whatever fontconfig would pick: a clean sans (Inter, else DejaVu Sans),
// a rounded design (Comfortaa), colour emoji (Noto Color Emoji) as fallback for
// both, and the icon font that draws system symbols.

#include <QFont>
#include <QString>

#include "ui/style.h"

namespace orvane::ui::qt {

struct FontFamilies {
    QString text;     // body sizes
    QString display;  // 20 pt and up (equal to `text` when no display cut exists)
    QString rounded;
    QString emoji;
    QString symbols;
};

// Registers the font files with the application once and answers the family
// names in use. Needs a QGuiApplication. Missing files fall back to what the
// system offers; nothing here fails hard.
const FontFamilies& loadFonts();

// The rounded face is drawn at this share of the asked size.
inline constexpr double kRoundedScale = 0.85;

// A text font in points (logical pixels), weight on the 100..900 scale.
// Hinting is off so that widths scale linearly with the device pixel ratio.
QFont textFont(double size, int weight = 400, bool rounded = false);

// The font of a ui::Font value: weight, size and the rounded design.
QFont qtFont(const Font& font);
int cssWeight(FontWeight weight);

// Symbols are drawn with the icon font's em box at this multiple of the text
// size, so that the icon's ink matches the height of the text beside it.
inline constexpr double kSymbolScale = 1.2;

// The icon font at `size` points (the em box is `size` high).
QFont symbolFont(double size);

}  // namespace orvane::ui::qt
