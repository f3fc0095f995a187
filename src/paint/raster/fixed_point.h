#pragma once

#include <agg_basics.h>

// Coordinates in pixels as the rasterizer takes them: 24.8 fixed point
// (AGG's poly_subpixel), boxes and out-codes in double.
namespace raster {

inline constexpr int kShift = agg::poly_subpixel_shift;
inline constexpr int kScale = agg::poly_subpixel_scale;
inline constexpr int kMask = agg::poly_subpixel_mask;

// Farther coordinates are clamped; the curves stay below 1e10 pixels.
inline constexpr double kMaxCoord = 1e12;

// A pixel coordinate in fixed point, rounded as AGG's clipper rounds it.
inline int Fixed(double v) { return agg::iround(v * kScale); }

// A point in fixed point.
struct FixedPoint {
  int x, y;
};

// A clipped edge in fixed point.
struct FixedEdge {
  int x1, y1, x2, y2;
};

struct Box {
  double x1, y1, x2, y2;
};

// Which sides of the box the point lies beyond (left 1, right 2, above 4,
// below 8); 0 inside or on the border.
inline unsigned OutCode(double x, double y, const Box& b) {
  return unsigned(x < b.x1) | unsigned(x > b.x2) << 1 | unsigned(y < b.y1) << 2 |
         unsigned(y > b.y2) << 3;
}

}  // namespace raster
