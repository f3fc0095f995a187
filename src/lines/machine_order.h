#pragma once

#include <vector>

#include "base/pointf.h"
#include "lines/line_document.h"
#include "lines/line_measures.h"

// How a machine draws a pen's lines well: in an order that keeps pen-up
// travel short, each closed line starting where the pen is, and as many
// passes as a laser needs.

// Orders the lines of one pen from `pen`, the pen's position before the
// first: each next line is the one with a point nearest to where the pen
// is (greedy nearest neighbour, from a grid, so that tens of thousands of
// lines order in well under a second). A closed line starts at its vertex
// nearest to the pen; an open one is drawn from its nearer end. Lines
// without points are dropped. Returns where the pen is after the last
// line (`pen` if none).
Pointf OrderLines(LinePen& lines, Pointf pen);

// Each line drawn `passes` times with the pen kept down: a closed line
// goes round again, an open one back and forth.
void RepeatLines(LinePen& lines, int passes);

// Every pen's lines in order from `home` on, the pen carried from one pen
// to the next, each drawn `passes` times. Returns the motion, back to
// `home` at the end.
PlotMotion OrderForMachine(LineDocument& lines, int passes, Pointf home);
