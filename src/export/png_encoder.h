#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "paint/image_buffer.h"

// PNG over libpng: 8-bit RGBA (colour type 6), not interlaced, a pHYs chunk
// of 0 pixels per metre both ways (no resolution), the library's default
// filters and compression.
class PNGEncoder {
 public:
  // Appends the whole file to `out`. A library failure, or memory running
  // out, gives ErrorCode::kEncoder with the library's message; `out` then
  // holds nothing usable.
  Error Encode(const ImageBuffer& image, std::vector<uint8_t>& out) const;
};
