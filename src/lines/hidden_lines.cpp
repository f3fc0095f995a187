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

struct PointHash {
  size_t operator()(const IntPoint& p) const { return std::hash<cInt>()(p.X) * 31 + std::hash<cInt>()(p.Y); }
};

// One painted part of an upper layer: a ring's even-odd inside, or a disc.
struct Cover {
  Path ring;
  Box box;
  bool evenOdd = true;
};

// The pieces of `lines` outside `cover`.
Paths Outside(const Paths& lines, const Cover& cover) {
  ClipperLib::Clipper c;
  c.AddPaths(lines, ClipperLib::ptSubject, false);
  c.AddPath(cover.ring, ClipperLib::ptClip, true);
  ClipperLib::PolyTree tree;
  c.Execute(ClipperLib::ctDifference, tree, ClipperLib::pftNonZero,
            cover.evenOdd ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero);
  Paths pieces;
  ClipperLib::OpenPathsFromPolyTree(tree, pieces);
  return pieces;
}

Box BoxOf(const Path& path) {
  Box box;
  for (const IntPoint& p : path) box.Add(ToMm(p));
  return box;
}

// The lines less every cover, one cover at a time: the union of a
// rosette's copies would cost far more than cutting by each in turn. Each
// piece's points are the lines' own where they are; a piece of no length
// is dropped.
std::vector<Polyline> Uncovered(std::span<Polyline> lines, std::span<const Cover> covers) {
  std::unordered_map<IntPoint, Pointf, PointHash> own;
  Paths paths;
  paths.reserve(lines.size());
  for (Polyline& line : lines) {
    Path path = PathOf(line.points);
    for (size_t k = 0; k < path.size(); ++k) own.emplace(path[k], line.points[k]);
    paths.push_back(std::move(path));
  }
  for (const Cover& cover : covers) {
    // The paths the cover's box misses go on as they are.
    Paths reached, missed;
    for (Path& path : paths) (BoxOf(path).Meets(cover.box) ? reached : missed).push_back(std::move(path));
    if (!reached.empty()) {
      Paths pieces = Outside(reached, cover);
      missed.insert(missed.end(), std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
    }
    paths = std::move(missed);
  }
  std::vector<Polyline> out;
  out.reserve(paths.size());
  for (const Path& piece : paths) {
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

void HidePen(LinePen& pen, std::span<const Cover> covers, const Box& coverBox) {
  // Lines the covers' box does not reach are kept as they are.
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
      std::vector<Polyline> pieces = Uncovered(std::span<Polyline>(&line, 1), covers);
      for (Polyline& piece : pieces) {
        out.push_back(std::move(piece));
        outColors.push_back({pen.colors[i].line, {}});
      }
      continue;
    }
    reached.push_back(std::move(line));
  }
  if (!reached.empty()) {
    std::vector<Polyline> pieces = Uncovered(reached, covers);
    out.insert(out.end(), std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
  }
  pen.lines = std::move(out);
  if (colored) pen.colors = std::move(outColors);
}

}  // namespace

void HideCovered(LineDocument& lines, std::span<const PaintedArea> areas) {
  const size_t n = std::min(areas.size(), lines.layers.size());
  if (n < 2) return;
  for (size_t i = 0; i < n; ++i) {
    for (const std::vector<Pointf>& ring : areas[i].rings)
      for (const Pointf p : ring)
        if (!Representable(p)) return;
    for (const Pointf p : areas[i].disc)
      if (!Representable(p)) return;
  }
  // From the top down: what covers each layer is what the layers above it paint.
  std::vector<Cover> covers;
  Box coverBox;
  for (size_t i = n - 1; i-- > 0;) {
    const PaintedArea& above = areas[i + 1];
    for (const std::vector<Pointf>& ring : above.rings)
      if (ring.size() >= 3) covers.push_back({PathOf(ring), {}, true});
    if (above.disc.size() >= 3) covers.push_back({PathOf(above.disc), {}, false});
    if (covers.empty()) continue;
    for (Cover& c : covers) {
      c.box = BoxOf(c.ring);
      coverBox.Add({c.box.minX, c.box.minY});
      coverBox.Add({c.box.maxX, c.box.maxY});
    }
    for (LinePen& pen : lines.layers[i].pens) HidePen(pen, covers, coverBox);
  }
}
