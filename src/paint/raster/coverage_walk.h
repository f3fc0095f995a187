#pragma once

// The walk of one edge through the cells of the grid (AGG's line and
// render_hline), in named steps: split an edge too wide for the products,
// leave out what misses the drawn rows, then a vertical edge, or a sloped
// one row by row. Included by coverage_grid.h only.
#include <algorithm>
#include <cstdint>

namespace raster {

template <bool kCovered>
inline void CoverageGrid::Walk(int x1, int y1, int x2, int y2) {
  if (Split<kCovered>(x1, y1, x2, y2)) return;
  if (Misses(y1, y2)) return;
  const int ey1 = y1 >> kShift;
  const int ey2 = y2 >> kShift;
  if (kCovered) {
    const int from = std::max(std::min(ey1, ey2), y0_) - y0_;
    const int to = std::min(std::max(ey1, ey2), y0_ + rows_ - 1) - y0_;
    if (covered_.AllWhole(from, to)) return;
  }
  if (ey1 == ey2) {
    HLine<kCovered>(ey1, x1, y1 & kMask, x2, y2 & kMask);
  } else if (x1 == x2) {
    Vertical<kCovered>(x1, y1, y2);
  } else {
    Sloped<kCovered>(x1, y1, x2, y2);
  }
}

// Walks an edge wider than the products below allow in two halves (exact).
template <bool kCovered>
[[gnu::always_inline]] inline bool CoverageGrid::Split(int x1, int y1, int x2, int y2) {
  // 16384 pixels: the products of the walk fit 64 bits, its steps 32.
  constexpr int64_t kDxLimit = int64_t(16384) << kShift;
  const int64_t dx = int64_t(x2) - x1;
  if (dx < kDxLimit && dx > -kDxLimit) return false;
  const int cx = int((int64_t(x1) + x2) >> 1);
  const int cy = int((int64_t(y1) + y2) >> 1);
  Walk<kCovered>(x1, y1, cx, cy);
  Walk<kCovered>(cx, cy, x2, y2);
  return true;
}

// A vertical edge over more than one row: one cell a row, with the same
// cover and area in every row between its end rows.
template <bool kCovered>
[[gnu::always_inline]] inline void CoverageGrid::Vertical(int x, int y1, int y2) {
  const int ey1 = y1 >> kShift;
  const int ey2 = y2 >> kShift;
  const int ex = x >> kShift;
  const int twoFx = (x - (ex << kShift)) << 1;
  const int first = y2 < y1 ? 0 : kScale;
  int delta = first - (y1 & kMask);
  Add<kCovered>(ex, ey1, delta, twoFx * delta);
  delta = first + first - kScale;
  const int area = twoFx * delta;
  // The rows in between, as far as they are drawn.
  const int from = std::max(std::min(ey1, ey2) + 1, y0_);
  const int to = std::min(std::max(ey1, ey2) - 1, y0_ + rows_ - 1);
  if (from <= to && ex >= 0 && ex <= width_) {
    for (int row = from - y0_; row <= to - y0_; ++row) {
      if (kCovered && Carried(row, ex, ex, delta)) continue;
      Touch(row, ex, ex);
      Add(&grid_[size_t(row) * stride_], ex, delta, area);
    }
  }
  delta = (y2 & kMask) - kScale + first;
  Add<kCovered>(ex, ey2, delta, twoFx * delta);
}

// A sloped edge over more than one row: the part of its first row, the rows
// it crosses from border to border (those before the drawn rows skipped in
// one step, those after them left out), and the part of its last row.
template <bool kCovered>
[[gnu::always_inline]] inline void CoverageGrid::Sloped(int x1, int y1, int x2, int y2) {
  const int64_t dx = int64_t(x2) - x1;
  int64_t dy = int64_t(y2) - y1;
  int ey1 = y1 >> kShift;
  const int ey2 = y2 >> kShift;
  const int fy1 = y1 & kMask;

  // The first row, up to its border.
  int incr = 1;
  int64_t p = (kScale - fy1) * dx;
  int first = kScale;
  if (dy < 0) {
    p = fy1 * dx;
    first = 0;
    incr = -1;
    dy = -dy;
  }
  int delta = int(p / dy);
  int64_t mod = p % dy;
  // Rounded down, without a branch.
  const int64_t below = mod >> 63;
  delta += int(below);
  mod += dy & below;
  int xFrom = x1 + delta;
  HLine<kCovered>(ey1, x1, fy1, xFrom, first);
  ey1 += incr;

  if (ey1 != ey2) {
    // The step from border to border.
    p = kScale * dx;
    int lift = int(p / dy);
    int64_t rem = p % dy;
    const int64_t under = rem >> 63;
    lift += int(under);
    rem += dy & under;
    mod -= dy;
    // Rows before the drawn ones are skipped in one step: after k rows the
    // walk has added k * lift plus the carries of k * rem, exactly.
    const int64_t before = incr > 0 ? int64_t(y0_) - ey1 : int64_t(ey1) - (y0_ + rows_ - 1);
    if (before > 0) {
      const int64_t k = std::min<int64_t>(before, incr > 0 ? int64_t(ey2) - ey1 : int64_t(ey1) - ey2);
      const int64_t m = mod + dy + k * rem;
      xFrom = int(xFrom + k * lift + m / dy);
      mod = m % dy - dy;
      ey1 += int(incr * k);
    }
    // The rows in between as far as they are drawn; the rest lies beyond.
    // dy < 2^31 and dx < 2^22, so the walk fits 32 bits.
    const Step step{lift, int(rem), int(dy)};
    if (incr > 0) {
      const int end = std::min(ey2, y0_ + rows_);
      FullRows<1, kCovered>(ey1, end, xFrom, int(mod), step);
      if (end != ey2) return;
    } else {
      const int end = std::max(ey2, y0_ - 1);
      FullRows<-1, kCovered>(ey1, end, xFrom, int(mod), step);
      if (end != ey2) return;
    }
    ey1 = ey2;
  }

  // The last row, from its border.
  if (ey1 < y0_ || ey1 >= y0_ + rows_) return;
  HLine<kCovered>(ey1, xFrom, kScale - first, x2, y2 & kMask);
}

// The rows [ey, end) (end beyond ey in the direction kIncr, all of them
// drawn) that an edge crosses from border to border: each row is the HLine
// from y 0 to kScale (or back), written out so that what is the same for
// every row is done once.
template <int kIncr, bool kCovered>
[[gnu::always_inline]] inline void CoverageGrid::FullRows(int ey, int end, int& xFrom, int mod,
                                                          Step step) {
  constexpr int kFrom = kIncr > 0 ? 0 : kScale;
  constexpr int kRise = kIncr > 0 ? kScale : -kScale;
  int row = ey - y0_;
  int32_t* r = &grid_[size_t(row) * stride_];
  const ptrdiff_t rowStep = kIncr * ptrdiff_t(stride_);
  for (; kIncr > 0 ? ey < end : ey > end; ey += kIncr, row += kIncr, r += rowStep) {
    // Without a branch: whether the remainder passes zero is a coin toss
    // from row to row.
    mod += step.rem;
    const int carry = int(uint32_t(~mod) >> 31);
    const int delta = step.lift + carry;
    mod -= step.dy & -carry;
    const int x1 = xFrom;
    const int x2 = xFrom + delta;
    xFrom = x2;
    const int ex1 = x1 >> kShift;
    const int ex2 = x2 >> kShift;
    const int lo = std::min(ex1, ex2);
    const int hi = std::max(ex1, ex2);
    if constexpr (kCovered) {
      if (covered_.Within(row, lo, hi)) {
        carry_[row] += kRise;
        continue;
      }
    }
    if (lo < 0 || hi > width_) continue;
    Touch(row, lo, hi);
    if (ex1 == ex2) {
      Add(r, ex1, kRise, ((x1 & kMask) + (x2 & kMask)) * kRise);
    } else {
      Cells(r, x1, kFrom, x2, kFrom + kRise);
    }
  }
}

// The cells of one row (AGG's render_hline), from (x1, y1) to (x2, y2)
// with the y inside the row.
template <bool kCovered>
[[gnu::always_inline]] inline void CoverageGrid::HLine(int ey, int x1, int y1, int x2, int y2) {
  if (y1 == y2) return;
  const int ex1 = x1 >> kShift;
  const int ex2 = x2 >> kShift;
  if (kCovered && Carried(ey - y0_, std::min(ex1, ex2), std::max(ex1, ex2), y2 - y1)) return;
  if (int32_t* r = Row(ey, std::min(ex1, ex2), std::max(ex1, ex2))) Cells(r, x1, y1, x2, y2);
}

// HLine's cells in the row `r`, already marked as touched.
[[gnu::always_inline]] inline void CoverageGrid::Cells(int32_t* r, int x1, int y1, int x2, int y2) {
  int ex1 = x1 >> kShift;
  const int ex2 = x2 >> kShift;
  const int fx1 = x1 & kMask;
  const int fx2 = x2 & kMask;
  if (ex1 == ex2) {
    const int delta = y2 - y1;
    Add(r, ex1, delta, (fx1 + fx2) * delta);
    return;
  }
  // 32-bit division is exact here: |dx| < 2^22 (Split halves wider edges)
  // and |p| <= 2^16.
  int p = (kScale - fx1) * (y2 - y1);
  int first = kScale;
  int incr = 1;
  int dx = x2 - x1;
  if (dx < 0) {
    p = fx1 * (y2 - y1);
    first = 0;
    incr = -1;
    dx = -dx;
  }
  int delta = p / dx;
  int mod = p % dx;
  // Rounded down, without a branch: the sign of p follows the edge.
  const int below = mod >> 31;
  delta += below;
  mod += dx & below;
  Add(r, ex1, delta, (fx1 + first) * delta);
  ex1 += incr;
  y1 += delta;
  if (ex1 != ex2) {
    p = kScale * (y2 - y1 + delta);
    int lift = p / dx;
    int rem = p % dx;
    const int under = rem >> 31;
    lift += under;
    rem += dx & under;
    mod -= dx;
    while (ex1 != ex2) {
      mod += rem;
      const int carry = int(uint32_t(~mod) >> 31);
      delta = lift + carry;
      mod -= dx & -carry;
      Add(r, ex1, delta, kScale * delta);
      y1 += delta;
      ex1 += incr;
    }
  }
  delta = y2 - y1;
  Add(r, ex2, delta, (fx2 + kScale - first) * delta);
}

}  // namespace raster
