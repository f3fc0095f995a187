#pragma once

#include <cstdint>
#include <vector>

#include "base/pointf.h"
#include "lines/line_document.h"

// A sand table's ball never lifts: every line of every pen becomes one
// path, drawn in the polar moves the table makes (theta and rho each
// changing evenly from one point to the next).

// A point of the path: theta in radians, unwrapped (it keeps counting past
// a turn), rho from 0 (the centre) to 1 (the rim).
struct PolarPoint {
  double theta = 0;
  double rho = 0;
};

struct SandPathBuild {
  Pointf centre;          // the table's centre, in the lines' units
  double margin = 0.02;   // the farthest point lies at rho 1 - margin
  double tolerance = 0.001;  // how far a polar move may leave the line, a fraction of the radius
  bool startAtRim = false;   // else the path starts at the centre
};

struct SandPath {
  std::vector<PolarPoint> points;
  double radius = 0;  // the lines' units that rho 1 stands for
  int64_t rimHops = 0, centreHops = 0;  // the moves between lines, by the way they went
};

// Every line of `lines` in their order, each hop between two lines that do
// not touch taken along the rim or through the centre, whichever is the
// shorter for the ball; from rho 0 or 1 at the start to the nearer of them
// at the end. Points are added wherever the polar move would leave the
// line by more than the tolerance. No points when the lines have none away
// from the centre.
SandPath JoinForSand(const LineDocument& lines, const SandPathBuild& build);

// The ball's way along the path in radii (rho 1 is one).
double SandTravel(const std::vector<PolarPoint>& path);

// The path as straight moves in the plane, rho 1 at `radius`, (0, 0) the
// centre, theta 0 along x: the polar moves that curve (along the rim
// above all) in pieces that stay within `tolerance` radii of them.
std::vector<Pointf> SandPathInPlane(const std::vector<PolarPoint>& path, double radius, double tolerance);
