#include "export/plot_paths.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

bool IsClosedStroke(const Stroke& stroke) { return stroke.size() > 2 && stroke.front() == stroke.back(); }

namespace {

double Distance2(Pointf a, Pointf b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// The points a stroke may start from: every vertex of a closed stroke (its
// last repeats its first), both ends of an open one.
struct Entry {
  uint32_t stroke;
  uint32_t vertex;
};

// The entries in square cells, each cell's list losing the entries of
// strokes already drawn as they are met.
class EntryGrid {
 public:
  EntryGrid(const std::vector<Stroke>& strokes, const std::vector<char>& drawn) : strokes_(strokes), drawn_(drawn) {
    size_t count = 0;
    double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
    ForEachEntry([&](Entry, Pointf p) {
      ++count;
      minX = std::min(minX, p.x);
      minY = std::min(minY, p.y);
      maxX = std::max(maxX, p.x);
      maxY = std::max(maxY, p.y);
    });
    if (count == 0) return;
    // About two entries a cell.
    const double span = std::max({maxX - minX, maxY - minY, 1e-9});
    const double perSide = std::clamp(std::ceil(std::sqrt(double(count) / 2.0)), 1.0, 2048.0);
    cell_ = span / perSide;
    minX_ = minX;
    minY_ = minY;
    columns_ = std::clamp(int(std::floor((maxX - minX) / cell_)) + 1, 1, 2049);
    rows_ = std::clamp(int(std::floor((maxY - minY) / cell_)) + 1, 1, 2049);
    cells_.resize(size_t(columns_) * size_t(rows_));
    ForEachEntry([&](Entry e, Pointf p) { cells_[size_t(Row(p.y)) * size_t(columns_) + size_t(Column(p.x))].push_back(e); });
  }

  // The entry of a stroke not yet drawn nearest to `p`; false when none is left.
  bool Nearest(Pointf p, Entry& found) {
    if (cells_.empty()) return false;
    const int cx = Column(p.x), cy = Row(p.y);
    double best = std::numeric_limits<double>::infinity();
    bool any = false;
    const int most = std::max({cx, columns_ - 1 - cx, cy, rows_ - 1 - cy});
    for (int ring = 0; ring <= most; ++ring) {
      for (int y = cy - ring; y <= cy + ring; ++y) {
        if (y < 0 || y >= rows_) continue;
        const bool edgeRow = y == cy - ring || y == cy + ring;
        for (int x = cx - ring; x <= cx + ring; x += edgeRow ? 1 : 2 * ring) {
          if (x >= 0 && x < columns_) Scan(cells_[size_t(y) * size_t(columns_) + size_t(x)], p, best, found, any);
          if (ring == 0) break;
        }
      }
      // Every cell further out lies at least `ring` cells away.
      if (any && best < Square(double(ring) * cell_)) break;
    }
    return any;
  }

 private:
  static double Square(double v) { return v * v; }
  int Column(double x) const { return std::clamp(int(std::floor((x - minX_) / cell_)), 0, columns_ - 1); }
  int Row(double y) const { return std::clamp(int(std::floor((y - minY_) / cell_)), 0, rows_ - 1); }

  template <typename Visit>
  void ForEachEntry(Visit visit) const {
    for (uint32_t s = 0; s < strokes_.size(); ++s) {
      const Stroke& stroke = strokes_[s];
      if (stroke.empty()) continue;
      if (IsClosedStroke(stroke)) {
        for (uint32_t v = 0; v + 1 < stroke.size(); ++v) visit(Entry{s, v}, stroke[v]);
      } else {
        visit(Entry{s, 0}, stroke.front());
        if (stroke.size() > 1) visit(Entry{s, uint32_t(stroke.size() - 1)}, stroke.back());
      }
    }
  }

  void Scan(std::vector<Entry>& cell, Pointf p, double& best, Entry& found, bool& any) {
    for (size_t i = 0; i < cell.size();) {
      const Entry e = cell[i];
      if (drawn_[e.stroke]) {
        cell[i] = cell.back();
        cell.pop_back();
        continue;
      }
      const double d = Distance2(p, strokes_[e.stroke][e.vertex]);
      // Ties go to the earlier stroke and vertex, whatever the cell order.
      if (!any || d < best || (d == best && (e.stroke < found.stroke || (e.stroke == found.stroke && e.vertex < found.vertex)))) {
        best = d;
        found = e;
        any = true;
      }
      ++i;
    }
  }

  const std::vector<Stroke>& strokes_;
  const std::vector<char>& drawn_;
  std::vector<std::vector<Entry>> cells_;
  double cell_ = 1, minX_ = 0, minY_ = 0;
  int columns_ = 0, rows_ = 0;
};

// The stroke as drawn from `vertex`: a closed one goes round from there,
// an open one from that end.
Stroke StartingAt(Stroke& stroke, uint32_t vertex) {
  if (vertex == 0) return std::move(stroke);
  if (!IsClosedStroke(stroke)) {
    std::reverse(stroke.begin(), stroke.end());
    return std::move(stroke);
  }
  Stroke out;
  out.reserve(stroke.size());
  out.insert(out.end(), stroke.begin() + vertex, stroke.end() - 1);
  out.insert(out.end(), stroke.begin(), stroke.begin() + vertex + 1);
  return out;
}

}  // namespace

Pointf OrderStrokes(std::vector<Stroke>& strokes, Pointf pen) {
  std::erase_if(strokes, [](const Stroke& s) { return s.empty(); });
  std::vector<char> drawn(strokes.size(), 0);
  EntryGrid grid(strokes, drawn);
  std::vector<Stroke> ordered;
  ordered.reserve(strokes.size());
  Entry next{};
  while (ordered.size() < strokes.size() && grid.Nearest(pen, next)) {
    drawn[next.stroke] = 1;
    ordered.push_back(StartingAt(strokes[next.stroke], next.vertex));
    pen = ordered.back().back();
  }
  strokes = std::move(ordered);
  return pen;
}

void RepeatStrokes(std::vector<Stroke>& strokes, int passes) {
  if (passes <= 1) return;
  for (Stroke& s : strokes) {
    if (s.size() < 2) continue;
    const size_t n = s.size();
    s.reserve(n + (n - 1) * size_t(passes - 1));
    const bool closed = IsClosedStroke(s);
    for (int pass = 1; pass < passes; ++pass) {
      // Round again from the start, or back along the line and forth again.
      if (closed || pass % 2 == 0)
        for (size_t i = 1; i < n; ++i) s.push_back(s[i]);
      else
        for (size_t i = n - 1; i-- > 0;) s.push_back(s[i]);
    }
  }
}

HatchGrid::HatchGrid(double spacing, double angleDegrees) : spacing_(spacing) {
  valid_ = spacing > 0 && std::isfinite(spacing) && std::isfinite(angleDegrees);
  if (!valid_) return;
  const double a = angleDegrees * std::numbers::pi / 180.0;
  c_ = std::cos(a);
  s_ = std::sin(a);
}

bool HatchGrid::Range(Pointf a, Pointf b, double& k0, double& k1) const {
  k0 = std::ceil(a.y / spacing_);
  k1 = std::ceil(b.y / spacing_) - 1;
  return k1 >= k0 && std::abs(k0) <= 1e15 && std::abs(k1) <= 1e15;
}

int64_t HatchGrid::Crossed(Pointf p, Pointf q) const {
  if (!valid_) return 0;
  Pointf a = ToFrame(p), b = ToFrame(q);
  if (!(a.y != b.y) || !std::isfinite(a.x + a.y + b.x + b.y)) return 0;
  if (b.y < a.y) std::swap(a, b);
  double k0 = 0, k1 = 0;
  return Range(a, b, k0, k1) ? int64_t(k1 - k0) + 1 : 0;
}

int64_t HatchGrid::Crossings(std::span<const Pointf> ring) const {
  const size_t n = ring.size();
  if (n < 2) return 0;
  int64_t count = 0;
  for (size_t i = 0; i < n; ++i) count += Crossed(ring[i], ring[(i + 1) % n]);
  return count;
}

int64_t HatchCrossings(std::span<const HatchRegion> regions, double spacing, double angleDegrees) {
  const HatchGrid grid(spacing, angleDegrees);
  int64_t count = 0;
  for (const HatchRegion& region : regions)
    for (const std::span<const Pointf> ring : region.rings) count += grid.Crossings(ring);
  return count;
}

std::vector<Stroke> HatchLines(std::span<const HatchRegion> regions, double spacing, double angleDegrees,
                               size_t maxLines, size_t* made) {
  std::vector<Stroke> lines;
  size_t count = 0;
  if (made) *made = 0;
  const HatchGrid grid(spacing, angleDegrees);
  if (!grid.Valid()) return lines;
  const double c = grid.c_, s = grid.s_;
  // In the hatch's own frame the lines run along u, at v = k * spacing.
  auto fromFrame = [&](double u, double v) { return Pointf{u * c - v * s, u * s + v * c}; };

  struct Edge {
    Pointf a, b;  // a.y < b.y in the frame
    uint32_t region;
  };
  std::vector<Edge> edges;
  int64_t lowK = std::numeric_limits<int64_t>::max(), highK = std::numeric_limits<int64_t>::min();
  for (uint32_t r = 0; r < regions.size(); ++r) {
    for (const std::span<const Pointf> ring : regions[r].rings) {
      const size_t n = ring.size();
      if (n < 2) continue;
      for (size_t i = 0; i < n; ++i) {
        // The closing side from the last point to the first, where they differ.
        const Pointf p = grid.ToFrame(ring[i]), q = grid.ToFrame(ring[(i + 1) % n]);
        if (!(p.y != q.y) || !std::isfinite(p.x + p.y + q.x + q.y)) continue;
        Edge e = p.y < q.y ? Edge{p, q, r} : Edge{q, p, r};
        double k0 = 0, k1 = 0;
        if (!grid.Range(e.a, e.b, k0, k1)) continue;
        lowK = std::min(lowK, int64_t(k0));
        highK = std::max(highK, int64_t(k1));
        edges.push_back(e);
      }
    }
  }
  if (edges.empty()) return lines;

  // Line by line over the edges sorted by where they start, keeping those
  // that reach the line; the crossings of a line are put in order by
  // buckets over their span (a rosette's copies cross each line tens of
  // thousands of times), then by insertion within the buckets.
  struct Crossing {
    double u;
    const Edge* edge;
  };
  std::vector<Crossing> sorted;
  std::vector<uint32_t> bucketStart;
  auto order = [&](std::vector<Crossing>& row) {
    double lo = row.front().u, hi = lo;
    for (const Crossing& c : row) lo = std::min(lo, c.u), hi = std::max(hi, c.u);
    const size_t n = row.size();
    if (n > 32 && hi > lo) {
      const double perBucket = double(n) / (hi - lo);
      auto bucket = [&](double u) { return std::min(n - 1, size_t((u - lo) * perBucket)); };
      bucketStart.assign(n + 1, 0);
      for (const Crossing& c : row) ++bucketStart[bucket(c.u) + 1];
      for (size_t b = 1; b <= n; ++b) bucketStart[b] += bucketStart[b - 1];
      sorted.resize(n);
      for (const Crossing& c : row) sorted[bucketStart[bucket(c.u)]++] = c;
      row.swap(sorted);
    }
    for (size_t i = 1; i < n; ++i) {
      const Crossing c = row[i];
      size_t j = i;
      for (; j > 0 && c.u < row[j - 1].u; --j) row[j] = row[j - 1];
      row[j] = c;
    }
  };
  std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) { return x.a.y < y.a.y; });
  std::vector<Crossing> row;
  std::vector<int> parity(regions.size(), 0);
  size_t nextEdge = 0;
  for (int64_t k = lowK; k <= highK; ++k) {
    const double v = double(k) * spacing;
    std::erase_if(row, [v](const Crossing& c) { return !(v < c.edge->b.y); });
    while (nextEdge < edges.size() && edges[nextEdge].a.y <= v) row.push_back({0, &edges[nextEdge++]});
    if (row.empty()) {
      if (nextEdge < edges.size()) k = std::max(k, int64_t(std::ceil(edges[nextEdge].a.y / spacing)) - 1);
      continue;
    }
    for (Crossing& c : row) {
      const Edge& e = *c.edge;
      c.u = e.a.x + (v - e.a.y) / (e.b.y - e.a.y) * (e.b.x - e.a.x);
    }
    order(row);
    int painted = 0, cut = 0;
    double start = 0;
    bool inside = false;
    for (const Crossing& x : row) {
      const uint32_t region = x.edge->region;
      const int change = (parity[region] ^= 1) ? 1 : -1;
      (regions[region].cut ? cut : painted) += change;
      const bool now = painted > 0 && cut == 0;
      if (now && !inside) start = x.u;
      if (!now && inside && x.u > start) {
        // Past the most, counted only: what is kept is no use.
        if (++count <= maxLines) {
          lines.push_back({fromFrame(start, v), fromFrame(x.u, v)});
        } else if (!lines.empty()) {
          lines = {};
        }
      }
      inside = now;
    }
  }
  if (made) *made = count;
  return lines;
}

void AddMotion(PlotMotion& m, std::span<const Stroke> strokes, Pointf& at) {
  for (const Stroke& s : strokes) {
    if (s.empty()) continue;
    m.penUpMm += std::sqrt(Distance2(at, s.front()));
    for (size_t i = 1; i < s.size(); ++i) m.penDownMm += std::sqrt(Distance2(s[i - 1], s[i]));
    ++m.penLifts;
    at = s.back();
  }
}

PlotMotion MeasureStrokes(std::span<const std::vector<Stroke>> pens, Pointf home, bool returnHome) {
  PlotMotion m;
  Pointf at = home;
  for (const std::vector<Stroke>& strokes : pens) AddMotion(m, strokes, at);
  if (returnHome) m.penUpMm += std::sqrt(Distance2(at, home));
  return m;
}
