#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/pointf.h"

// How a machine draws a pen's strokes well: in an order that keeps pen-up
// travel short, each closed stroke starting where the pen is, as many
// passes as a laser needs, and fills as hatch lines. Millimetres, no
// toolkit: the plotter writers take the strokes it makes.

using Stroke = std::vector<Pointf>;

// Whether a stroke ends on its own start: it may then start at any vertex.
bool IsClosedStroke(const Stroke& stroke);

// Orders the strokes of one pen from `pen`, the pen's position before the
// first: each next stroke is the one with a point nearest to where the pen
// is (greedy nearest neighbour, from a grid, so that tens of thousands of
// strokes order in well under a second). A closed stroke starts at its
// vertex nearest to the pen; an open one is drawn from its nearer end.
// Returns where the pen is after the last stroke (`pen` if none).
Pointf OrderStrokes(std::vector<Stroke>& strokes, Pointf pen);

// Each stroke drawn `passes` times with the pen kept down: a closed stroke
// goes round again, an open one back and forth.
void RepeatStrokes(std::vector<Stroke>& strokes, int passes);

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
// reaches outside. Each line a stroke of two points. Past `maxLines` lines
// it keeps none and goes on counting them, into *made (when given).
std::vector<Stroke> HatchLines(std::span<const HatchRegion> regions, double spacing, double angleDegrees,
                               size_t maxLines = SIZE_MAX, size_t* made = nullptr);

// The lines of a hatch as HatchLines lays them: which of them a side
// crosses, counted without cutting them.
class HatchGrid {
 public:
  HatchGrid(double spacing, double angleDegrees);
  // False when the spacing or the angle draws no lines.
  bool Valid() const { return valid_; }
  // How many lines the side from p to q crosses; each becomes a crossing
  // of HatchLines' sweep, and every two crossings at most one stroke.
  int64_t Crossed(Pointf p, Pointf q) const;
  int64_t Crossings(std::span<const Pointf> ring) const;

 private:
  friend std::vector<Stroke> HatchLines(std::span<const HatchRegion>, double, double, size_t, size_t*);
  Pointf ToFrame(Pointf p) const { return {p.x * c_ + p.y * s_, p.y * c_ - p.x * s_}; }
  // The lines a side crosses in the frame, half open: a.y <= k * spacing < b.y,
  // a.y < b.y. False when none, or past the range the sweep counts.
  bool Range(Pointf a, Pointf b, double& k0, double& k1) const;
  double spacing_, c_ = 1, s_ = 0;
  bool valid_ = false;
};

// What HatchLines' sweep of the regions costs: their sides' crossings with
// the lines. The strokes made are at most half of them.
int64_t HatchCrossings(std::span<const HatchRegion> regions, double spacing, double angleDegrees);

// What drawing the pens' strokes in order costs a machine: the length
// drawn, the pen-up travel (from `home` to the first stroke, between
// strokes, and back to `home` when `returnHome`), and the pen lifts (one a
// stroke).
struct PlotMotion {
  double penDownMm = 0;
  double penUpMm = 0;
  int64_t penLifts = 0;

  // At `feed` mm a minute drawing and `travelFeed` travelling.
  double Seconds(double feed, double travelFeed) const { return 60.0 * (penDownMm / feed + penUpMm / travelFeed); }
};
PlotMotion MeasureStrokes(std::span<const std::vector<Stroke>> pens, Pointf home, bool returnHome);
// Adds drawing `strokes` in order to `motion`, the pen at `at` before and
// after.
void AddMotion(PlotMotion& motion, std::span<const Stroke> strokes, Pointf& at);
