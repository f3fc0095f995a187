#include "export/plotter_drawing.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

#include "base/number_format.h"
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

// What a layer's fills paint for the hatch: the main fill (Null where
// its curves go round an even number of times and fill nothing) and the
// back disc.
struct LayerFills {
  Color main, back;
  bool disc = false;  // the back disc has a size
};

LayerFills FillsOf(const PlotModel& model) {
  std::vector<Pointf> once;
  bool evenRounds = false;
  for (const PlotCurve& curve : model.curves) {
    const std::span<const Pointf> points = OnceRound(curve, once);
    evenRounds = evenRounds || (curve.rolling.tracings % 2 == 0 && points.size() < curve.points.size());
  }
  const PlotCurve& first = model.curves.front();
  LayerFills fills;
  fills.main = evenRounds ? Color::Null() : HatchColor(model.gradientFill, first.fillMain1, first.fillMain2);
  fills.back = HatchColor(model.gradientFill, model.fillBack1, model.fillBack2);
  fills.disc = std::isfinite(model.extent) && model.extent > 0;
  return fills;
}

// The pen's lines, at most `room` of them (less those made); past it none
// kept and the room gone. Every line is counted into `total`.
void Hatch(PlotterPen& pen, std::span<const HatchRegion> regions, double spacing, double angle, size_t& room,
           double& total) {
  size_t made = 0;
  pen.paths = HatchLines(regions, spacing, angle, room, &made);
  total += double(made);
  room = made > room ? 0 : room - made;
}

// Counter-clockwise as the picture shows it, whichever way y grows.
double HatchAngle(const PlotterDrawing& drawing, const PlotterOptions& o) {
  return drawing.yUp ? o.hatchAngle : -o.hatchAngle;
}

// The pens of a layer's hatched fills: its curves' even-odd insides (all
// rounds, as the picture fills them, every copy's), then the back disc
// where they leave it showing. At most `room` lines, less those made, and
// every line counted into `total` (see Hatch).
std::vector<PlotterPen> HatchPens(const PlotterDrawing& drawing, const PlotterLayer& layer,
                                  const PlotterPen& outline, const PlotterOptions& o, size_t& room, double& total) {
  std::vector<PlotterPen> pens;
  const PlotModel& model = *layer.model;
  if (model.curves.empty()) return pens;
  // Each curve as the layer's pen draws it, once round as the picture
  // fills it: the lines meet the outline drawn, and take no copy of the
  // points.
  const LayerFills fills = FillsOf(model);
  std::vector<HatchRegion> regions;
  for (const Stroke& ring : outline.paths) regions.push_back({{ring}, false});
  const std::string named = layer.name.empty() ? std::string() : layer.name + ' ';
  const double angle = HatchAngle(drawing, o);
  if (!fills.main.IsNull()) {
    PlotterPen& pen = pens.emplace_back();
    pen.name = named.empty() ? "Fill" : named + "fill";
    pen.color = fills.main;
    Hatch(pen, regions, *o.hatchMm, angle, room, total);
  }
  if (!fills.back.IsNull() && fills.disc) {
    // The disc, less what the curves' fills cover over it.
    for (HatchRegion& r : regions) r.cut = true;
    if (fills.main.IsNull()) regions.clear();
    const std::vector<Pointf> disc = DiscRing(drawing.ToMm({0, 0}), model.extent * drawing.unitMm);
    regions.push_back({{disc}, false});
    PlotterPen& pen = pens.emplace_back();
    pen.name = named.empty() ? "Back fill" : named + "back fill";
    pen.color = fills.back;
    Hatch(pen, regions, *o.hatchMm, angle, room, total);
  }
  // A line the files would write as a dot is no line.
  const double least = std::pow(10.0, -kPlotterDecimals);
  for (PlotterPen& pen : pens)
    std::erase_if(pen.paths, [least](const Stroke& l) { return std::hypot(l[1].x - l[0].x, l[1].y - l[0].y) < least; });
  std::erase_if(pens, [](const PlotterPen& p) { return p.paths.empty(); });
  return pens;
}

