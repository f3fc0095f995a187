#include "plot/track_outline.h"

#include <algorithm>
#include <clipper.hpp>
#include <cmath>

TrackOutline::TrackOutline(std::vector<Contour> contours)
    : contours_(std::make_shared<const std::vector<Contour>>(std::move(contours))) {}

const std::vector<TrackOutline::Contour>& TrackOutline::Contours() const {
  static const std::vector<Contour> kNone;
  return contours_ ? *contours_ : kNone;
}

bool operator==(const TrackOutline& a, const TrackOutline& b) {
  return a.contours_ == b.contours_ || a.Contours() == b.Contours();
}

namespace {

// Douglas-Peucker on an open run, keeping its ends: points within `tolerance`
// of the chord of their run go.
void Thin(const TrackOutline::Contour& in, size_t from, size_t to, double tolerance, std::vector<char>& keep) {
  std::vector<std::pair<size_t, size_t>> runs{{from, to}};
  // A budget of work in proportion to the points: past it (a hostile
  // zigzag makes the halving quadratic) the runs left keep every point.
  size_t work = 0;
  const size_t budget = 64 * (to - from + 1);
  while (!runs.empty()) {
    const auto [a, b] = runs.back();
    runs.pop_back();
    if (b <= a + 1) continue;
    work += b - a;
    if (work > budget) {
      for (size_t i = a + 1; i < b; ++i) keep[i] = 1;
      continue;
    }
    const double dx = in[b].x - in[a].x, dy = in[b].y - in[a].y;
    const double chord = std::hypot(dx, dy);
    double worst = -1;
    size_t at = a;
    for (size_t i = a + 1; i < b; ++i) {
      const double ex = in[i].x - in[a].x, ey = in[i].y - in[a].y;
      const double d = chord > 0 ? std::abs(ex * dy - ey * dx) / chord : std::hypot(ex, ey);
      if (d > worst) {
        worst = d;
        at = i;
      }
    }
    if (worst > tolerance) {
      keep[at] = 1;
      runs.push_back({a, at});
      runs.push_back({at, b});
    }
  }
}

// Integer coordinates for Clipper: `unit` plot units each.
struct Grid {
  double unit = 1;
  ClipperLib::Path To(const TrackOutline::Contour& c) const {
    ClipperLib::Path p;
    p.reserve(c.size());
    for (const Pointf& q : c) p.push_back({ClipperLib::cInt(std::llround(q.x / unit)), ClipperLib::cInt(std::llround(q.y / unit))});
    return p;
  }
  TrackOutline::Contour From(const ClipperLib::Path& p) const {
    TrackOutline::Contour c;
    c.reserve(p.size());
    for (const ClipperLib::IntPoint& q : p) c.push_back({double(q.X) * unit, double(q.Y) * unit});
    return c;
  }
};

Grid GridFor(const TrackOutline::Contour& c, double reach) {
  double most = reach;
  for (const Pointf& p : c) most = std::max({most, std::abs(p.x), std::abs(p.y)});
  // About a billion steps across: far finer than anything drawn, far
  // inside Clipper's range.
  return Grid{most > 0 ? most * kContactGrid : 1.0};
}

// The outer path of largest area.
const ClipperLib::Path* Largest(const ClipperLib::Paths& paths) {
  const ClipperLib::Path* best = nullptr;
  double most = 0;
  for (const ClipperLib::Path& p : paths) {
    const double a = ClipperLib::Area(p);
    if (a > most) {
      most = a;
      best = &p;
    }
  }
  return best;
}

}  // namespace

std::vector<TrackOutline::Contour> PlacedContours(const TrackOutline& outline, double baseRadius) {
  double xMin = HUGE_VAL, xMax = -HUGE_VAL, yMin = HUGE_VAL, yMax = -HUGE_VAL;
  for (const TrackOutline::Contour& c : outline.Contours())
    for (const Pointf& p : c) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      xMin = std::min(xMin, p.x);
      xMax = std::max(xMax, p.x);
      yMin = std::min(yMin, p.y);
      yMax = std::max(yMax, p.y);
    }
  if (!(xMin <= xMax)) return {};
  const double cx = xMin / 2 + xMax / 2, cy = yMin / 2 + yMax / 2;
  double far = 0;
  for (const TrackOutline::Contour& c : outline.Contours())
    for (const Pointf& p : c)
      if (std::isfinite(p.x) && std::isfinite(p.y)) far = std::max(far, std::hypot(p.x - cx, p.y - cy));
  if (!(far > 0) || !std::isfinite(far)) return {};
  const double k = baseRadius / far;
  std::vector<TrackOutline::Contour> placed;
  for (const TrackOutline::Contour& c : outline.Contours()) {
    TrackOutline::Contour p;
    p.reserve(c.size());
    for (const Pointf& q : c)
      if (std::isfinite(q.x) && std::isfinite(q.y)) {
        const Pointf at{(q.x - cx) * k, (q.y - cy) * k};
        if (p.empty() || !(p.back() == at)) p.push_back(at);
      }
    while (p.size() > 1 && p.back() == p.front()) p.pop_back();
    if (p.size() < 3) continue;
    // Thinned on the run from the first point round to it again.
    p.push_back(p.front());
    std::vector<char> keep(p.size(), 0);
    keep.front() = keep.back() = 1;
    Thin(p, 0, p.size() - 1, 1e-4 * std::abs(baseRadius), keep);
    TrackOutline::Contour thin;
    for (size_t i = 0; i + 1 < p.size(); ++i)
      if (keep[i]) thin.push_back(p[i]);
    if (thin.size() >= 3) placed.push_back(std::move(thin));
  }
  return placed;
}

