#pragma once

#include <cstdint>
#include <vector>

#include "base/pointf.h"
#include "lines/line_document.h"

// The lines as an embroidery machine sews them: running stitches along
// each line, on the grid of the machine's steps, with jumps, trims and
// thread changes between them. The file writers encode the plan as it is.

enum class StitchKind {
  kStitch,       // the needle goes down at (x, y)
  kJump,         // the frame moves to (x, y), the needle up
  kTrim,         // the thread is cut where the needle is
  kColorChange,  // the machine stops for the next thread
};

// One step of the plan, at a point in grid steps from the design's home.
struct StitchStep {
  StitchKind kind;
  int32_t x = 0, y = 0;
};

struct StitchRules {
  double stitchMm = 2.5;  // the running stitch's length, at most
  double trimMm = 5;      // a move longer than this cuts the thread first
  double gapMm = 0.3;     // no stitch lands this near another one of its run
  double tieMm = 1;       // how far the tie-in and tie-off stitches reach
  double unitMm = 0.1;    // the machine's step
  int32_t maxStep = 121;  // the most steps one record moves on either axis
};

struct StitchPlan {
  std::vector<StitchStep> steps;
  int64_t stitches = 0, jumps = 0, trims = 0, colorChanges = 0;
  double sewnMm = 0;  // the thread laid down, the stitches' lengths
  // Each thread's colour in the order sewn, one more than the colour
  // changes (Null: a line of no colour, sewn in black).
  std::vector<Color> threads;
  // The box of every point the needle or the frame reaches, in steps from home.
  int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
};

// Whether a move between two runs is a jump (longer than a stitch) and
// whether it cuts the thread (longer than rules.trimMm).
bool JumpsBetween(double mm, const StitchRules& rules);
bool TrimsBetween(double mm, const StitchRules& rules);

// The running stitches of one line, in grid steps: its points, its sharp
// corners kept, split evenly into stitches no longer than rules.stitchMm,
// and the stitches that land within rules.gapMm of one of the last few
// kept left out (where the line turns back on itself at a cusp). A line
// shorter than a stitch is its two ends, one stitch; one that never leaves
// the gap is one point.
std::vector<StitchStep> RunningStitches(const std::vector<Pointf>& points, const StitchRules& rules);

// Every pen's lines in order, from `home` (millimetres): each a run of
// running stitches tied in and off with short stitches back and forth
// (RunningStitches), a run starting no further than a stitch from the end
// of the one before sewn on without a tie; a thread change between pens
// and where a line's own colour changes inside a pen; the home the
// plan's origin. The lines are in millimetres, y up.
StitchPlan PlanStitches(const LineDocument& lines, const StitchRules& rules, Pointf home);