// Each layer's pen followed by its hatch pens, at most `most` lines in all;
// past it the drawing is left as it was, and the lines it would take are
// returned, counted without being kept.
std::optional<double> HatchAll(PlotterDrawing& drawing, std::span<const PlotterLayer> layers,
                               const PlotterOptions& options, size_t most) {
  if (!options.hatchMm || layers.size() != drawing.pens.size()) return std::nullopt;
  std::vector<std::vector<PlotterPen>> hatches;
  size_t room = most;
  double total = 0;
  for (size_t i = 0; i < layers.size(); ++i)
    hatches.push_back(HatchPens(drawing, layers[i], drawing.pens[i], options, room, total));
  if (total > double(most)) return total;
  std::vector<PlotterPen> pens;
  for (size_t i = 0; i < layers.size(); ++i) {
    pens.push_back(std::move(drawing.pens[i]));
    for (PlotterPen& p : hatches[i]) pens.push_back(std::move(p));
  }
  drawing.pens = std::move(pens);
  return std::nullopt;
}

// A positive number rounded up (or down) to two significant digits, as
// a hint gives it.
double TwoDigits(double v, bool up) {
  if (!(v > 0) || !std::isfinite(v)) return v;
  const int e = int(std::floor(std::log10(v))) - 1;
  const double step = std::pow(10.0, std::abs(e));
  const double scaled = e < 0 ? v * step : v / step;
  const double digits = up ? std::ceil(scaled * (1 - 1e-12)) : std::floor(scaled * (1 + 1e-12));
  return e < 0 ? digits / step : digits * step;
}

// Whether the drawing's points, as the file writes them, are not all one.
bool TwoPointsWritten(const PlotterDrawing& drawing, const FileUnit& unit) {
  // Multiplied as HP-GL's writer does; 1 / unit is whole for every unit.
  const double perMm = 1.0 / unit.unitMm;
  bool any = false;
  long long fx = 0, fy = 0;
  for (const PlotterPen& pen : drawing.pens)
    for (const Stroke& path : pen.paths)
      for (const Pointf& p : path) {
        const long long x = std::llround((p.x - unit.shift) * perMm);
        const long long y = std::llround((p.y - unit.shift) * perMm);
        if (!any) {
          any = true;
          fx = x, fy = y;
        } else if (x != fx || y != fy) {
          return true;
        }
      }
  return false;
}

// The least width at which a curve surely keeps two points apart in the
// file: its first point and, simplified, the one farthest from it (kept
// once it lies beyond the tolerance), or without simplifying whichever
// lies farthest along x or y; their larger step along x or y at least the
// file's unit. The least of the curves' widths, a little to spare.
double LeastWidthMm(const PlotterDrawing& drawing, std::span<const PlotterLayer> layers, double unitMm) {
  const double t = drawing.toleranceMm;
  double least = kMaxSizeMm;
  std::vector<Pointf> once;
  for (const PlotterLayer& layer : layers)
    for (const PlotCurve& curve : layer.model->curves) {
      const std::span<const Pointf> points = OnceRound(curve, once);
      if (points.size() < 2) continue;
      const Pointf first = points.front();
      double far = 0, along = 0;  // in plot units
      for (const Pointf& p : points) {
        const double dx = std::abs(p.x - first.x), dy = std::abs(p.y - first.y);
        if (t > 0 ? dx * dx + dy * dy > far * far : std::max(dx, dy) > along) {
          far = std::hypot(dx, dy);
          along = std::max(dx, dy);
        }
      }
      if (!(along > 0)) continue;
      // Millimetres a plot unit at this width, over the width.
      const double perWidth = drawing.unitMm / drawing.widthMm;
      const double width = std::max(t > 0 ? t / (far * perWidth) : 0.0, unitMm / (along * perWidth));
      least = std::min(least, width * 1.01);
    }
  return std::min(kMaxSizeMm, TwoDigits(least, true));
}

