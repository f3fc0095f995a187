#pragma once

#include <cstdint>
#include <string>

#include "base/error.h"
#include "base/pointf.h"
#include "lines/hatch.h"
#include "lines/line_document.h"
#include "lines/line_measures.h"
#include "plot/design.h"

struct PlotterOptions;

// The line document as a machine's file takes it (G-code, HP-GL, the
// lines-only SVG): hatched, ordered and passed as the options ask, and
// bounded before it is made.

// The hatch the options ask for; nothing without one. For a pen's file
// (FileUnit::pen) no line shorter than the pen.
std::optional<LineHatch> HatchOf(const PlotterOptions& options, bool pen = false);

// The lines as a pen plotter's file draws them (FileUnit::pen): with
// options.hatchMm each layer's painted fills as hatch lines (HatchFills),
// past any limit; a layer of a palette split into options.pens pens
// (SplitIntoPens) after hatching; the hatch in zig-zags along their fill's edge; what upper fills
// cover left out; every pen's lines in an order that keeps pen-up travel
// short, from `home` on, each closed one starting where the pen is; short
// hops joined; every line drawn options.passes times. Returns the pen-up travel and the rest as G-code
// draws it, back to `home` at the end.
PlotMotion ArrangeForMachine(LineDocument& lines, const PlotterOptions& options, Pointf home);
// What ArrangeForMachine does before it orders the lines: hatched,
// zig-zagged, what upper fills cover left out.
void PrepareForOrder(LineDocument& lines, const PlotterOptions& options);

// The most a hatch may cost: its lines' crossings with the curves and the
// back disc, counted before any line is made, which the sweep's time goes
// with (some seconds at the limit); and the lines it makes, each line
// some 200 bytes until the file is written (under a GiB at the limit).
inline constexpr int64_t kMaxHatchCrossings = int64_t(1) << 28;
inline constexpr int64_t kMaxHatchLines = int64_t(1) << 22;
// The most points a machine's file may hold, every pass counted: a plot's
// own most and its hatch's, drawn once. Each point takes 16 bytes until
// the file is written.
inline constexpr int64_t kMaxMachinePoints = kMaxPlotPoints + 2 * kMaxHatchLines;

// What hatching the lines as ArrangeForMachine does would cost (0: no hatch).
int64_t EstimateHatchCrossings(const LineDocument& lines, const PlotterOptions& options);

// How a file writes the lines' millimetres: in steps of unitMm (after
// moving them by `shift`), and the format as its messages name it.
struct FileUnit {
  const char* format;
  double unitMm;
  double shift = 0;
  // A pen plotter's or a laser's file (G-code, HP-GL, the lines-only SVG):
  // what the upper fills cover left out, hatch pieces shorter than the pen
  // left out, hatch lines run on along their fill's edge, the order
  // improved and short hops joined, as the options ask.
  bool pen = false;
};

// ArrangeForMachine as a file is made with it: refused before hatching
// past kMaxHatchCrossings, and once the hatch makes more than
// kMaxHatchLines, keeping none of them (kHatchTooLarge, with a spacing and
// a size that fit); past kMaxMachinePoints with its passes (kMachinePoints,
// with the passes that fit); and when the file would hold fewer than two
// distinct points (kPlotTooSmall, with a size that keeps two).
Result<PlotMotion> ArrangeWithinBounds(LineDocument& lines, const PlotterOptions& options, Pointf home,
                                       const FileUnit& unit);

// A length in millimetres as text: at most `decimals` decimals, trailing
// zeros dropped, never "-0"; a full stop whatever the locale.
void AppendFixed(std::string& out, double v, int decimals);
