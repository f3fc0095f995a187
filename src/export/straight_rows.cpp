/*
 * Looks for a translucent pixel first, then either points into the image or converts every row.
 * The pointers last only as long as the image and an unresized `scratch`.
 */
#include "export/straight_rows.h"

#include <algorithm>
#include <cstddef>

std::vector<const uint8_t*> StraightRows(const ImageBuffer& image, std::vector<uint8_t>& scratch) {
  const int w = image.Width(), h = image.Height();
  std::vector<const uint8_t*> rows(static_cast<size_t>(h));
  bool opaque = true;
  for (int y = 0; y < h && opaque; ++y) {
    const uint8_t* p = image.Row(y);
    for (int x = 0; x < w; ++x)
      if (p[x * 4 + 3] != 255) {
        opaque = false;
        break;
      }
  }
  const bool bgra = image.Order() == PixelOrder::Bgra;
  if (opaque && !bgra) {
    for (int y = 0; y < h; ++y) rows[size_t(y)] = image.Row(y);
    return rows;
  }
  scratch.resize(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = image.Row(y);
    uint8_t* dst = scratch.data() + size_t(y) * size_t(w) * 4;
    for (int x = 0; x < w * 4; x += 4) {
      const unsigned a = src[x + 3];
      for (int c = 0; c < 3; ++c) {
        const unsigned v = src[x + (bgra ? 2 - c : c)];
        // Divides with rounding: 64 at alpha 128 gives (16320 + 64) / 128 = 128. The limit of 255
        // catches a colour larger than its alpha, and alpha 0 must not divide.
        dst[x + c] = a == 0 ? 0 : uint8_t(std::min(255u, (v * 255u + a / 2) / a));
      }
      dst[x + 3] = uint8_t(a);
    }
    rows[size_t(y)] = dst;
  }
  return rows;
}
