#include "export/simplify.h"

#include <cmath>
#include <utility>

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

}  // namespace

std::vector<Pointf> SimplifyPolyline(std::span<const Pointf> points, double tolerance) {
  if (points.size() < 3 || !(tolerance > 0) || !std::isfinite(tolerance))
    return {points.begin(), points.end()};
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
  std::vector<Pointf> out;
  for (size_t i = 0; i < points.size(); ++i)
    if (keep[i]) out.push_back(points[i]);
  return out;
}
