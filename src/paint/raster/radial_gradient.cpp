// Compiled alone with -fno-math-errno -fno-trapping-math -ffp-contract=off
// (see src/paint/CMakeLists.txt).
#include "paint/raster/radial_gradient.h"

#include <algorithm>
#include <cmath>

#include "paint/raster/fixed_point.h"

namespace raster {

void GradientTable::Build(Color center, Color edge, PixelOrder order) {
  const agg::rgba8 a = ToRgba(center, order);
  const agg::rgba8 b = ToRgba(edge, order);
  auto mix = [](int from, int to, int i) {
    return agg::int8u((from * (kGradientLast - i) + to * i + kGradientLast / 2) / kGradientLast);
  };
  for (int i = 0; i < kGradientSize; ++i) {
    lut_[i] = agg::rgba8(mix(a.r, b.r, i), mix(a.g, b.g, i), mix(a.b, b.b, i), mix(a.a, b.a, i));
  }
}

// In loops the compiler vectorises (distances clamped: past the radius pad
// is constant, and past 1e9 radii a reflected period is far below a pixel).
// Single precision from the squared distance on is ample for a 1024-entry
// table. Processors with AVX2 take twice the pixels per step; the
// arithmetic, and so every index, is the same (no fused multiply-add).
// (The choice is made while the program loads, before a sanitizer's
// run-time is ready, so sanitized builds keep one copy.)
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx2", "default")))
#endif
void GradientIndices(int32_t* index, int n, double dx0, double dy2, float inverse, bool pad) {
  if (pad) {
    for (int i = 0; i < n; ++i) {
      const double dx = dx0 + double(i);
      const float d = std::sqrt(float(dx * dx + dy2)) * inverse;
      const float t = d < 1.0f ? d : 1.0f;
      index[i] = int(t * kGradientLast + 0.5f);
    }
  } else {
    for (int i = 0; i < n; ++i) {
      const double dx = dx0 + double(i);
      const float d = std::sqrt(float(dx * dx + dy2)) * inverse;
      const float t = d < 1e9f ? d : 1e9f;
      // Period 2: up from the centre colour to the edge colour, then back.
      const float u = t - 2.0f * float(int(t * 0.5f));
      index[i] = int((1.0f - std::abs(1.0f - u)) * kGradientLast + 0.5f);
    }
  }
}

// GradientIndices for a centre on whole or half pixels, in whole numbers:
// twice each offset is a whole number, and the squared distance in double
// is exactly s / 4 for s = (2 dx)^2 + (2 dy)^2, whose float rounding, a
// quarter of float(s)'s, the int-to-float conversion gives: the same
// indices, eight at a time in 32-bit lanes. |2 dx|, |2 dy| <= kMaxTwice.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx2", "default")))
#endif
void GradientIndicesWhole(int32_t* index, int n, int32_t twiceDx0, int32_t dy4, float inverse, bool pad) {
  if (pad) {
    for (int i = 0; i < n; ++i) {
      const int32_t t = twiceDx0 + 2 * i;
      const float d = std::sqrt(float(t * t + dy4) * 0.25f) * inverse;
      const float u = d < 1.0f ? d : 1.0f;
      index[i] = int(u * kGradientLast + 0.5f);
    }
  } else {
    for (int i = 0; i < n; ++i) {
      const int32_t t = twiceDx0 + 2 * i;
      const float d = std::sqrt(float(t * t + dy4) * 0.25f) * inverse;
      const float v = d < 1e9f ? d : 1e9f;
      const float u = v - 2.0f * float(int(v * 0.5f));
      index[i] = int((1.0f - std::abs(1.0f - u)) * kGradientLast + 0.5f);
    }
  }
}

RadialSpan::RadialSpan(double cx, double cy, double radius, GradientStyle style, const agg::rgba8* lut)
    : cx_(std::clamp(cx, -kMaxCoord, kMaxCoord)),
      cy_(std::clamp(cy, -kMaxCoord, kMaxCoord)),
      inverse_(1.0 / radius),
      style_(style),
      lut_(lut),
      // A radius of (practically) 0 paints the edge colour everywhere.
      valid_(radius > 1e-9 && std::isfinite(radius) && std::isfinite(cx) && std::isfinite(cy)) {
  const double x2 = 2.0 * cx_, y2 = 2.0 * cy_;
  whole_ = std::abs(x2) < 1e6 && std::abs(y2) < 1e6 && x2 == std::floor(x2) && y2 == std::floor(y2);
  if (whole_) {
    twiceCx_ = int64_t(x2);
    twiceCy_ = int64_t(y2);
  }
}

void RadialSpan::generate(agg::rgba8* span, int x, int y, unsigned len) {
  if (!valid_) {
    std::fill_n(span, len, lut_[kGradientLast]);
    return;
  }
  const double dy = y + 0.5 - cy_;
  const double dy2 = dy * dy;
  const double dx0 = x + 0.5 - cx_;
  // The table indices of a chunk first, then the table look-ups.
  const float inverse = float(inverse_);
  constexpr unsigned kChunk = 256;
  int32_t index[kChunk];
  // Twice the offsets of the row and of its first and last pixels.
  const int64_t twiceDy = 2 * int64_t(y) + 1 - twiceCy_;
  const int64_t twiceFirst = 2 * int64_t(x) + 1 - twiceCx_;
  const int64_t twiceLast = twiceFirst + 2 * (int64_t(len) - 1);
  const bool whole = whole_ && std::abs(twiceDy) <= kMaxTwice && std::abs(twiceFirst) <= kMaxTwice &&
                     std::abs(twiceLast) <= kMaxTwice;
  for (unsigned done = 0; done < len; done += kChunk) {
    const int n = int(std::min(kChunk, len - done));
    if (whole) {
      GradientIndicesWhole(index, n, int32_t(twiceFirst + 2 * int64_t(done)), int32_t(twiceDy * twiceDy),
                           inverse, style_ == GradientStyle::Pad);
    } else {
      GradientIndices(index, n, dx0 + double(done), dy2, inverse, style_ == GradientStyle::Pad);
    }
    agg::rgba8* out = span + done;
    for (int i = 0; i < n; ++i) out[i] = lut_[index[i]];
  }
}

}  // namespace raster
