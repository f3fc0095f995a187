#include "lines/hidden_lines.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

double Distance(Pointf a, Pointf b) { return std::hypot(a.x - b.x, a.y - b.y); }

double Cross(Pointf o, Pointf a, Pointf b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// The covering rings' sides in square cells. A point is covered where it
// lies inside any ring by the even-odd rule: each ring keeps its own
// count. No union of the rings is made: where a rosette's copies cross,
// that would cost far more than the lines.
class CoverGrid {
 public:
  explicit CoverGrid(std::vector<std::span<const Pointf>> rings) : rings_(std::move(rings)) {
    size_t sides = 0;
    double length = 0;
    for (const std::span<const Pointf> ring : rings_) {
      sides += ring.size();
      for (size_t i = 0; i < ring.size(); ++i) {
        const Pointf p = ring[i];
        minX_ = std::min(minX_, p.x), minY_ = std::min(minY_, p.y), maxX_ = std::max(maxX_, p.x), maxY_ = std::max(maxY_, p.y);
        length += Distance(p, ring[(i + 1) % ring.size()]);
      }
    }
    if (sides == 0 || !std::isfinite(minX_ + minY_ + maxX_ + maxY_)) return;
    const double span = std::max({maxX_ - minX_, maxY_ - minY_, 1e-9});
    // Cells about a side long, no more than some four a side.
    const double perSide = length > 0 ? span / (length / double(sides)) : 1.0;
    side_ = int(std::clamp(std::min(perSide, std::ceil(2.0 * std::sqrt(double(sides)))), 1.0, 4096.0));
    cell_ = span / side_;
    std::vector<uint32_t> count(size_t(side_) * side_ + 1, 0);
    auto each = [&](auto visit) {
      for (uint32_t r = 0; r < rings_.size(); ++r) {
        const std::span<const Pointf> ring = rings_[r];
        for (uint32_t i = 0; i < ring.size(); ++i) {
          const Pointf a = ring[i], b = ring[(i + 1) % ring.size()];
          const double pad = cell_ * 1e-6;
          for (int y = Row(std::min(a.y, b.y) - pad); y <= Row(std::max(a.y, b.y) + pad); ++y)
            for (int x = Column(std::min(a.x, b.x) - pad); x <= Column(std::max(a.x, b.x) + pad); ++x)
              visit(size_t(y) * side_ + x, r, i);
        }
      }
    };
    each([&](size_t cell, uint32_t, uint32_t) { ++count[cell + 1]; });
    for (size_t c = 1; c < count.size(); ++c) count[c] += count[c - 1];
    start_ = count;
    entries_.resize(count.back());
    each([&](size_t cell, uint32_t r, uint32_t i) { entries_[count[cell]++] = {r, i}; });
    parity_.assign(rings_.size(), 0);
  }

  bool Empty() const { return side_ == 0; }
  bool Reaches(Pointf lo, Pointf hi) const {
    return !Empty() && lo.x <= maxX_ && hi.x >= minX_ && lo.y <= maxY_ && hi.y >= minY_;
  }

  // The line less what the rings cover: its pieces, each of its own points
  // where they are and the points where it leaves and enters the cover.
  void Uncovered(std::span<const Pointf> line, std::vector<std::vector<Pointf>>& pieces) {
    StartAt(line.front());
    std::vector<Pointf> piece;
    if (odd_ == 0) piece.push_back(line.front());
    for (size_t k = 1; k < line.size(); ++k) {
      const Pointf a = line[k - 1], b = line[k];
      Crossings(a, b);
      for (const Crossing& c : crossings_) {
        const bool was = odd_ > 0;
        Toggle(c.ring);
        const bool now = odd_ > 0;
        if (was == now) continue;
        const Pointf x{a.x + c.t * (b.x - a.x), a.y + c.t * (b.y - a.y)};
        if (now) {
          piece.push_back(x);
          Emit(piece, pieces);
        } else {
          piece.push_back(x);
        }
      }
      if (odd_ == 0) piece.push_back(b);
    }
    Emit(piece, pieces);
  }

 private:
  struct Crossing {
    double t;
    uint32_t ring, side;
  };

  int Column(double x) const { return std::clamp(int(std::floor((x - minX_) / cell_)), 0, side_ - 1); }
  int Row(double y) const { return std::clamp(int(std::floor((y - minY_) / cell_)), 0, side_ - 1); }

  void Toggle(uint32_t ring) {
    if (parity_[ring] == 0) touched_.push_back(ring);
    parity_[ring] ^= 1;
    odd_ += parity_[ring] ? 1 : -1;
  }

  static void Emit(std::vector<Pointf>& piece, std::vector<std::vector<Pointf>>& pieces) {
    if (piece.size() >= 2) pieces.push_back(piece);
    piece.clear();
  }

  // Each ring's count at p: its sides that a ray from p along +x crosses,
  // a side's end on the ray counted on the side above it.
  void StartAt(Pointf p) {
    for (const uint32_t r : touched_) parity_[r] = 0;
    touched_.clear();
    odd_ = 0;
    if (Empty() || p.y < minY_ || p.y > maxY_ || p.x > maxX_) return;
    const int row = Row(p.y);
    for (int column = Column(p.x); column < side_; ++column) {
      const size_t cell = size_t(row) * side_ + column;
      for (uint32_t k = start_[cell]; k < start_[cell + 1]; ++k) {
        const auto [r, i] = entries_[k];
        const std::span<const Pointf> ring = rings_[r];
        const Pointf a = ring[i], b = ring[(i + 1) % ring.size()];
        if ((a.y >= p.y) == (b.y >= p.y)) continue;
        const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
        // Each side once: in the cell its crossing lies in.
        if (x > p.x && Column(x) == column) Toggle(r);
      }
    }
  }

  // The sides the segment from a to b crosses (a side's end on the
  // segment's line counted on its left), in order along it, t in [0, 1).
  void Crossings(Pointf a, Pointf b) {
    crossings_.clear();
    if (Empty() || !Reaches({std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)})) return;
    const double denomX = b.x - a.x, denomY = b.y - a.y;
    ForCellsAlong(a, b, [&](size_t cell) {
      for (uint32_t k = start_[cell]; k < start_[cell + 1]; ++k) {
        const auto [r, i] = entries_[k];
        const std::span<const Pointf> ring = rings_[r];
        const Pointf c = ring[i], d = ring[(i + 1) % ring.size()];
        if ((Cross(a, b, c) >= 0) == (Cross(a, b, d) >= 0)) continue;
        const double den = denomX * (d.y - c.y) - denomY * (d.x - c.x);
        if (den == 0) continue;
        const double t = ((c.x - a.x) * (d.y - c.y) - (c.y - a.y) * (d.x - c.x)) / den;
        if (t >= 0 && t < 1) crossings_.push_back({t, r, i});
      }
    });
    std::sort(crossings_.begin(), crossings_.end(), [](const Crossing& x, const Crossing& y) {
      return x.ring != y.ring ? x.ring < y.ring : x.side != y.side ? x.side < y.side : x.t < y.t;
    });
    crossings_.erase(std::unique(crossings_.begin(), crossings_.end(),
                                 [](const Crossing& x, const Crossing& y) { return x.ring == y.ring && x.side == y.side; }),
                     crossings_.end());
    std::sort(crossings_.begin(), crossings_.end(), [](const Crossing& x, const Crossing& y) {
      return x.t != y.t ? x.t < y.t : x.ring != y.ring ? x.ring < y.ring : x.side < y.side;
    });
  }

  // The cells the segment passes through, and their neighbours across a
  // corner it grazes.
  template <typename Visit>
  void ForCellsAlong(Pointf a, Pointf b, Visit visit) {
    const double gx0 = (a.x - minX_) / cell_, gy0 = (a.y - minY_) / cell_;
    const double gx1 = (b.x - minX_) / cell_, gy1 = (b.y - minY_) / cell_;
    const double steps = std::ceil(std::max(std::abs(gx1 - gx0), std::abs(gy1 - gy0)) * 2.0) + 1.0;
    const int n = int(std::min(steps, 1e7));
    seen_.clear();
    int lastX = INT32_MIN, lastY = INT32_MIN;
    for (int s = 0; s <= n; ++s) {
      const double f = n > 0 ? double(s) / n : 0.0;
      const int x = std::clamp(int(std::floor(gx0 + f * (gx1 - gx0))), 0, side_ - 1);
      const int y = std::clamp(int(std::floor(gy0 + f * (gy1 - gy0))), 0, side_ - 1);
      if (x == lastX && y == lastY) continue;
      // A step across a corner passes a cell beside both.
      if (lastX != INT32_MIN && x != lastX && y != lastY) {
        seen_.push_back(size_t(lastY) * side_ + x);
        seen_.push_back(size_t(y) * side_ + lastX);
      }
      seen_.push_back(size_t(y) * side_ + x);
      lastX = x, lastY = y;
    }
    std::sort(seen_.begin(), seen_.end());
    seen_.erase(std::unique(seen_.begin(), seen_.end()), seen_.end());
    for (const size_t cell : seen_) visit(cell);
  }

  std::vector<std::span<const Pointf>> rings_;
  double minX_ = std::numeric_limits<double>::infinity(), minY_ = minX_, maxX_ = -minX_, maxY_ = -minX_;
  int side_ = 0;
  double cell_ = 1;
  std::vector<uint32_t> start_;
  std::vector<std::pair<uint32_t, uint32_t>> entries_;
  std::vector<char> parity_;
  std::vector<uint32_t> touched_;
  int64_t odd_ = 0;
  std::vector<Crossing> crossings_;
  std::vector<size_t> seen_;
};

