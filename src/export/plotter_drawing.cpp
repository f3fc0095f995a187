#include "export/plotter_drawing.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

#include "export/plot_paths.h"
#include "export/plotter_options.h"
#include "export/simplify.h"
#include "plot/render_plot.h"

std::optional<double> PlotBoxSide(PlotLayers layers) {
  if (!layers.IsFinite()) return std::nullopt;
  const int side = ExportImageSide(layers);
  // ExportImageSide saturates at the int range; such a side is no size.
  if (side < 1 || side == std::numeric_limits<int>::max()) return std::nullopt;
  return double(side);
}

std::optional<PlotterDrawing> MakePlotterDrawing(std::span<const PlotterLayer> layers,
                                                 double widthMm, double toleranceMm, bool yUp) {
  if (!(widthMm > 0) || !std::isfinite(widthMm)) return std::nullopt;
  double side = 0;
  for (const PlotterLayer& layer : layers) {
    const std::optional<double> s = PlotBoxSide(*layer.model);
    if (!s) return std::nullopt;
    side = std::max(side, *s);
  }
  if (side < 1) return std::nullopt;
  PlotterDrawing drawing;
  drawing.widthMm = widthMm;
  drawing.toleranceMm = toleranceMm > 0 ? toleranceMm : 0;
  const double scale = widthMm / side;
  // The picture's centre, where RenderPlot puts the plot's origin.
  const double centre = std::floor(side / 2);
  drawing.unitMm = scale;
  drawing.centre = centre;
  drawing.side = side;
  drawing.yUp = yUp;
  std::vector<Pointf> mm, once;
  for (const PlotterLayer& layer : layers) {
    PlotterPen& pen = drawing.pens.emplace_back();
    pen.name = layer.name;
    for (const PlotCurve& curve : layer.model->curves) {
      if (curve.points.empty()) continue;
      if (pen.color.IsNull()) pen.color = curve.lineColor;
      mm.clear();
      const std::span<const Pointf> points = OnceRound(curve, once);
      mm.reserve(points.size());
      for (const Pointf& p : points) mm.push_back(drawing.ToMm(p));
      drawing.pointsBefore += mm.size();
      pen.paths.push_back(SimplifyPolyline(mm, drawing.toleranceMm));
      drawing.pointsAfter += pen.paths.back().size();
    }
    if (pen.color.IsNull()) pen.color = Color(0, 0, 0);
  }
  return drawing;
}

Pointf PlotterDrawing::ToMm(Pointf p) const {
  const double y = p.y + centre;
  return {(p.x + centre) * unitMm, (yUp ? side - y : y) * unitMm};
}

Pointf MachineHome(const PlotterDrawing& drawing, bool centreOrigin) {
  return centreOrigin ? Pointf{drawing.widthMm / 2, drawing.widthMm / 2} : Pointf{0, 0};
}

namespace {

// A fill's colour as hatched: its own, a gradient's first (or its other
// where the first is Null); Null where it paints nothing.
Color HatchColor(bool gradient, Color first, Color second) {
  if (!first.IsNull()) return first;
  return gradient ? second : Color::Null();
}

// A circle as a ring of points no more than a micrometre from it.
std::vector<Pointf> DiscRing(Pointf centre, double radius) {
  const double sagitta = 0.001;
  const double step = radius > sagitta ? 2.0 * std::acos(1.0 - sagitta / radius) : 1.0;
  const int n = int(std::clamp(std::ceil(2.0 * std::numbers::pi / step), 16.0, 200000.0));
  std::vector<Pointf> ring;
  ring.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    const double a = 2.0 * std::numbers::pi * i / n;
    ring.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
  }
  return ring;
}

