#include "lines/simplify.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "lines/line_document.h"

namespace {

// Squared distance of p from the segment a-b (from a when the segment is a point).
double SquaredDistance(const Pointf& p, const Pointf& a, const Pointf& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = 0;
  if (length2 > 0) {
    t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
  }
  const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return ex * ex + ey * ey;
}

// Which of the points the simplified line keeps; empty: all of them.
std::vector<char> Kept(std::span<const Pointf> points, double tolerance) {
  if (points.size() < 3 || !(tolerance > 0) || !std::isfinite(tolerance)) return {};
  const double limit = tolerance * tolerance;
  std::vector<char> keep(points.size(), 0);
  keep.front() = keep.back() = 1;
  // An explicit stack: a dense curve of a third of a million points would
  // recurse that deep on a line that never needs splitting twice.
  std::vector<std::pair<size_t, size_t>> spans{{0, points.size() - 1}};
  while (!spans.empty()) {
    const auto [first, last] = spans.back();
    spans.pop_back();
    double worst = -1;
    size_t at = first;
    for (size_t i = first + 1; i < last; ++i) {
      const double d = SquaredDistance(points[i], points[first], points[last]);
      if (d > worst) {
        worst = d;
        at = i;
      }
    }
    if (worst > limit) {
      keep[at] = 1;
      spans.emplace_back(first, at);
      spans.emplace_back(at, last);
    }
  }
  return keep;
}

// The shade of a line whose points `keep` keeps: where each loop starts,
// counted in the kept points.
std::shared_ptr<const LineShade> ShadeKept(const LineShade& shade, const std::vector<char>& keep) {
  std::vector<double> kept;
  for (size_t i = 0; i < keep.size(); ++i)
    if (keep[i]) kept.push_back(double(i));
  auto out = std::make_shared<LineShade>(shade);
  for (double& x : out->loopStarts) {
    const size_t j = size_t(std::max<std::ptrdiff_t>(0, std::upper_bound(kept.begin(), kept.end(), x) - kept.begin() - 1));
    x = j + 1 < kept.size() ? double(j) + (x - kept[j]) / (kept[j + 1] - kept[j]) : double(j);
  }
  return out;
}

}  // namespace

std::vector<Pointf> SimplifyPolyline(std::span<const Pointf> points, double tolerance) {
  const std::vector<char> keep = Kept(points, tolerance);
  if (keep.empty()) return {points.begin(), points.end()};
  std::vector<Pointf> out;
  for (size_t i = 0; i < points.size(); ++i)
    if (keep[i]) out.push_back(points[i]);
  return out;
}

void SimplifyLine(Polyline& line, double tolerance, LineColors* colors, bool keepChanges) {
  if (!colors || colors->points.size() != line.points.size()) {
    if (colors) colors->points.clear();
    line.points = SimplifyPolyline(line.points, tolerance);
    return;
  }
  std::vector<char> keep;
  const std::vector<Color>& c = colors->points;
  size_t from = 0;
  for (size_t i = 1; i <= c.size(); ++i) {
    if (i < c.size() && (!keepChanges || c[i] == c[i - 1])) continue;
    const size_t to = i == c.size() ? c.size() - 1 : i;
    if (to > from) {
      const std::vector<char> piece = Kept(std::span(line.points).subspan(from, to - from + 1), tolerance);
      if (keep.empty()) keep.assign(line.points.size(), 0);
      for (size_t k = from; k <= to; ++k) keep[k] = keep[k] || piece.empty() || piece[k - from];
    }
    from = to;
  }
  if (keep.empty()) return;
  std::vector<Pointf> points;
  std::vector<Color> kept;
  for (size_t i = 0; i < keep.size(); ++i)
    if (keep[i]) points.push_back(line.points[i]), kept.push_back(colors->points[i]);
  line.points = std::move(points);
  colors->points = std::move(kept);
}

PlotModel SimplifiedModel(const PlotModel& model, double tolerance, size_t* before, size_t* after) {
  PlotModel out = model;
  size_t b = 0, a = 0;
  for (PlotCurve& curve : out.curves) {
    b += curve.points.size();
    if (curve.shade && !curve.shade->loopStarts.empty()) {
      const std::vector<char> keep = Kept(curve.points, tolerance);
      if (!keep.empty()) curve.shade = ShadeKept(*curve.shade, keep);
    }
    curve.points = SimplifyPolyline(curve.points, tolerance);
    a += curve.points.size();
  }
  if (before) *before = b;
  if (after) *after = a;
  return out;
}
