#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "paint/raster/fixed_point.h"

// AGG's cell algorithm (rasterizer_scanline_aa's cells and coverage: 24.8
// fixed point, exact area coverage), but every cell's cover and area are
// added straight into a dense grid of the band being drawn instead of being
// stored and sorted: memory is bounded by the band, there is no cell-block
// limit to overflow, and dense curves (millions of cells) need no sort.
//
// A grid entry holds what its cell adds to the running sum of the sweep:
// cover * kCoverWeight - area in the cell itself and + area in the next one, so a
// prefix sum along a row gives each pixel's signed coverage.
namespace raster {

// A cell's cover in the running sum: AGG counts area doubled (twice the
// 1/256 pixel squared), so one full row of cover is 2 * 256 per unit.
inline constexpr int kCoverWeight = 2 * kScale;

// Rows [top, bottom).
struct Rows {
  int top = 0, bottom = 0;
  int Count() const { return bottom - top; }
};

// The rows of one shape: clipped to columns [0, width) and rows `clip`, of
// which only rows `drawn` (within `clip`) are drawn. The clip box alone
// decides the fixed-point edges, so a drawn row comes out the same whatever
// part of the clip box is drawn.
struct BandRows {
  int width = 0;
  Rows clip;
  Rows drawn;
};

// For each drawn row, the pixels [lo, hi] that come out fully covered
// whatever crosses them (lo > hi: none; lo 0 and hi width + 1, the border's
// cells included: the whole row), and `whole`, the count of whole rows before
// each drawn row (one entry more than the rows). Each points at the entry of
// the first drawn row. Empty (null): no such rows.
struct CoveredView {
  const int* lo = nullptr;
  const int* hi = nullptr;
  const int* whole = nullptr;

  explicit operator bool() const { return lo != nullptr; }
  bool Any(int row) const { return lo[row] <= hi[row]; }
  bool Within(int row, int from, int to) const { return from >= lo[row] && to <= hi[row]; }
  // Whether drawn rows [from, to] are all whole.
  bool AllWhole(int from, int to) const { return whole[to + 1] - whole[from] == to - from + 1; }
};

// The cells of a shape's edges over the drawn rows of one band.
class CoverageGrid {
 public:
  static constexpr int kNoX = std::numeric_limits<int>::max();

  // Starts a shape over `rows`, clearing what a shape begun and not swept
  // left behind.
  void Begin(const BandRows& rows) {
    if (dirty_) Clear();
    dirty_ = true;
    Start(rows);
    stride_ = size_t(width_) + 2;
    const size_t cells = stride_ * size_t(rows_);
    if (grid_.size() < cells) grid_.resize(cells, 0);
    if (minX_.size() < size_t(rows_)) {
      minX_.resize(size_t(rows_), kNoX);
      maxX_.resize(size_t(rows_), -1);
      carry_.resize(size_t(rows_), 0);
    }
  }

  // The rows of a shape whose edges are recorded, not walked.
  void Start(const BandRows& rows) {
    width_ = rows.width;
    y0_ = rows.drawn.top;
    rows_ = rows.drawn.Count();
    covered_ = CoveredView{};
  }

  // A row of an edge whose cells lie within the covered pixels adds only its
  // cover, carried to the pixels right of them: their running sums are the
  // same, even when the row's last cell passes area on to the first pixel
  // after them. An edge within whole rows adds nothing. Lasts until the next
  // Begin; non-zero rule only.
  void SetCovered(CoveredView covered) { covered_ = covered; }

  // Whether an edge wholly above or below the drawn rows, which adds nothing.
  bool Misses(int y1, int y2) const {
    const int top = y0_ << kShift;
    const int bottom = (y0_ + rows_) << kShift;
    return (y1 <= top && y2 <= top) || (y1 >= bottom && y2 >= bottom);
  }

  // The cells of one edge (AGG's line) in the drawn rows.
  void Walk(int x1, int y1, int x2, int y2) {
    if (covered_) {
      Walk<true>(x1, y1, x2, y2);
    } else {
      Walk<false>(x1, y1, x2, y2);
    }
  }

