#include "lines/line_measures.h"

#include <algorithm>
#include <cmath>

namespace {

double Distance2(Pointf a, Pointf b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

}  // namespace

void AddMotion(PlotMotion& m, std::span<const Polyline> lines, Pointf& at) {
  for (const Polyline& line : lines) {
    const std::vector<Pointf>& s = line.points;
    if (s.empty()) continue;
    m.penUpMm += std::sqrt(Distance2(at, s.front()));
    for (size_t i = 1; i < s.size(); ++i) m.penDownMm += std::sqrt(Distance2(s[i - 1], s[i]));
    ++m.penLifts;
    at = s.back();
  }
}

PlotMotion MeasureLines(const LineDocument& lines, Pointf home, bool returnHome) {
  PlotMotion m;
  Pointf at = home;
  lines.ForEachPen([&](const LinePen& pen) { AddMotion(m, pen.lines, at); });
  if (returnHome) m.penUpMm += std::sqrt(Distance2(at, home));
  return m;
}

bool TwoPointsApart(const LineDocument& lines, double unitMm, double shift) {
  // Multiplied as HP-GL's writer does; 1 / unit is whole for every unit.
  const double perMm = 1.0 / unitMm;
  bool any = false;
  long long fx = 0, fy = 0;
  for (const LineLayer& layer : lines.layers)
    for (const LinePen& pen : layer.pens)
      for (const Polyline& line : pen.lines)
        for (const Pointf& p : line.points) {
          const long long x = std::llround((p.x - shift) * perMm);
          const long long y = std::llround((p.y - shift) * perMm);
          if (!any) {
            any = true;
            fx = x, fy = y;
          } else if (x != fx || y != fy) {
            return true;
          }
        }
  return false;
}

// A curve's first point and, simplified, the one farthest from it (kept
// once it lies beyond the tolerance), or without simplifying whichever
// lies farthest along x or y; their larger step along x or y at least the
// file's unit. The least of the curves' widths, a little to spare.
double LeastWidthMm(const LineDocument& lines, double unitMm, double most) {
  if (!lines.frame) return most;
  const double t = lines.tolerance;
  double least = most;
  std::vector<Pointf> once;
  for (const LineLayer& layer : lines.layers) {
    if (!layer.source) continue;
    for (const PlotCurve& curve : layer.source->curves) {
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
      const double perWidth = lines.frame->unitMm / lines.frame->widthMm;
      const double width = std::max(t > 0 ? t / (far * perWidth) : 0.0, unitMm / (along * perWidth));
      least = std::min(least, width * 1.01);
    }
  }
  return least;
}
