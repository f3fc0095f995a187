#pragma once

#include <cstdint>
#include <vector>

#include "paint/image_buffer.h"

// Row pointers to straight (not premultiplied) RGBA bytes of `image`, which
// the painter fills premultiplied. A plot image is opaque throughout (it
// starts with a white clear), where both forms are the same bytes, so the
// rows point into the image itself; only an image with translucent pixels or
// in BGRA order is converted, into `scratch`.
std::vector<const uint8_t*> StraightRows(const ImageBuffer& image, std::vector<uint8_t>& scratch);
