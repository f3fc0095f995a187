#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/pointf.h"
#include "lines/line_document.h"

// Fills as a machine draws them: parallel lines across the painted regions.

// A region to hatch: the even-odd inside of its rings (closed polylines,
// the last side from the last point to the first), as the picture fills
// them; or, cut, a hole in the regions hatched.
struct HatchRegion {
  std::vector<std::span<const Pointf>> rings;
  bool cut = false;
};

// What lies inside at least one painted region and inside no cut one, as
// parallel lines `spacing` apart at `angleDegrees` from the x axis
// (turning from +x towards +y). The lines lie on one grid through (0, 0),
// so that neighbouring regions' lines meet, and each is clipped to the
// regions: a region thinner than the spacing may get no line, and no line
// reaches outside. Each line a polyline of two points. Past `maxLines`
// lines it keeps none and goes on counting them, into *made (when given).
// `through`: a point the grid passes through in place of (0, 0).
std::vector<Polyline> HatchLines(std::span<const HatchRegion> regions, double spacing, double angleDegrees,
                                 size_t maxLines = SIZE_MAX, size_t* made = nullptr, Pointf through = {0, 0});

// The lines of a hatch as HatchLines lays them: which of them a side
// crosses, counted without cutting them.
class HatchGrid {
 public:
  HatchGrid(double spacing, double angleDegrees);
  // False when the spacing or the angle draws no lines.
  bool Valid() const { return valid_; }
  // How many lines the side from p to q crosses; each becomes a crossing
  // of HatchLines' sweep, and every two crossings at most one line.
  int64_t Crossed(Pointf p, Pointf q) const;
  int64_t Crossings(std::span<const Pointf> ring) const;

 private:
  friend std::vector<Polyline> HatchLines(std::span<const HatchRegion>, double, double, size_t, size_t*, Pointf);
  Pointf ToFrame(Pointf p) const { return {p.x * c_ + p.y * s_, p.y * c_ - p.x * s_}; }
  // The lines a side crosses in the frame, half open: a.y <= k * spacing < b.y,
  // a.y < b.y. False when none, or past the range the sweep counts.
  bool Range(Pointf a, Pointf b, double& k0, double& k1) const;
  double spacing_, c_ = 1, s_ = 0;
  bool valid_ = false;
};

// What HatchLines' sweep of the regions costs: their sides' crossings with
// the lines. The lines made are at most half of them.
int64_t HatchCrossings(std::span<const HatchRegion> regions, double spacing, double angleDegrees);

// How a document's fills are hatched: lines `spacing` millimetres apart at
// `angleDegrees`, counter-clockwise as the picture shows it; a line
// shorter than `leastMm` (one the files would write as a dot) is none.
struct LineHatch {
  double spacing = 0;
  double angleDegrees = 0;
  double leastMm = 0;
};

// Each layer's painted fills (main, then back, as the even-odd picture
// paints them, inside the outline the layer's pen draws; a gradient in its
// first colour) as hatch lines in pens of their own after the layer's,
// at most `most` lines in all. Past it the document is left as it was, and
// the lines it would take are returned, counted without being kept.
// Expects each layer's one pen as made, in millimetres.
std::optional<double> HatchFills(LineDocument& lines, const LineHatch& hatch, size_t most = SIZE_MAX);

// What hatching as HatchFills does would cost (HatchCrossings), counted
// from the layers' pens as made, without making a line.
int64_t EstimateHatchCrossings(const LineDocument& lines, const LineHatch& hatch);

// What a layer's picture paints over the layers beneath it: the even-odd
// inside of each of `rings` where its main fill paints (none where it
// paints nothing), and its back disc where the back fill paints (empty
// where it does not). Taken from the layer's first pen as made, in
// millimetres; nothing without a source.
struct PaintedArea {
  std::vector<std::vector<Pointf>> rings;
  std::vector<Pointf> disc;
};
PaintedArea PaintedAreaOf(const LineDocument& lines, const LineLayer& layer);
