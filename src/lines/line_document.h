#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/color.h"
#include "base/pointf.h"
#include "plot/plot_model.h"

// The picture as lines, for every file that draws lines (G-code, HP-GL,
// the lines-only SVG, DXF, the script): layers of pens of polylines. Made
// once from the picture; the mirroring, simplification, machine order,
// passes, hatching and measures are functions over it. The painters keep
// drawing the picture itself.

// One line the pen draws without lifting.
struct Polyline {
  std::vector<Pointf> points;

  // Whether it ends on its own start: it may then start at any vertex.
  bool Closed() const { return points.size() > 2 && points.front() == points.back(); }
};

// A line's colours where they are not its pen's: its own (its curve's line
// colour), and one a point where the colour changes along it (empty: the
// line's throughout).
struct LineColors {
  Color line;
  std::vector<Color> points;
};

// A pen's lines keep no colour of their own unless one differs, so that a
// hatch's hundreds of thousands of lines take no more than their points;
// every function here keeps `colors` in step with `lines`.
struct LinePen {
  std::string name;
  Color color;  // Null: the line colour was none; machines draw it black
  std::vector<Polyline> lines;
  std::vector<LineColors> colors;  // empty: every line in the pen's colour; else one a line
};

// One layer of the picture: its pen, and after hatching its fills' pens.
struct LineLayer {
  std::string name;  // empty: nothing to tell apart
  const PlotModel* source = nullptr;  // what the layer was made from (its fills, its extent)
  std::vector<LinePen> pens;
};

// Where millimetres lie: the picture's square (ExportImageSide) scaled to
// a box of widthMm, its corner at (0, 0), y up or down.
struct LineFrame {
  double widthMm = 0;
  double unitMm = 0;  // millimetres a plot unit
  double centre = 0;  // the plot's origin in the picture's square, plot units
  double side = 0;
  bool yUp = false;
  Pointf ToMm(Pointf p) const;
};

struct LineDocument {
  // Set: the points are millimetres in it; none: plot units.
  std::optional<LineFrame> frame;
  double tolerance = 0;  // what the lines were simplified to, in their units (0: not)
  size_t pointsBefore = 0, pointsAfter = 0;  // around the simplification
  std::vector<LineLayer> layers;

  double WidthMm() const { return frame ? frame->widthMm : 0; }
  bool YUp() const { return frame && frame->yUp; }
  size_t PenCount() const;
  // Every pen of every layer in drawing order, numbered as the files number them.
  std::vector<const LinePen*> Pens() const;
  // Every pen of every layer in drawing order.
  template <typename Visit>
  void ForEachPen(Visit visit) const {
    for (const LineLayer& layer : layers)
      for (const LinePen& pen : layer.pens) visit(pen);
  }
  template <typename Visit>
  void ForEachPen(Visit visit) {
    for (LineLayer& layer : layers)
      for (LinePen& pen : layer.pens) visit(pen);
  }
};

// How the picture's curves become lines, in this order.
struct LineBuild {
  // A curve that goes round itself several times (OnceRound) drawn round once.
  bool onceRound = false;
  // Millimetres in this frame (FrameOf); none: the plot's units.
  std::optional<LineFrame> frame;
  // Simplified to this in the lines' units (0: every point kept).
  double tolerance = 0;
  // CAD's view: y up, each copy after the first mirrored back (MirrorCopy).
  bool mirrorCopies = false;
  // A curve without points left out (else an empty line).
  bool dropEmpty = false;
  // The layers keep their names (else every layer and pen is unnamed).
  bool named = true;
};

// The box's side in plot units, the saved picture's (ExportImageSide);
// nothing when it is not a finite size of at least one unit.
std::optional<double> PlotBoxSide(PlotLayers layers);
// The frame of the layers in a box widthMm wide: the largest of their
// boxes, all centred on one point. Nothing when a layer is not finite or
// has no size, or the width is none.
std::optional<LineFrame> FrameOf(PlotLayers layers, double widthMm, bool yUp);

// DXF and the script keep the plot's numbers as they are and show them y
// up, mirrored; every curve is symmetric about the x axis, so only a
// rosette's turns would show the wrong way round there. A copy after the
// first (PlotCurve::copy) is written mirrored back: y negated and its
// points in reverse. Copy k is then copy 0 turned +k·T, as the window
// shows it, and every copy runs the same way round.
void MirrorCopy(Polyline& line, LineColors* colors = nullptr);

// The layers without their lines: each its name, its source, and one pen
// of its name in the first line colour that is not Null among its curves
// with points (Null where there is none).
std::vector<LineLayer> LayersOf(PlotLayers layers, bool named = true);
// One curve as a line, as `build` asks (its colour is the curve's line
// colour); `scratch` is the caller's, reused. Adds the points before and
// after simplifying to *before, *after. With `colors`, a curve whose colour
// runs along it (PlotCurve::shade) gets a point where each colour starts and
// its colours there, one a point, kept in step through the build.
Polyline LineOf(const PlotCurve& curve, const LineBuild& build, std::vector<Pointf>& scratch, size_t* before = nullptr,
                size_t* after = nullptr, LineColors* colors = nullptr);

// A line as a writer reads it once: a Polyline's points, or the picture's
// own where the build changes nothing.
struct LineView {
  std::span<const Pointf> points;
  std::span<const Color> colors;  // as LineColors::points
  Color color;                    // the line's own
  LineView(const LinePen& pen, size_t i)
      : points(pen.lines[i].points),
        colors(pen.colors.empty() ? std::span<const Color>() : std::span<const Color>(pen.colors[i].points)),
        color(pen.colors.empty() ? pen.color : pen.colors[i].line) {}
  LineView(const Polyline& line, Color color) : points(line.points), color(color) {}
  LineView(const PlotCurve& curve) : points(curve.points), color(curve.lineColor) {}
  bool Closed() const { return points.size() > 2 && points.front() == points.back(); }
};

// Whether `build` leaves the curve's points as they are.
bool Unchanged(const PlotCurve& curve, const LineBuild& build);

// Each curve as a line, one at a time, in the picture's order, until
// `visit` (layer index, const LineView&) returns false. Nothing whole is
// kept: a writer that reads its lines once holds at most one curve's copy,
// and none of a curve the build leaves as it is.
template <typename Visit>
void ForEachLine(PlotLayers layers, const LineBuild& build, Visit visit) {
  std::vector<Pointf> scratch;
  for (size_t l = 0; l < layers.size(); ++l)
    for (const PlotCurve& curve : layers[l].curves) {
      if (build.dropEmpty && curve.points.empty()) continue;
      if (Unchanged(curve, build)) {
        if (!visit(l, LineView(curve))) return;
        continue;
      }
      const Polyline line = LineOf(curve, build, scratch);
      if (!visit(l, LineView(line, curve.lineColor))) return;
    }
}

// The whole document: every layer's lines in its pen.
LineDocument BuildLines(PlotLayers layers, const LineBuild& build);

// The lines a machine draws (G-code, HP-GL, the lines-only SVG): in
// millimetres in a box of widthMm, each curve once round and simplified
// to toleranceMm (0: not at all), curves without points left out, the
// layers `named` or not. Nothing when a layer is not finite or the box is
// no size.
std::optional<LineDocument> MachineLines(PlotLayers layers, double widthMm, double toleranceMm, bool yUp,
                                         bool named = true);

// Where a machine's pen starts and ends: the file's origin in the
// document's millimetres (the lower-left corner or the centre for G-code;
// the corner for HP-GL; the top-left corner for the SVG, y down).
Pointf MachineHome(const LineDocument& lines, bool centreOrigin);