// The pens of a layer's hatched fills: its curves' even-odd insides (all
// rounds, as the picture fills them, every copy's), then the back disc
// where they leave it showing.
std::vector<PlotterPen> HatchPens(const PlotterDrawing& drawing, const PlotterLayer& layer, const PlotterOptions& o) {
  std::vector<PlotterPen> pens;
  const PlotModel& model = *layer.model;
  if (model.curves.empty()) return pens;
  // Each curve once round, as the picture fills it; one that goes round
  // itself an even number of times fills nothing there.
  std::vector<std::vector<Pointf>> rings;
  std::vector<Pointf> once;
  bool evenRounds = false;
  for (const PlotCurve& curve : model.curves) {
    const std::span<const Pointf> points = OnceRound(curve, once);
    evenRounds = evenRounds || (curve.rolling.tracings % 2 == 0 && points.size() < curve.points.size());
    std::vector<Pointf>& ring = rings.emplace_back();
    ring.reserve(points.size());
    for (const Pointf& p : points) ring.push_back(drawing.ToMm(p));
  }
  const PlotCurve& first = model.curves.front();
  const Color main = evenRounds ? Color::Null() : HatchColor(model.gradientFill, first.fillMain1, first.fillMain2);
  const Color back = HatchColor(model.gradientFill, model.fillBack1, model.fillBack2);
  std::vector<HatchRegion> regions;
  for (const std::vector<Pointf>& ring : rings) regions.push_back({{ring}, false});
  const std::string named = layer.name.empty() ? std::string() : layer.name + ' ';
  // Counter-clockwise as the picture shows it, whichever way y grows.
  const double angle = drawing.yUp ? o.hatchAngle : -o.hatchAngle;
  if (!main.IsNull()) {
    PlotterPen& pen = pens.emplace_back();
    pen.name = named.empty() ? "Fill" : named + "fill";
    pen.color = main;
    pen.paths = HatchLines(regions, *o.hatchMm, angle);
  }
  if (!back.IsNull() && std::isfinite(model.extent) && model.extent > 0) {
    // The disc, less what the curves' fills cover over it.
    for (HatchRegion& r : regions) r.cut = true;
    if (main.IsNull()) regions.clear();
    const std::vector<Pointf> disc = DiscRing(drawing.ToMm({0, 0}), model.extent * drawing.unitMm);
    regions.push_back({{disc}, false});
    PlotterPen& pen = pens.emplace_back();
    pen.name = named.empty() ? "Back fill" : named + "back fill";
    pen.color = back;
    pen.paths = HatchLines(regions, *o.hatchMm, angle);
  }
  // A line the files would write as a dot is no line.
  const double least = std::pow(10.0, -kPlotterDecimals);
  for (PlotterPen& pen : pens)
    std::erase_if(pen.paths, [least](const Stroke& l) { return std::hypot(l[1].x - l[0].x, l[1].y - l[0].y) < least; });
  std::erase_if(pens, [](const PlotterPen& p) { return p.paths.empty(); });
  return pens;
}

}  // namespace

PlotMotion ArrangeForMachine(PlotterDrawing& drawing, std::span<const PlotterLayer> layers,
                             const PlotterOptions& options, Pointf home) {
  if (options.hatchMm && layers.size() == drawing.pens.size()) {
    std::vector<PlotterPen> pens;
    for (size_t i = 0; i < layers.size(); ++i) {
      pens.push_back(std::move(drawing.pens[i]));
      for (PlotterPen& hatch : HatchPens(drawing, layers[i], options)) pens.push_back(std::move(hatch));
    }
    drawing.pens = std::move(pens);
  }
  Pointf pen = home;
  PlotMotion motion;
  for (PlotterPen& p : drawing.pens) {
    OrderStrokes(p.paths, pen);
    RepeatStrokes(p.paths, options.passes);
    AddMotion(motion, p.paths, pen);
  }
  motion.penUpMm += std::hypot(home.x - pen.x, home.y - pen.y);
  return motion;
}

std::optional<PlotterDrawing> MakePlotterDrawing(const PlotModel& model, double widthMm,
                                                 double toleranceMm, bool yUp) {
  const PlotterLayer layer{std::string(), &model};
  return MakePlotterDrawing(std::span(&layer, 1), widthMm, toleranceMm, yUp);
}

void AppendFixed(std::string& out, double v, int decimals) {
  char text[64];
  auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) {
    out += '0';
    return;
  }
  char* end = r.ptr;
  if (decimals > 0) {
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
  }
  const std::string_view s(text, size_t(end - text));
  out += s == "-0" ? std::string_view("0") : s;
}

PlotModel SimplifiedModel(const PlotModel& model, double tolerance, size_t* before, size_t* after) {
  PlotModel out = model;
  size_t b = 0, a = 0;
  for (PlotCurve& curve : out.curves) {
    b += curve.points.size();
    curve.points = SimplifyPolyline(curve.points, tolerance);
    a += curve.points.size();
  }
  if (before) *before = b;
  if (after) *after = a;
  return out;
}
