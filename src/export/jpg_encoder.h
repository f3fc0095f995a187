#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "paint/image_buffer.h"

// JPEG over libjpeg: the red, green and blue channels (alpha dropped), the
// library's default settings with the given quality, forced to baseline.
class JPGEncoder {
 public:
  explicit JPGEncoder(int quality = 90) : quality_(quality) {}

  // Appends the whole file to `out`. False on a library failure, with the
  // reason in `error` when given.
  bool Encode(const ImageBuffer& image, std::vector<uint8_t>& out,
              std::string* error = nullptr) const;

 private:
  int quality_;
};
