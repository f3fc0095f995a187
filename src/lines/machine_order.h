#pragma once

#include <cstdint>
#include <optional>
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

// The pen-up travel of the pen's lines in order from `start` (and on to
// `end`, when given).
double PenUpLength(const LinePen& pen, Pointf start, std::optional<Pointf> end);

// The order improved by 2-opt and Or-opt moves (a run of lines reversed,
// one to three lines moved elsewhere either way round, a closed line
// entered at another vertex) while one shortens the pen-up travel from
// `start` (on to `end`, when given), until about `work` moves are tried.
// Counted in moves, not seconds, so that the same lines always come out
// the same, however fast the machine and however many threads it has.
// Never longer than the order it was given.
void ImproveOrder(LinePen& pen, Pointf start, std::optional<Pointf> end, int64_t work);

// The moves ImproveOrder may try for a file: a tenth of a second or so on
// the largest hatch, a few million moves; the window's plotting time
// takes the same, so that it says what the file does to the lift.
inline constexpr int64_t kOrderWork = 6'000'000;

// Each line whose start lies no more than joinMm from the end of the one
// before it drawn on from there with the pen down: one line. Lines of
// colours of their own join only lines of their colour.
void JoinHops(LinePen& pen, double joinMm);

// Each line drawn `passes` times with the pen kept down: a closed line
// goes round again, an open one back and forth.
void RepeatLines(LinePen& lines, int passes);

// Every pen's lines in order from `home` on, the pen carried from one pen
// to the next, each drawn `passes` times. Returns the motion, back to
// `home` at the end.
PlotMotion OrderForMachine(LineDocument& lines, int passes, Pointf home);

// What a pen plotter's file does beyond that: the order improved with
// `orderWork` moves (0: the greedy order), hops up to joinMm joined (0:
// none), then the passes.
struct MachineSteps {
  int passes = 1;
  double joinMm = 0;
  int64_t orderWork = 0;
};
PlotMotion OrderForMachine(LineDocument& lines, const MachineSteps& steps, Pointf home);
