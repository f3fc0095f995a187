#include "lines/line_document.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "lines/simplify.h"
#include "plot/render_plot.h"

Pointf LineFrame::ToMm(Pointf p) const {
  const double y = p.y + centre;
  return {(p.x + centre) * unitMm, (yUp ? side - y : y) * unitMm};
}

size_t LineDocument::PenCount() const {
  size_t n = 0;
  for (const LineLayer& layer : layers) n += layer.pens.size();
  return n;
}

std::vector<const LinePen*> LineDocument::Pens() const {
  std::vector<const LinePen*> pens;
  ForEachPen([&pens](const LinePen& pen) { pens.push_back(&pen); });
  return pens;
}

std::optional<double> PlotBoxSide(PlotLayers layers) {
  if (!layers.IsFinite()) return std::nullopt;
  const int side = ExportImageSide(layers);
  // ExportImageSide saturates at the int range; such a side is no size.
  if (side < 1 || side == std::numeric_limits<int>::max()) return std::nullopt;
  return double(side);
}

std::optional<LineFrame> FrameOf(PlotLayers layers, double widthMm, bool yUp) {
  if (!(widthMm > 0) || !std::isfinite(widthMm)) return std::nullopt;
  double side = 0;
  for (const PlotModel& layer : layers) {
    const std::optional<double> s = PlotBoxSide(layer);
    if (!s) return std::nullopt;
    side = std::max(side, *s);
  }
  if (side < 1) return std::nullopt;
  LineFrame frame;
  frame.widthMm = widthMm;
  frame.unitMm = widthMm / side;
  // The picture's centre, where RenderPlot puts the plot's origin.
  frame.centre = std::floor(side / 2);
  frame.side = side;
  frame.yUp = yUp;
  return frame;
}

void MirrorCopy(Polyline& line, LineColors* colors) {
  std::reverse(line.points.begin(), line.points.end());
  if (colors) std::reverse(colors->points.begin(), colors->points.end());
  for (Pointf& p : line.points) p.y = 0.0 - p.y;  // never -0, which would be written as such
}

std::vector<LineLayer> LayersOf(PlotLayers layers, bool named) {
  std::vector<LineLayer> out;
  out.reserve(layers.size());
  for (const PlotModel& model : layers) {
    LineLayer& layer = out.emplace_back();
    if (named) layer.name = model.name;
    layer.source = &model;
    LinePen& pen = layer.pens.emplace_back();
    pen.name = layer.name;
    for (const PlotCurve& curve : model.curves)
      if (pen.color.IsNull() && !curve.points.empty()) pen.color = curve.lineColor;
  }
  return out;
}

bool Unchanged(const PlotCurve& curve, const LineBuild& build) {
  return !build.onceRound && !build.frame && !(build.tolerance > 0) && !(build.mirrorCopies && curve.copy > 0);
}

Polyline LineOf(const PlotCurve& curve, const LineBuild& build, std::vector<Pointf>& scratch, size_t* before,
                size_t* after, LineColors* colors) {
  Polyline line;
  std::span<const Pointf> points = build.onceRound ? OnceRound(curve, scratch) : std::span(curve.points);
  ShadedLine shaded;
  if (colors && curve.shade) {
    ShadeLine(*curve.shade, points, shaded);
    colors->points = PointColors(shaded);
    points = shaded.points;
  } else {
    colors = nullptr;
  }
  if (build.frame) {
    line.points.reserve(points.size());
    for (const Pointf& p : points) line.points.push_back(build.frame->ToMm(p));
  } else {
    line.points.assign(points.begin(), points.end());
  }
  if (before) *before += line.points.size();
  if (build.tolerance > 0) SimplifyLine(line, build.tolerance, colors, true);
  if (after) *after += line.points.size();
  if (build.mirrorCopies && curve.copy > 0) MirrorCopy(line, colors);
  return line;
}

LineDocument BuildLines(PlotLayers layers, const LineBuild& build) {
  LineDocument doc;
  doc.frame = build.frame;
  doc.tolerance = build.tolerance > 0 ? build.tolerance : 0;
  doc.layers = LayersOf(layers, build.named);
  std::vector<Pointf> scratch;
  for (size_t l = 0; l < layers.size(); ++l) {
    LinePen& pen = doc.layers[l].pens.front();
    bool shaded = false;  // a line in a colour not its pen's
    std::vector<LineColors> colors;
    for (const PlotCurve& curve : layers[l].curves) {
      if (build.dropEmpty && curve.points.empty()) continue;
      LineColors& c = colors.emplace_back(LineColors{curve.lineColor, {}});
      pen.lines.push_back(LineOf(curve, build, scratch, &doc.pointsBefore, &doc.pointsAfter, &c));
      shaded = shaded || !(curve.lineColor == pen.color) || !c.points.empty();
    }
    if (shaded) pen.colors = std::move(colors);
  }
  return doc;
}

std::optional<LineDocument> MachineLines(PlotLayers layers, double widthMm, double toleranceMm, bool yUp,
                                         bool named) {
  LineBuild build;
  build.frame = FrameOf(layers, widthMm, yUp);
  if (!build.frame) return std::nullopt;
  build.onceRound = true;
  build.tolerance = toleranceMm;
  build.dropEmpty = true;
  build.named = named;
  return BuildLines(layers, build);
}

Pointf MachineHome(const LineDocument& lines, bool centreOrigin) {
  const double w = lines.WidthMm();
  return centreOrigin ? Pointf{w / 2, w / 2} : Pointf{0, 0};
}
