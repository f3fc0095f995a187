#pragma once

#include <span>
#include <vector>

#include "base/pointf.h"
#include "plot/plot_model.h"

struct LineColors;
struct Polyline;

// Ramer-Douglas-Peucker: the fewest of the given points that the polyline
// keeps so that every point left out, and every piece of the line between
// them, lies within `tolerance` of the result (distance to the kept
// segment, not to its infinite line, so a line that turns back is kept).
// The first and the last point always stay: on a closed curve that is the
// seam. A tolerance of 0 or less keeps every point; so does a non-finite one.
std::vector<Pointf> SimplifyPolyline(std::span<const Pointf> points, double tolerance);

// The line simplified, its points' colours (when given) kept with them.
// With `keepChanges`, a point where the colour changes is kept: each piece
// of one colour is simplified on its own.
void SimplifyLine(Polyline& line, double tolerance, LineColors* colors = nullptr, bool keepChanges = false);

// The plot's curves simplified in place to a tolerance in plot units, for
// the painters; each curve keeps its first and last point.
PlotModel SimplifiedModel(const PlotModel& model, double tolerance, size_t* before = nullptr,
                          size_t* after = nullptr);
