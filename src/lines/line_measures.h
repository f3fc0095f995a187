#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/pointf.h"
#include "lines/line_document.h"

// What drawing the pens' lines in order costs a machine: the length drawn,
// the pen-up travel (from `home` to the first line, between lines, and
// back to `home` when `returnHome`), and the pen lifts (one a line).
struct PlotMotion {
  double penDownMm = 0;
  double penUpMm = 0;
  int64_t penLifts = 0;
  // The pens' inks in the order the machine takes them, where a palette or
  // a hatch gives it more than one (MeasureMachineMotion; empty otherwise).
  std::vector<Color> pens = {};

  // At `feed` mm a minute drawing and `travelFeed` travelling, each lift
  // taking liftSeconds.
  double Seconds(double feed, double travelFeed, double liftSeconds) const {
    return 60.0 * (penDownMm / feed + penUpMm / travelFeed) + liftSeconds * double(penLifts);
  }
};
PlotMotion MeasureLines(const LineDocument& lines, Pointf home, bool returnHome);
// Adds drawing `lines` in order to `motion`, the pen at `at` before and
// after.
void AddMotion(PlotMotion& motion, std::span<const Polyline> lines, Pointf& at);

// Whether the lines' points, in steps of unitMm after moving them by
// `shift` (as a file writes them), are not all one.
bool TwoPointsApart(const LineDocument& lines, double unitMm, double shift);

// The least width at which each layer's curves surely keep two points
// apart in a file of steps of unitMm, simplified as the lines were; no
// more than `most`, which it also gives when no curve has two points.
double LeastWidthMm(const LineDocument& lines, double unitMm, double most);
