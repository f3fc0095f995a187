#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "paint/image_buffer.h"

// PNG over libpng: 8-bit RGBA (colour type 6), not interlaced, a pHYs chunk
// of 0 pixels per metre both ways (no resolution), the library's default
// filters and compression.
class PNGEncoder {
 public:
  // Appends the whole file to `out`. False on a library failure or when
  // memory runs out, with the reason in `error` when given; `out` then holds
  // nothing usable.
  bool Encode(const ImageBuffer& image, std::vector<uint8_t>& out,
              std::string* error = nullptr) const;
};