  // What the sweep reads and resets, row by row.
  int Width() const { return width_; }
  int Top() const { return y0_; }
  int RowCount() const { return rows_; }
  const CoveredView& Covered() const { return covered_; }
  int32_t* Cells(int row) { return &grid_[size_t(row) * stride_]; }
  int MinX(int row) const { return minX_[row]; }
  int MaxX(int row) const { return maxX_[row]; }
  // Forgets the row's touched columns; its cells are already zero.
  void Untouch(int row) {
    minX_[row] = kNoX;
    maxX_[row] = -1;
  }
  // The cover carried over the row's covered pixels, reset.
  int64_t TakeCarry(int row) {
    const int64_t c = carry_[row];
    carry_[row] = 0;
    return c;
  }
  // The sweep has left every entry zero.
  void Swept() { dirty_ = false; }

 private:
  // The state of AGG's walk from row to row (or cell to cell): the step
  // `lift` plus one whenever the remainder `mod` (kept below zero) passes
  // zero by `rem` a step, over `dy`.
  struct Step {
    int lift;
    int rem;
    int dy;
  };

  template <bool kCovered>
  void Walk(int x1, int y1, int x2, int y2);
  template <bool kCovered>
  bool Split(int x1, int y1, int x2, int y2);
  template <bool kCovered>
  void Vertical(int x, int y1, int y2);
  template <bool kCovered>
  void Sloped(int x1, int y1, int x2, int y2);
  template <int kIncr, bool kCovered>
  void FullRows(int ey, int end, int& xFrom, int mod, Step step);
  template <bool kCovered>
  void HLine(int ey, int x1, int y1, int x2, int y2);
  void Cells(int32_t* r, int x1, int y1, int x2, int y2);

  // The row of cell row `ey` with columns [x1, x2] marked as touched, or
  // null when the clipper let something outside the band through.
  int32_t* Row(int ey, int x1, int x2) {
    const int row = ey - y0_;
    if (row < 0 || row >= rows_ || x1 < 0 || x2 > width_) return nullptr;
    Touch(row, x1, x2);
    return &grid_[size_t(row) * stride_];
  }

  void Touch(int row, int lo, int hi) {
    if (lo < minX_[row]) minX_[row] = lo;
    if (hi > maxX_[row]) maxX_[row] = hi;
  }

  // Wrapping sums: only an absurd pile of edges in one pixel could wrap.
  static void Add(int32_t* r, int x, int cover, int area) {
    r[x] = int32_t(uint32_t(r[x]) + uint32_t(cover) * uint32_t(kCoverWeight) - uint32_t(area));
    r[x + 1] = int32_t(uint32_t(r[x + 1]) + uint32_t(area));
  }

  template <bool kCovered>
  void Add(int x, int y, int cover, int area) {
    if (kCovered && Carried(y - y0_, x, x, cover)) return;
    if (int32_t* r = Row(y, x, x)) Add(r, x, cover, area);
  }

  // Whether the cells [lo, hi] of drawn row `row` lie within its fully
  // covered pixels; if so, `cover` is carried for the pixels right of them.
  bool Carried(int row, int lo, int hi, int cover) {
    if (row < 0 || row >= rows_ || !covered_.Within(row, lo, hi)) return false;
    carry_[row] += cover;
    return true;
  }

  void Clear() {
    std::fill(grid_.begin(), grid_.end(), 0);
    std::fill(carry_.begin(), carry_.end(), 0);
    std::fill(minX_.begin(), minX_.end(), kNoX);
    std::fill(maxX_.begin(), maxX_.end(), -1);
    dirty_ = false;
  }

  int width_ = 0;
  int y0_ = 0;
  int rows_ = 0;
  size_t stride_ = 0;
  std::vector<int32_t> grid_;  // all zero between shapes
  std::vector<int> minX_, maxX_;
  std::vector<int64_t> carry_;  // cover carried over fully covered pixels
  CoveredView covered_;
  bool dirty_ = false;  // a shape was begun and not swept
};

}  // namespace raster

#include "paint/raster/coverage_walk.h"
