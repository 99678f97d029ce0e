#pragma once
// Baseline JPEG encoding of 8-bit RGB pixels (4:2:0 chroma, Huffman tables optimised).

#include <cstdint>
#include <vector>

namespace wallgen {

// `rgb` holds width * height * 3 bytes. Throws std::runtime_error when the encoder fails.
std::vector<std::uint8_t> encodeJpeg(const std::vector<std::uint8_t>& rgb, int width, int height, int quality);

}  // namespace wallgen