void HidePen(LinePen& pen, CoverGrid& cover) {
  const bool colored = pen.colors.size() == pen.lines.size();
  std::vector<Polyline> out;
  std::vector<LineColors> outColors;
  std::vector<std::vector<Pointf>> pieces;
  for (size_t i = 0; i < pen.lines.size(); ++i) {
    Polyline& line = pen.lines[i];
    Pointf lo{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()}, hi{-lo.x, -lo.y};
    for (const Pointf p : line.points) lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)}, hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    // What the cover does not reach is kept as it is.
    if (line.points.size() < 2 || !cover.Reaches(lo, hi)) {
      out.push_back(std::move(line));
      if (colored) outColors.push_back(std::move(pen.colors[i]));
      continue;
    }
    pieces.clear();
    cover.Uncovered(line.points, pieces);
    // Untouched, it keeps its colours along it.
    if (pieces.size() == 1 && pieces[0].size() == line.points.size()) {
      out.push_back(std::move(line));
      if (colored) outColors.push_back(std::move(pen.colors[i]));
      continue;
    }
    for (std::vector<Pointf>& piece : pieces) {
      out.push_back({std::move(piece)});
      if (colored) outColors.push_back({pen.colors[i].line, {}});
    }
  }
  pen.lines = std::move(out);
  if (colored) pen.colors = std::move(outColors);
}

}  // namespace

void HideCovered(LineDocument& lines, std::span<const PaintedArea> areas) {
  const size_t n = std::min(areas.size(), lines.layers.size());
  if (n < 2) return;
  // From the top down: what covers each layer is what the layers above it paint.
  std::vector<std::span<const Pointf>> rings;
  for (size_t i = n - 1; i-- > 0;) {
    const PaintedArea& above = areas[i + 1];
    for (const std::vector<Pointf>& ring : above.rings)
      if (ring.size() >= 3) rings.push_back(ring);
    if (above.disc.size() >= 3) rings.push_back(above.disc);
    if (rings.empty()) continue;
    CoverGrid cover(rings);
    for (LinePen& pen : lines.layers[i].pens) HidePen(pen, cover);
  }
}
