#include "lines/zig_zag.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

double Distance(Pointf a, Pointf b) { return std::hypot(a.x - b.x, a.y - b.y); }

double SegmentDistance2(Pointf p, Pointf a, Pointf b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return ex * ex + ey * ey;
}

// Where a line's end lies on the rings: its ring, the side it lies on and
// how far along the ring from its first point.
struct OnRing {
  uint32_t ring = UINT32_MAX;
  uint32_t side = 0;
  double at = 0;
};

// The rings' sides in square cells, to find the side a point lies on.
class SideGrid {
 public:
  SideGrid(std::span<const std::span<const Pointf>> rings, double tolerance) : rings_(rings), tolerance_(tolerance) {
    double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
    size_t sides = 0;
    for (const std::span<const Pointf> ring : rings) {
      sides += ring.size();
      for (const Pointf p : ring)
        minX = std::min(minX, p.x), minY = std::min(minY, p.y), maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
    }
    if (sides == 0 || !std::isfinite(minX + minY + maxX + maxY)) return;
    const double span = std::max({maxX - minX, maxY - minY, 1e-9});
    side_ = int(std::clamp(std::ceil(std::sqrt(double(sides))), 1.0, 1024.0));
    cell_ = span / side_;
    minX_ = minX, minY_ = minY;
    // Each side in every cell its box meets, counted first, then placed.
    std::vector<uint32_t> count(size_t(side_) * side_ + 1, 0);
    auto each = [&](auto visit) {
      for (uint32_t r = 0; r < rings.size(); ++r) {
        const std::span<const Pointf> ring = rings[r];
        for (uint32_t i = 0; i < ring.size(); ++i) {
          const Pointf a = ring[i], b = ring[(i + 1) % ring.size()];
          const int x0 = Column(std::min(a.x, b.x) - tolerance), x1 = Column(std::max(a.x, b.x) + tolerance);
          const int y0 = Row(std::min(a.y, b.y) - tolerance), y1 = Row(std::max(a.y, b.y) + tolerance);
          for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) visit(size_t(y) * side_ + x, r, i);
        }
      }
    };
    each([&](size_t cell, uint32_t, uint32_t) { ++count[cell + 1]; });
    for (size_t c = 1; c < count.size(); ++c) count[c] += count[c - 1];
    start_ = count;
    entries_.resize(count.back());
    each([&](size_t cell, uint32_t r, uint32_t i) { entries_[count[cell]++] = {r, i}; });
  }

  // The side `p` lies on (within the tolerance), the nearest of them.
  OnRing Find(Pointf p, const std::vector<std::vector<double>>& along) const {
    OnRing found;
    if (side_ == 0) return found;
    const size_t cell = size_t(Row(p.y)) * side_ + Column(p.x);
    double best = tolerance_ * tolerance_;
    for (uint32_t k = start_[cell]; k < start_[cell + 1]; ++k) {
      const auto [r, i] = entries_[k];
      const std::span<const Pointf> ring = rings_[r];
      const double d = SegmentDistance2(p, ring[i], ring[(i + 1) % ring.size()]);
      if (d <= best) {
        best = d;
        found = {r, i, along[r][i] + Distance(ring[i], p)};
      }
    }
    return found;
  }

 private:
  int Column(double x) const { return std::clamp(int(std::floor((x - minX_) / cell_)), 0, side_ - 1); }
  int Row(double y) const { return std::clamp(int(std::floor((y - minY_) / cell_)), 0, side_ - 1); }

  std::span<const std::span<const Pointf>> rings_;
  double tolerance_;
  int side_ = 0;
  double cell_ = 1, minX_ = 0, minY_ = 0;
  std::vector<uint32_t> start_;
  std::vector<std::pair<uint32_t, uint32_t>> entries_;
};

// A line's end: line * 2 for its start, line * 2 + 1 for its end.
struct Stop {
  double at;
  uint32_t end;
};

}  // namespace

