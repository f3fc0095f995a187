#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "base/pointf.h"

// The closed outlines a layer's wheel rolls around (the track "path"), as
// the design holds them: each contour a base of its own (a word's letters
// and their holes), in plot units about the layer's centre before they are
// placed. Shared and never changed, so that copying a layer's inputs copies
// no points.
class TrackOutline {
 public:
  using Contour = std::vector<Pointf>;

  TrackOutline() = default;
  explicit TrackOutline(std::vector<Contour> contours);

  const std::vector<Contour>& Contours() const;
  bool Empty() const { return !contours_ || contours_->empty(); }
  size_t Count() const { return contours_ ? contours_->size() : 0; }

  // The same points, shared or not.
  friend bool operator==(const TrackOutline& a, const TrackOutline& b);

 private:
  std::shared_ptr<const std::vector<Contour>> contours_;
};

// The most contours a layer's outline may have (each is a curve) and the
// most points in all.
inline constexpr size_t kMaxOutlineContours = 256;
inline constexpr size_t kMaxOutlinePoints = 1000000;

// The contours placed as the layer draws them: the centre of their common
// bounding box at the origin, scaled so that the farthest point from it is
// `baseRadius`, closing points dropped and runs of points closer than the
// precision that shows (1e-4 of the radius) thinned. Empty where there is
// no area.
std::vector<TrackOutline::Contour> PlacedContours(const TrackOutline& outline, double baseRadius);

// The outer outline of contours that may cross themselves and each other:
// the boundary of the largest area they cover (non-zero winding), holes
// and smaller islands left out. Empty where they cover no area.
TrackOutline::Contour OuterOutline(const std::vector<TrackOutline::Contour>& contours);

// The rounding is worked on a grid of this share of the largest of the
// coordinates and the wheel's diameter, and its arcs are drawn within
// this share of it: the contact path lies within that of the true one.
inline constexpr double kContactGrid = 1e-9;
inline constexpr double kContactArcShare = 3e-8;

// What a wheel of `wheelRadius` (signed: negative inside) touches going
// round a placed contour: its outer outline rounded by the wheel's disc on
// the wheel's side (closed outside, opened inside), oriented so that it
// runs from its rightmost point towards +y, arcs within `tolerance` (and
// never coarser than kContactArcShare).
// Empty when the wheel fits nowhere inside.
TrackOutline::Contour ContactPath(const TrackOutline::Contour& placed, double wheelRadius, double tolerance);

// The signed area (positive as ContactPath runs) and length of a closed polyline.
double OutlineArea(const TrackOutline::Contour& contour);
double OutlineLength(const TrackOutline::Contour& contour);
