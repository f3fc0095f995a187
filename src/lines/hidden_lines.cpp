#include "lines/hidden_lines.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// Clipper works in whole numbers: a tenth of a micrometre, finer than any
// file writes.
constexpr double kScale = 1e4;
// Beyond this Clipper refuses the numbers.
constexpr double kMost = 4e18;

IntPoint ToInt(Pointf p) { return {cInt(std::llround(p.x * kScale)), cInt(std::llround(p.y * kScale))}; }
Pointf ToMm(IntPoint p) { return {double(p.X) / kScale, double(p.Y) / kScale}; }

bool Representable(Pointf p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) * kScale < kMost && std::abs(p.y) * kScale < kMost;
}

struct Box {
  double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
  void Add(Pointf p) { minX = std::min(minX, p.x), minY = std::min(minY, p.y), maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y); }
  bool Meets(const Box& o) const { return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY; }
};

Path PathOf(std::span<const Pointf> points) {
  Path path;
  path.reserve(points.size());
  for (const Pointf p : points) path.push_back(ToInt(p));
  return path;
}

// The even-odd inside of each ring, non-zero together.
Paths RingInsides(std::span<const std::vector<Pointf>> rings) {
  Paths all;
  for (const std::vector<Pointf>& ring : rings) {
    if (ring.size() < 3) continue;
    Paths inside;
    ClipperLib::SimplifyPolygon(PathOf(ring), inside, ClipperLib::pftEvenOdd);
    all.insert(all.end(), inside.begin(), inside.end());
  }
  return all;
}

// What a layer paints as one set of polygons, non-zero.
Paths AreaPolygons(const PaintedArea& area) {
  Paths all = RingInsides(area.rings);
  if (area.disc.size() >= 3) {
    Path disc = PathOf(area.disc);
    if (!ClipperLib::Orientation(disc)) ClipperLib::ReversePath(disc);
    all.push_back(std::move(disc));
  }
  return all;
}

Paths Union(const Paths& a, const Paths& b) {
  ClipperLib::Clipper c;
  c.AddPaths(a, ClipperLib::ptSubject, true);
  c.AddPaths(b, ClipperLib::ptClip, true);
  Paths out;
  c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return out;
}

struct PointHash {
  size_t operator()(const IntPoint& p) const { return std::hash<cInt>()(p.X) * 31 + std::hash<cInt>()(p.Y); }
};

// The lines less the cover, each piece's points the lines' own where they
// are, and a piece of no length dropped.
std::vector<Polyline> Uncovered(std::span<Polyline> lines, const Paths& cover) {
  std::unordered_map<IntPoint, Pointf, PointHash> own;
  ClipperLib::Clipper c;
  for (Polyline& line : lines) {
    Path path = PathOf(line.points);
    for (size_t k = 0; k < path.size(); ++k) own.emplace(path[k], line.points[k]);
    c.AddPath(path, ClipperLib::ptSubject, false);
  }
  c.AddPaths(cover, ClipperLib::ptClip, true);
  ClipperLib::PolyTree tree;
  c.Execute(ClipperLib::ctDifference, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  Paths pieces;
  ClipperLib::OpenPathsFromPolyTree(tree, pieces);
  std::vector<Polyline> out;
  out.reserve(pieces.size());
  for (const Path& piece : pieces) {
    if (piece.size() < 2) continue;
    Polyline line;
    line.points.reserve(piece.size());
    for (const IntPoint& p : piece) {
      const auto found = own.find(p);
      line.points.push_back(found != own.end() ? found->second : ToMm(p));
    }
    out.push_back(std::move(line));
  }
  return out;
}

void HidePen(LinePen& pen, const Paths& cover, const Box& coverBox) {
  // Lines the cover's box does not reach are kept as they are.
  const bool colored = pen.colors.size() == pen.lines.size();
  std::vector<Polyline> reached, out;
  std::vector<LineColors> outColors;
  for (size_t i = 0; i < pen.lines.size(); ++i) {
    Polyline& line = pen.lines[i];
    Box box;
    bool fits = true;
    for (const Pointf p : line.points) box.Add(p), fits = fits && Representable(p);
    if (line.points.size() < 2 || !fits || !box.Meets(coverBox)) {
      out.push_back(std::move(line));
      if (colored) outColors.push_back(std::move(pen.colors[i]));
      continue;
    }
    if (colored) {
      // Each line on its own, so that its pieces keep its colour.
      std::vector<Polyline> pieces = Uncovered(std::span<Polyline>(&line, 1), cover);
      for (Polyline& piece : pieces) {
        out.push_back(std::move(piece));
        outColors.push_back({pen.colors[i].line, {}});
      }
      continue;
    }
    reached.push_back(std::move(line));
  }
  if (!reached.empty()) {
    std::vector<Polyline> pieces = Uncovered(reached, cover);
    out.insert(out.end(), std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
  }
  pen.lines = std::move(out);
  if (colored) pen.colors = std::move(outColors);
}

}  // namespace

void HideCovered(LineDocument& lines, std::span<const PaintedArea> areas) {
  const size_t n = std::min(areas.size(), lines.layers.size());
  if (n < 2) return;
  for (size_t i = 0; i < n; ++i)
    for (const std::vector<Pointf>& ring : areas[i].rings)
      for (const Pointf p : ring)
        if (!Representable(p)) return;
  // From the top down: what covers each layer is what the layers above it paint.
  Paths cover;
  for (size_t i = n - 1; i-- > 0;) {
    const Paths above = AreaPolygons(areas[i + 1]);
    if (!above.empty()) cover = cover.empty() ? Union(above, {}) : Union(cover, above);
    if (cover.empty()) continue;
    Box box;
    for (const Path& path : cover)
      for (const IntPoint& p : path) box.Add(ToMm(p));
    for (LinePen& pen : lines.layers[i].pens) HidePen(pen, cover, box);
  }
}

std::vector<std::vector<Pointf>> FillEdges(std::span<const std::vector<Pointf>> rings) {
  for (const std::vector<Pointf>& ring : rings)
    for (const Pointf p : ring)
      if (!Representable(p)) return {};
  Paths inside = RingInsides(rings);
  if (rings.size() > 1) {
    ClipperLib::Clipper c;
    c.AddPaths(inside, ClipperLib::ptSubject, true);
    inside.clear();
    c.Execute(ClipperLib::ctUnion, inside, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  }
  std::vector<std::vector<Pointf>> edges;
  edges.reserve(inside.size());
  for (const Path& path : inside) {
    std::vector<Pointf>& edge = edges.emplace_back();
    edge.reserve(path.size());
    for (const IntPoint& p : path) edge.push_back(ToMm(p));
  }
  return edges;
}

// Clipper's rounding of a ring's point and of a crossing, each half a unit
// along either axis, with room to spare.
double FillEdgeTolerance() { return 3.0 / kScale; }
