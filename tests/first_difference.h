#pragma once

#include <QString>

#include "paint/image_buffer.h"

// The first pixel of rows [top, bottom) where the two images differ, or an
// empty string.
inline QString FirstDifference(const ImageBuffer& a, const ImageBuffer& b, int top, int bottom) {
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      const ImageBuffer::Rgba p = a.Pixel(x, y), q = b.Pixel(x, y);
      if (!(p == q)) {
        return QStringLiteral("pixel (%1, %2): %3 %4 %5 %6 against %7 %8 %9 %10")
            .arg(x).arg(y).arg(p.r).arg(p.g).arg(p.b).arg(p.a).arg(q.r).arg(q.g).arg(q.b).arg(q.a);
      }
    }
  }
  return {};
}