// Each pen's strokes in order from `home`, drawn options.passes times.
PlotMotion Order(PlotterDrawing& drawing, const PlotterOptions& options, Pointf home) {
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

}  // namespace

int64_t EstimateHatchCrossings(const PlotterDrawing& drawing, std::span<const PlotterLayer> layers,
                               const PlotterOptions& o) {
  if (!o.hatchMm) return 0;
  const HatchGrid grid(*o.hatchMm, HatchAngle(drawing, o));
  if (!grid.Valid()) return 0;
  if (layers.size() != drawing.pens.size()) return 0;
  int64_t total = 0;
  for (size_t i = 0; i < layers.size(); ++i) {
    const PlotModel& model = *layers[i].model;
    if (model.curves.empty()) continue;
    const LayerFills fills = FillsOf(model);
    const bool back = !fills.back.IsNull() && fills.disc;
    // The curves' sides are swept once for the main fill and once more as
    // the back fill's cut.
    const int sweeps = fills.main.IsNull() ? 0 : back ? 2 : 1;
    if (sweeps > 0) {
      int64_t rings = 0;
      for (const Stroke& ring : drawing.pens[i].paths) rings += grid.Crossings(ring);
      total += rings * sweeps;
    }
    if (back) total += grid.Crossings(DiscRing(drawing.ToMm({0, 0}), model.extent * drawing.unitMm));
  }
  return total;
}

Result<PlotMotion> ArrangeWithinBounds(PlotterDrawing& drawing, std::span<const PlotterLayer> layers,
                                       const PlotterOptions& options, Pointf home, const FileUnit& unit) {
  if (options.hatchMm) {
    // Both go as the size over the spacing: so do the hints.
    const auto refuse = [&](double estimate, int64_t most) {
      const double over = estimate / double(most) * 1.02;
      return Error::WithDetail(ErrorCode::kHatchTooLarge,
                               FormatDouble(std::max(kMinHatchMm, TwoDigits(*options.hatchMm * over, true))),
                               FormatDouble(TwoDigits(drawing.widthMm / over, false)))
          .AndNumber(int64_t(std::min(estimate, 9e18)), most);
    };
    const int64_t crossings = EstimateHatchCrossings(drawing, layers, options);
    if (crossings > kMaxHatchCrossings) return refuse(double(crossings), kMaxHatchCrossings);
    if (const std::optional<double> lines = HatchAll(drawing, layers, options, size_t(kMaxHatchLines)))
      return refuse(*lines, kMaxHatchLines);
  }
  if (options.passes > 1) {
    // Each pass after the first adds every stroke's sides again.
    double points = 0, sides = 0;
    for (const PlotterPen& pen : drawing.pens)
      for (const Stroke& path : pen.paths)
        if (!path.empty()) points += double(path.size()), sides += double(path.size() - 1);
    const double all = points + sides * double(options.passes - 1);
    if (all > double(kMaxMachinePoints)) {
      const double fit = std::floor((double(kMaxMachinePoints) - points) / std::max(sides, 1.0)) + 1;
      return Error::WithDetail(ErrorCode::kMachinePoints, std::to_string(options.passes),
                               std::to_string(int(std::clamp(fit, 1.0, double(options.passes - 1)))))
          .AndNumber(int64_t(all), kMaxMachinePoints);
    }
  }
  const PlotMotion motion = Order(drawing, options, home);
  if (!TwoPointsWritten(drawing, unit)) {
    return Error::WithDetail(ErrorCode::kPlotTooSmall, unit.format,
                             FormatDouble(LeastWidthMm(drawing, layers, unit.unitMm)))
        .AndNumber(std::llround(unit.unitMm * 1e6));
  }
  return motion;
}

PlotMotion ArrangeForMachine(PlotterDrawing& drawing, std::span<const PlotterLayer> layers,
                             const PlotterOptions& options, Pointf home) {
  HatchAll(drawing, layers, options, SIZE_MAX);
  return Order(drawing, options, home);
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
