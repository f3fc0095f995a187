#include "lines/machine_order.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "lines/line_measures.h"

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
  EntryGrid(const std::vector<Polyline>& strokes, const std::vector<char>& drawn) : strokes_(strokes), drawn_(drawn) {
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
      const std::vector<Pointf>& stroke = strokes_[s].points;
      if (stroke.empty()) continue;
      if (strokes_[s].Closed()) {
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
      const double d = Distance2(p, strokes_[e.stroke].points[e.vertex]);
      // Ties go to the earlier stroke and vertex, whatever the cell order.
      if (!any || d < best || (d == best && (e.stroke < found.stroke || (e.stroke == found.stroke && e.vertex < found.vertex)))) {
        best = d;
        found = e;
        any = true;
      }
      ++i;
    }
  }

  const std::vector<Polyline>& strokes_;
  const std::vector<char>& drawn_;
  std::vector<std::vector<Entry>> cells_;
  double cell_ = 1, minX_ = 0, minY_ = 0;
  int columns_ = 0, rows_ = 0;
};

// The stroke as drawn from `vertex`: a closed one goes round from there,
// an open one from that end.
template <typename T>
void Rotated(std::vector<T>& v, uint32_t vertex) {
  std::vector<T> out;
  out.reserve(v.size());
  out.insert(out.end(), v.begin() + vertex, v.end() - 1);
  out.insert(out.end(), v.begin(), v.begin() + vertex + 1);
  v = std::move(out);
}

// The line (and its points' colours, when they go along) as drawn from
// `vertex`: a closed one goes round from there, an open one from that end.
Polyline StartingAt(Polyline& stroke, uint32_t vertex, std::vector<Color>* colors) {
  if (colors && colors->size() != stroke.points.size()) colors = nullptr;
  if (vertex == 0) return std::move(stroke);
  if (!stroke.Closed()) {
    std::reverse(stroke.points.begin(), stroke.points.end());
    if (colors) std::reverse(colors->begin(), colors->end());
    return std::move(stroke);
  }
  if (colors) Rotated(*colors, vertex);
  Polyline out;
  out.points.reserve(stroke.points.size());
  out.points.insert(out.points.end(), stroke.points.begin() + vertex, stroke.points.end() - 1);
  out.points.insert(out.points.end(), stroke.points.begin(), stroke.points.begin() + vertex + 1);
  return out;
}

}  // namespace

Pointf OrderLines(LinePen& linePen, Pointf pen) {
  std::vector<Polyline>& strokes = linePen.lines;
  std::vector<LineColors>& colors = linePen.colors;
  if (colors.size() != strokes.size()) colors.clear();
  if (colors.empty()) {
    std::erase_if(strokes, [](const Polyline& s) { return s.points.empty(); });
  } else {
    size_t kept = 0;
    for (size_t i = 0; i < strokes.size(); ++i) {
      if (strokes[i].points.empty()) continue;
      if (i != kept) strokes[kept] = std::move(strokes[i]), colors[kept] = std::move(colors[i]);
      ++kept;
    }
    strokes.resize(kept);
    colors.resize(kept);
  }
  std::vector<char> drawn(strokes.size(), 0);
  EntryGrid grid(strokes, drawn);
  std::vector<Polyline> ordered;
  std::vector<LineColors> orderedColors;
  ordered.reserve(strokes.size());
  orderedColors.reserve(colors.size());
  Entry next{};
  while (ordered.size() < strokes.size() && grid.Nearest(pen, next)) {
    drawn[next.stroke] = 1;
    LineColors* c = colors.empty() ? nullptr : &colors[next.stroke];
    ordered.push_back(StartingAt(strokes[next.stroke], next.vertex, c ? &c->points : nullptr));
    if (c) orderedColors.push_back(std::move(*c));
    pen = ordered.back().points.back();
  }
  strokes = std::move(ordered);
  colors = std::move(orderedColors);
  return pen;
}

namespace {

// Round again from the start, or back along the line and forth again.
template <typename T>
void Repeated(std::vector<T>& s, int passes, bool closed) {
  const size_t n = s.size();
  s.reserve(n + (n - 1) * size_t(passes - 1));
  for (int pass = 1; pass < passes; ++pass) {
    if (closed || pass % 2 == 0)
      for (size_t i = 1; i < n; ++i) s.push_back(s[i]);
    else
      for (size_t i = n - 1; i-- > 0;) s.push_back(s[i]);
  }
}

}  // namespace

void RepeatLines(LinePen& pen, int passes) {
  if (passes <= 1) return;
  const bool colored = pen.colors.size() == pen.lines.size();
  for (size_t i = 0; i < pen.lines.size(); ++i) {
    Polyline& s = pen.lines[i];
    if (s.points.size() < 2) continue;
    const bool closed = s.Closed();
    if (colored && pen.colors[i].points.size() == s.points.size()) Repeated(pen.colors[i].points, passes, closed);
    Repeated(s.points, passes, closed);
  }
}

void JoinHops(LinePen& pen, double joinMm) {
  if (!(joinMm > 0) || pen.lines.size() < 2) return;
  const bool colored = pen.colors.size() == pen.lines.size();
  const double most = joinMm * joinMm;
  size_t kept = 0;
  for (size_t i = 0; i < pen.lines.size(); ++i) {
    Polyline& line = pen.lines[i];
    if (kept > 0 && !line.points.empty()) {
      Polyline& last = pen.lines[kept - 1];
      const bool sameColor = !colored || (pen.colors[kept - 1].points.empty() && pen.colors[i].points.empty() &&
                                          pen.colors[kept - 1].line == pen.colors[i].line);
      if (!last.points.empty() && sameColor && Distance2(last.points.back(), line.points.front()) <= most) {
        // The hop drawn; a line that starts where the last ended goes on from its second point.
        const size_t from = last.points.back() == line.points.front() ? 1 : 0;
        last.points.insert(last.points.end(), line.points.begin() + from, line.points.end());
        continue;
      }
    }
    if (i != kept) {
      pen.lines[kept] = std::move(line);
      if (colored) pen.colors[kept] = std::move(pen.colors[i]);
    }
    ++kept;
  }
  pen.lines.resize(kept);
  if (colored) pen.colors.resize(kept);
}

PlotMotion OrderForMachine(LineDocument& lines, int passes, Pointf home) {
  return OrderForMachine(lines, MachineSteps{.passes = passes}, home);
}

PlotMotion OrderForMachine(LineDocument& lines, const MachineSteps& steps, Pointf home) {
  Pointf pen = home;
  PlotMotion motion;
  // The last pen that draws goes home at the end: its order counts that hop.
  const LinePen* lastPen = nullptr;
  lines.ForEachPen([&](const LinePen& p) {
    if (!p.lines.empty()) lastPen = &p;
  });
  lines.ForEachPen([&](LinePen& p) {
    const Pointf from = pen;
    OrderLines(p, pen);
    if (steps.orderWork > 0)
      ImproveOrder(p, from, &p == lastPen ? std::optional<Pointf>(home) : std::nullopt, steps.orderWork);
    JoinHops(p, steps.joinMm);
    RepeatLines(p, steps.passes);
    AddMotion(motion, p.lines, pen);
  });
  motion.penUpMm += std::hypot(home.x - pen.x, home.y - pen.y);
  return motion;
}

