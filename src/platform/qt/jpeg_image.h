#pragma once
// JPEG files read with libjpeg: the size from the header alone, and pixels decoded at the
// size they are drawn.

#include <QImage>
#include <QSize>

#include <filesystem>
#include <optional>

namespace orvane::platform::qt {

// The pixel size from the file's header, or none when it is not a readable JPEG file.
std::optional<QSize> jpegSize(const std::filesystem::path& file);

// The whole picture decoded at 1/`denominator` of its size (1, 2, 4 or 8), as RGB32.
// Null on any failure.
QImage decodeJpeg(const std::filesystem::path& file, int denominator = 1);

// The picture at exactly `target` pixels: decoded at the smallest power-of-two reduction that
// still covers `target` (so most of the shrinking happens inside the decoder), then scaled
// down smoothly for the rest. Null on any failure.
QImage decodeJpegScaled(const std::filesystem::path& file, QSize target);

// The reduction decodeJpegScaled uses for a picture of `natural` size drawn at `target`.
int jpegScaleDenominator(QSize natural, QSize target);

}  // namespace orvane::platform::qt