TrackOutline::Contour OuterOutline(const std::vector<TrackOutline::Contour>& contours) {
  double reach = 0;
  for (const TrackOutline::Contour& c : contours)
    for (const Pointf& p : c) reach = std::max({reach, std::abs(p.x), std::abs(p.y)});
  const Grid grid{reach > 0 ? reach / 1.0e9 : 1.0};
  ClipperLib::Paths in, out;
  for (const TrackOutline::Contour& c : contours) in.push_back(grid.To(c));
  ClipperLib::SimplifyPolygons(in, out, ClipperLib::pftNonZero);
  const ClipperLib::Path* best = Largest(out);
  return best ? grid.From(*best) : TrackOutline::Contour();
}

namespace {
// The way out mitres its corners (as far as this many wheels from the
// corner, past which it squares them): the way back then brings each
// corner the wheel pivots on back to the very point, where arcs would
// leave a little of their chords.
constexpr double kMiters = 1e7;
}  // namespace

TrackOutline::Contour ContactPath(const TrackOutline::Contour& placed, double wheelRadius, double tolerance) {
  const double wheel = std::abs(wheelRadius);
  const Grid grid = GridFor(placed, 2 * wheel);
  ClipperLib::Paths simple;
  ClipperLib::SimplifyPolygon(grid.To(placed), simple, ClipperLib::pftNonZero);
  const ClipperLib::Path* outer = Largest(simple);
  if (!outer) return {};
  ClipperLib::Path path = *outer;
  if (wheel > 0) {
    // Out by the wheel and back (a closing) outside; in and back out (an
    // opening) inside. The way back's arcs (the wheel's own circle where
    // it stands still) fine enough that rolling them as that circle cuts
    // no chord by more than a few steps of the grid.
    const double first = (wheelRadius > 0 ? wheel : -wheel) / grid.unit;
    const double arcs = std::min(tolerance / grid.unit, kContactArcShare / kContactGrid);
    ClipperLib::ClipperOffset there(kMiters, arcs);
    there.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths moved;
    there.Execute(moved, first);
    ClipperLib::ClipperOffset back(2.0, arcs);
    back.AddPaths(moved, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths rounded;
    back.Execute(rounded, -first);
    // Inside, a wheel held in one chamber of a pinched outline rolls round
    // the largest.
    const ClipperLib::Path* best = Largest(rounded);
    if (!best) return {};
    path = *best;
  }
  TrackOutline::Contour c = grid.From(path);
  if (OutlineArea(c) < 0) std::reverse(c.begin(), c.end());
  // From the rightmost point (the lowest of equals in y, as the tracks start).
  size_t start = 0;
  for (size_t i = 1; i < c.size(); ++i)
    if (c[i].x > c[start].x || (c[i].x == c[start].x && c[i].y < c[start].y)) start = i;
  std::rotate(c.begin(), c.begin() + std::ptrdiff_t(start), c.end());
  return c;
}

double OutlineArea(const TrackOutline::Contour& c) {
  double sum = 0;
  for (size_t i = 0; i < c.size(); ++i) {
    const Pointf& p = c[i];
    const Pointf& q = c[(i + 1) % c.size()];
    sum += (p.x - c[0].x) * (q.y - c[0].y) - (q.x - c[0].x) * (p.y - c[0].y);
  }
  return sum / 2;
}

double OutlineLength(const TrackOutline::Contour& c) {
  double sum = 0;
  for (size_t i = 0; i < c.size(); ++i) {
    const Pointf& p = c[i];
    const Pointf& q = c[(i + 1) % c.size()];
    sum += std::hypot(q.x - p.x, q.y - p.y);
  }
  return sum;
}
