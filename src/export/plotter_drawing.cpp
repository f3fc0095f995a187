#include "export/plotter_drawing.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "export/simplify.h"
#include "plot/render_plot.h"

std::optional<double> PlotBoxSide(PlotLayers layers) {
  if (!layers.IsFinite()) return std::nullopt;
  const int side = ExportImageSide(layers);
  // ExportImageSide saturates at the int range; such a side is no size.
  if (side < 1 || side == std::numeric_limits<int>::max()) return std::nullopt;
  return double(side);
}

namespace {

// A line that goes round itself several times (P and Q share a factor) is
// drawn once: a pen would only go over it again, a laser cut it again. The
// samples up to the angle where it closes, then its first point again,
// where the next round would start.
std::span<const Pointf> OnceRound(const PlotCurve& curve, std::vector<Pointf>& closed) {
  const RollingCircle& rc = curve.rolling;
  if (rc.tracings <= 1 || rc.samples <= 1 || curve.points.size() != size_t(rc.samples) + 1)
    return curve.points;
  const double closes = rc.sweep / double(rc.tracings);
  int32_t count = rc.samples / rc.tracings + 1;
  while (count > 1 && rc.SampleAngle(count - 1) >= closes) --count;
  closed.assign(curve.points.begin(), curve.points.begin() + count);
  closed.push_back(curve.points.front());
  return closed;
}

}  // namespace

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
      for (const Pointf& p : points) {
        const double y = p.y + centre;
        mm.push_back({(p.x + centre) * scale, (yUp ? side - y : y) * scale});
      }
      drawing.pointsBefore += mm.size();
      pen.paths.push_back(SimplifyPolyline(mm, drawing.toleranceMm));
      drawing.pointsAfter += pen.paths.back().size();
    }
    if (pen.color.IsNull()) pen.color = Color(0, 0, 0);
  }
  return drawing;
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
