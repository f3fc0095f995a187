#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/color.h"
#include "base/error.h"
#include "base/pointf.h"
#include "export/plot_paths.h"
#include "plot/design.h"
#include "plot/plot_model.h"

// One layer of a design as the plotter formats see it: one pen (G-code: one
// block, HPGL: one pen number), its curves drawn in order.
struct PlotterLayer {
  std::string name;  // empty: the plot has no layers to tell apart
  const PlotModel* model = nullptr;
};

struct PlotterPen {
  std::string name;
  Color color;  // the curves' line colour; black where that is Null
  std::vector<std::vector<Pointf>> paths;  // one per curve, in millimetres
};

// The curves in millimetres inside a square box of widthMm, its corner at
// (0, 0): the picture's square (ExportImageSide) scaled to widthMm, Y
// upwards or downwards as asked. Each closed curve still ends on its seam.
struct PlotterDrawing {
  double widthMm = 0;
  // From plot units to the drawing's millimetres.
  double unitMm = 0;
  double centre = 0;  // the plot's origin in the picture's square, plot units
  double side = 0;
  bool yUp = false;
  Pointf ToMm(Pointf p) const;
  double toleranceMm = 0;  // 0: every point kept
  size_t pointsBefore = 0;
  size_t pointsAfter = 0;
  std::vector<PlotterPen> pens;
};

// The box's side in plot units, the saved picture's (ExportImageSide);
// nothing when it is not a finite size of at least one unit.
std::optional<double> PlotBoxSide(PlotLayers layers);

// Nothing when a model is not finite or its box is no size. The box is the
// largest of the layers' boxes, all centred on one point. A curve that goes
// round itself several times (RollingCircle::tracings) is drawn round once.
// Each curve is simplified to toleranceMm (0: not at all).
std::optional<PlotterDrawing> MakePlotterDrawing(std::span<const PlotterLayer> layers,
                                                 double widthMm, double toleranceMm, bool yUp);
// A plot without layers: one unnamed pen.
std::optional<PlotterDrawing> MakePlotterDrawing(const PlotModel& model, double widthMm,
                                                 double toleranceMm, bool yUp);

struct PlotterOptions;

// The drawing as a machine draws it best (G-code, HP-GL, the lines-only
// SVG): with options.hatchMm each layer's painted fills (main, then back,
// as the even-odd picture paints them, inside the outline the layer's pen
// draws; a gradient in its first colour) as hatch lines in pens of their
// own after the layer's, past any limit; every pen's strokes
// in an order that keeps pen-up travel short, from `home` on, each closed
// one starting where the pen is; every stroke drawn options.passes times.
// `layers` are those the drawing was made from. Returns the pen-up travel
// and the rest as G-code draws it, back to `home` at the end.
PlotMotion ArrangeForMachine(PlotterDrawing& drawing, std::span<const PlotterLayer> layers,
                             const PlotterOptions& options, Pointf home);

// The most a hatch may cost: its lines' crossings with the curves and the
// back disc, counted before any line is made, which the sweep's time goes
// with (some seconds at the limit); and the lines it makes, each stroke
// some 200 bytes until the file is written (under a GiB at the limit).
inline constexpr int64_t kMaxHatchCrossings = int64_t(1) << 28;
inline constexpr int64_t kMaxHatchLines = int64_t(1) << 22;
// The most points a machine's file may hold, every pass counted: a plot's
// own most and its hatch's, drawn once. Each point takes 16 bytes until
// the file is written.
inline constexpr int64_t kMaxMachinePoints = kMaxPlotPoints + 2 * kMaxHatchLines;

// What hatching the drawing's layers as ArrangeForMachine does would cost,
// counted from the points of the layers' pens, as made and not yet
// arranged, without making a line (0: no hatch).
int64_t EstimateHatchCrossings(const PlotterDrawing& drawing, std::span<const PlotterLayer> layers,
                               const PlotterOptions& options);

// How a file writes the drawing's millimetres: in steps of unitMm (after
// moving them by `shift`), and the format as its messages name it.
struct FileUnit {
  const char* format;
  double unitMm;
  double shift = 0;
};

// ArrangeForMachine as a file is made with it: refused before hatching
// past kMaxHatchCrossings, and once the hatch makes more than
// kMaxHatchLines, keeping none of them (kHatchTooLarge, with a spacing and
// a size that fit); past kMaxMachinePoints with its passes (kMachinePoints,
// with the passes that fit); and when the file would hold fewer than two
// distinct points (kPlotTooSmall, with a size that keeps two).
Result<PlotMotion> ArrangeWithinBounds(PlotterDrawing& drawing, std::span<const PlotterLayer> layers,
                                       const PlotterOptions& options, Pointf home, const FileUnit& unit);

// Where a machine's pen starts and ends: the file's origin in the
// drawing's millimetres (the lower-left corner or the centre for G-code;
// the corner for HP-GL; the top-left corner for the SVG, y down).
Pointf MachineHome(const PlotterDrawing& drawing, bool centreOrigin);

// A length in millimetres as text: at most `decimals` decimals, trailing
// zeros dropped, never "-0"; a full stop whatever the locale.
void AppendFixed(std::string& out, double v, int decimals);

// The plot's curves simplified in place to a tolerance in plot units; each
// curve keeps its first and last point.
PlotModel SimplifiedModel(const PlotModel& model, double tolerance, size_t* before = nullptr,
                          size_t* after = nullptr);
