#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "paint/image_buffer.h"

// JPEG over libjpeg: the red, green and blue channels (alpha dropped), the
// library's default settings with the given quality, forced to baseline.
class JPGEncoder {
 public:
  explicit JPGEncoder(int quality = 90) : quality_(quality) {}

  // Appends the whole file to `out`. A library failure, or memory running
  // out, gives ErrorCode::kEncoder with the library's message; `out` then
  // holds nothing usable.
  Error Encode(const ImageBuffer& image, std::vector<uint8_t>& out) const;

 private:
  int quality_;
};
