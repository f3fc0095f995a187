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
    // Cells about a side long, where a rosette's copies crowd a few sides
    // into each; no more than some four cells a side.
    double length = 0;
    for (const std::span<const Pointf> ring : rings)
      for (size_t i = 0; i < ring.size(); ++i) length += Distance(ring[i], ring[(i + 1) % ring.size()]);
    const double perSide = length > 0 ? span / (length / double(sides)) : 1.0;
    side_ = int(std::clamp(std::min(perSide, std::ceil(2.0 * std::sqrt(double(sides)))), 1.0, 4096.0));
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

  // Each side (ring, side) in the cells the box from a to b meets; a side
  // may come more than once.
  template <typename Visit>
  void ForSidesNear(Pointf a, Pointf b, Visit visit) const {
    if (side_ == 0) return;
    const int x0 = Column(std::min(a.x, b.x)), x1 = Column(std::max(a.x, b.x));
    const int y0 = Row(std::min(a.y, b.y)), y1 = Row(std::max(a.y, b.y));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const size_t cell = size_t(y) * side_ + x;
        for (uint32_t k = start_[cell]; k < start_[cell + 1]; ++k) visit(entries_[k].first, entries_[k].second);
      }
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
  const Pointf first = lines[0].points[0];
  for (size_t i = 0; i < lines.size(); ++i) {
    const Pointf p{lines[i].points[0].x - first.x, lines[i].points[0].y - first.y};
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
  // A line's end one or two rows over from line `from`'s, not yet drawn.
  auto fits = [&](uint32_t end, uint32_t from) {
    const uint32_t line = end / 2;
    const int64_t over = std::abs(row[line] - row[from]);
    return !used[line] && over >= 1 && over <= 2;
  };
  // The first end that fits along ring r from position `at`, one way
  // round, no further than `most`: the end and how far.
  auto along_ring = [&](uint32_t r, double at, size_t first, bool ahead, uint32_t from, double most,
                        double& arc) -> uint32_t {
    const std::vector<Stop>& s = stops[r];
    const size_t n = s.size();
    const double length = along[r].back();
    for (size_t step = 0; step < n; ++step) {
      const Stop& stop = s[ahead ? (first + step) % n : (first + n - 1 - step) % n];
      double d = ahead ? stop.at - at : at - stop.at;
      if (d < 0) d += length;
      if (d > most) break;
      if (fits(stop.end, from)) {
        arc = d;
        return stop.end;
      }
    }
    return UINT32_MAX;
  };
  // The way from end e to the next line's end: along its ring, or along
  // it to where another ring (or another part of it) crosses and along
  // that. The outline is drawn there either way.
  struct Way {
    uint32_t to = UINT32_MAX;
    double length = 0;
    bool ahead = true;  // along e's ring
    bool crosses = false;
    uint32_t crossSide = 0;  // the side of e's ring the crossing lies on
    Pointf cross{};
    uint32_t ring = 0, side = 0;  // the ring crossed, and its side
    bool onward = true;  // along the ring crossed
  };
  auto next = [&](uint32_t e) -> Way {
    Way best;
    const OnRing& from = ends[e];
    if (from.ring == UINT32_MAX) return best;
    best.length = most;
    const uint32_t line = e / 2;
    for (const bool ahead : {true, false}) {
      double arc = 0;
      const uint32_t f = along_ring(from.ring, from.at, ahead ? index[e] + 1 : index[e], ahead, line, best.length, arc);
      if (f != UINT32_MAX && (arc < best.length || (arc == best.length && f < best.to)))
        best = Way{.to = f, .length = arc, .ahead = ahead, .crosses = false, .crossSide = 0, .cross = {}, .ring = 0, .side = 0, .onward = true};
    }
    // One crossing on the way, within what is left.
    const std::span<const Pointf> ring = rings[from.ring];
    const size_t n = ring.size();
    const Pointf start = lines[line].points[e % 2];
    for (const bool ahead : {true, false}) {
      double walked = 0;
      for (size_t step = 0; step < n && walked < best.length; ++step) {
        const size_t k = ahead ? (from.side + step) % n : (from.side + n - step) % n;
        const Pointf a = step == 0 ? start : ring[ahead ? k : (k + 1) % n];
        const Pointf b = ring[ahead ? (k + 1) % n : k];
        const double piece = Distance(a, b);
        grid.ForSidesNear(a, b, [&](uint32_t r, uint32_t t) {
          if (r == from.ring && (t == k || t == (k + 1) % n || (t + 1) % n == k)) return;
          const std::span<const Pointf> other = rings[r];
          const Pointf c = other[t], d = other[(t + 1) % other.size()];
          const double den = (b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x);
          if (den == 0) return;
          const double u = ((c.x - a.x) * (d.y - c.y) - (c.y - a.y) * (d.x - c.x)) / den;
          const double v = ((c.x - a.x) * (b.y - a.y) - (c.y - a.y) * (b.x - a.x)) / den;
          if (!(u > 0 && u <= 1 && v >= 0 && v <= 1)) return;
          const double there = walked + u * piece;
          if (!(there < best.length)) return;
          const Pointf x{a.x + u * (b.x - a.x), a.y + u * (b.y - a.y)};
          const double at = along[r][t] + Distance(c, x);
          const std::vector<Stop>& s = stops[r];
          const size_t first =
              size_t(std::lower_bound(s.begin(), s.end(), at, [](const Stop& q, double v) { return q.at < v; }) - s.begin());
          for (const bool onward : {true, false}) {
            double arc = 0;
            const uint32_t f = along_ring(r, at, first, onward, line, best.length - there, arc);
            if (f != UINT32_MAX && there + arc < best.length)
              best = Way{.to = f, .length = there + arc, .ahead = ahead, .crosses = true, .crossSide = uint32_t(k),
                         .cross = x, .ring = r, .side = t, .onward = onward};
          }
        });
        walked += piece;
      }
    }
    return best;
  };
  // The points of ring r after side s up to side t's start, one way round.
  auto between = [&](uint32_t r, size_t s, size_t t, bool ahead, std::vector<Pointf>& out) {
    const std::span<const Pointf> ring = rings[r];
    const size_t n = ring.size();
    const size_t count = ahead ? (t + n - s) % n : (s + n - t) % n;
    for (size_t i = 0; i < count; ++i) {
      const Pointf p = ring[ahead ? (s + 1 + i) % n : (s + n - i) % n];
      if (out.empty() || !(out.back() == p)) out.push_back(p);
    }
  };
  auto follow = [&](uint32_t e, const Way& way, std::vector<Pointf>& out) {
    if (!way.crosses) {
      between(ends[e].ring, ends[e].side, ends[way.to].side, way.ahead, out);
      return;
    }
    between(ends[e].ring, ends[e].side, way.crossSide, way.ahead, out);
    out.push_back(way.cross);
    between(way.ring, way.side, ends[way.to].side, way.onward, out);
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
        const Way way = next(at);
        const uint32_t f = way.to;
        if (f == UINT32_MAX) break;
        follow(at, way, out);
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