void ZigZag(LinePen& hatch, std::span<const std::span<const Pointf>> rings, double spacing, double most,
            double tolerance) {
  std::vector<Polyline>& lines = hatch.lines;
  if (lines.size() < 2 || !hatch.colors.empty() || !(spacing > 0) || !(most > 0)) return;
  for (const Polyline& l : lines)
    if (l.points.size() != 2) return;
  // The lines' direction, and each line's place across them in spacings.
  const Pointf d0{lines[0].points[1].x - lines[0].points[0].x, lines[0].points[1].y - lines[0].points[0].y};
  const double l0 = std::hypot(d0.x, d0.y);
  if (!(l0 > 0)) return;
  const Pointf dir{d0.x / l0, d0.y / l0};
  std::vector<int64_t> row(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const Pointf p = lines[i].points[0];
    row[i] = std::llround((p.y * dir.x - p.x * dir.y) / spacing);
  }

  // Each ring's length along it to each point, and its whole length.
  std::vector<std::vector<double>> along(rings.size());
  for (size_t r = 0; r < rings.size(); ++r) {
    const std::span<const Pointf> ring = rings[r];
    along[r].resize(ring.size() + 1, 0.0);
    for (size_t i = 0; i < ring.size(); ++i) along[r][i + 1] = along[r][i] + Distance(ring[i], ring[(i + 1) % ring.size()]);
  }
  const SideGrid grid(rings, tolerance);
  std::vector<OnRing> ends(lines.size() * 2);
  std::vector<std::vector<Stop>> stops(rings.size());
  for (uint32_t e = 0; e < ends.size(); ++e) {
    ends[e] = grid.Find(lines[e / 2].points[e % 2], along);
    if (ends[e].ring != UINT32_MAX) stops[ends[e].ring].push_back({ends[e].at, e});
  }
  std::vector<uint32_t> index(ends.size(), UINT32_MAX);  // each end's place among its ring's stops
  for (std::vector<Stop>& s : stops) {
    std::sort(s.begin(), s.end(), [](const Stop& a, const Stop& b) { return a.at < b.at || (a.at == b.at && a.end < b.end); });
    for (uint32_t k = 0; k < s.size(); ++k) index[s[k].end] = k;
  }

  std::vector<char> used(lines.size(), 0);
  // The end of an unused line nearest along the ring from end `e`, within
  // `most`, of a line one or two rows over; and which way round the ring.
  auto next = [&](uint32_t e, bool& forward) -> uint32_t {
    const OnRing& from = ends[e];
    if (from.ring == UINT32_MAX) return UINT32_MAX;
    const std::vector<Stop>& s = stops[from.ring];
    const double length = along[from.ring].back();
    const size_t n = s.size();
    uint32_t best = UINT32_MAX;
    double bestArc = most;
    for (const bool ahead : {true, false}) {
      for (size_t step = 1; step < n; ++step) {
        const Stop& stop = s[ahead ? (index[e] + step) % n : (index[e] + n - step) % n];
        double arc = ahead ? stop.at - from.at : from.at - stop.at;
        if (arc < 0) arc += length;
        if (arc > bestArc) break;
        const uint32_t line = stop.end / 2;
        const int64_t over = std::abs(row[line] - row[e / 2]);
        if (used[line] || over < 1 || over > 2) continue;
        if (arc < bestArc || (arc == bestArc && stop.end < best)) bestArc = arc, best = stop.end, forward = ahead;
        break;
      }
    }
    return best;
  };
  // The ring's points between end `e` and end `f` along it.
  auto between = [&](uint32_t e, uint32_t f, bool forward, std::vector<Pointf>& out) {
    const std::span<const Pointf> ring = rings[ends[e].ring];
    const size_t n = ring.size();
    const size_t s = ends[e].side, t = ends[f].side;
    const size_t count = forward ? (t + n - s) % n : (s + n - t) % n;
    for (size_t i = 0; i < count; ++i) {
      const Pointf p = ring[forward ? (s + 1 + i) % n : (s + n - i) % n];
      if (out.empty() || !(out.back() == p)) out.push_back(p);
    }
  };

  std::vector<Polyline> joined;
  std::vector<Pointf> back;
  for (uint32_t first = 0; first < lines.size(); ++first) {
    if (used[first]) continue;
    used[first] = 1;
    // On from the line's end, then on from its start the other way; the
    // second run is drawn first, reversed.
    std::vector<Pointf> chain{lines[first].points[0], lines[first].points[1]};
    back.clear();
    for (const bool onward : {true, false}) {
      std::vector<Pointf>& out = onward ? chain : back;
      uint32_t at = onward ? first * 2 + 1 : first * 2;
      for (;;) {
        bool forward = true;
        const uint32_t f = next(at, forward);
        if (f == UINT32_MAX) break;
        between(at, f, forward, out);
        const uint32_t line = f / 2;
        used[line] = 1;
        const Pointf enter = lines[line].points[f % 2], leave = lines[line].points[1 - f % 2];
        if (out.empty() || !(out.back() == enter)) out.push_back(enter);
        out.push_back(leave);
        at = line * 2 + (1 - f % 2);
      }
    }
    if (!back.empty()) {
      std::reverse(back.begin(), back.end());
      back.insert(back.end(), chain.begin(), chain.end());
      chain.swap(back);
    }
    joined.push_back({std::move(chain)});
  }
  lines = std::move(joined);
}
