#pragma once

#include <agg_basics.h>
#include <agg_scanline_p.h>

#include <algorithm>
#include <cstdint>

#include "paint/raster/coverage_grid.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The sweep of the grid into scanlines: each row's running sum gives each
// pixel's coverage; runs of pixels that no cell touches share the sum.
namespace raster {

// Entries tested at once when a run of untouched pixels is skipped: a short
// step to see whether a run has begun, then the width of four SSE2 words.
inline constexpr int kRunProbe = 4;
inline constexpr int kRunStride = 16;

// The running sum is area in 1/256 pixel squared, doubled (AGG's
// poly_subpixel_shift * 2 + 1 bits); a pixel's 8-bit coverage is its top.
inline constexpr int kSumToCover = kShift * 2 + 1 - 8;
// The even-odd rule folds the coverage over a period of two full covers.
inline constexpr int64_t kEvenOddPeriod = 512;
inline constexpr int64_t kFullCover = 256;

inline bool ZeroRun4(const int32_t* p) { return (p[0] | p[1] | p[2] | p[3]) == 0; }

inline bool ZeroRun16(const int32_t* p) {
#if defined(__SSE2__)
  auto load = [p](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)); };
  const __m128i any = _mm_or_si128(_mm_or_si128(load(0), load(4)), _mm_or_si128(load(8), load(12)));
  return _mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) == 0xFFFF;
#else
  int32_t any = 0;
  for (int i = 0; i < kRunStride; ++i) any |= p[i];
  return any == 0;
#endif
}

// AGG's coverage of a pixel from the running sum (no gamma).
inline unsigned Alpha(int64_t sum, bool evenOdd) {
  int64_t cover = sum >> kSumToCover;
  if (cover < 0) cover = -cover;
  if (evenOdd) {
    cover &= kEvenOddPeriod - 1;
    if (cover > kFullCover) cover = kEvenOddPeriod - cover;
  }
  return cover > 255 ? 255u : unsigned(cover);
}

// Adds the spans of entries [x, end] of row `r` to the scanline, going on
// from the running sum `sum`, and clears them; returns the sum after them.
template <class Scanline>
[[gnu::always_inline]] inline int64_t SweepRow(Scanline& sl, int32_t* r, int x, int end, int64_t sum,
                                               bool evenOdd) {
  while (x <= end) {
    sum += r[x];
    r[x] = 0;
    int next = x + 1;
    // Runs of untouched pixels (inside or outside the shape) are long:
    // once one has begun it is skipped kRunStride entries at a time.
    if (next + kRunProbe - 1 <= end && ZeroRun4(r + next)) {
      next += kRunProbe;
      while (next + kRunStride - 1 <= end && ZeroRun16(r + next)) next += kRunStride;
      while (next + kRunProbe - 1 <= end && ZeroRun4(r + next)) next += kRunProbe;
    }
    while (next <= end && r[next] == 0) ++next;
    if (const unsigned alpha = Alpha(sum, evenOdd)) {
      if (next - x == 1) {
        sl.add_cell(x, alpha);
      } else {
        sl.add_span(x, unsigned(next - x), alpha);
      }
    }
    x = next;
  }
  return sum;
}

// Sweeps the shape in `grid` into scanlines for `ren`; leaves the grid
// empty. A row's covered pixels are one full span, their entries only summed.
template <class Renderer>
void Sweep(CoverageGrid& grid, agg::scanline32_p8& sl, Renderer& ren, bool evenOdd) {
  const int width = grid.Width();
  const CoveredView& covered = grid.Covered();
  bool prepared = false;
  for (int row = 0; row < grid.RowCount(); ++row) {
    const int x = grid.MinX(row);
    const int maxX = grid.MaxX(row);
    const bool touched = x <= maxX;
    const bool full = covered && covered.Any(row);
    if (!touched && !full) continue;
    if (!prepared) {
      ren.prepare();
      sl.reset(0, width);
      prepared = true;
    }
    int32_t* r = grid.Cells(row);
    // Entries right of the last pixel (the right border's cells) are only
    // reset.
    const int end = std::min(maxX + 1, width - 1);
    sl.reset_spans();
    if (!full) {
      SweepRow(sl, r, x, end, 0, evenOdd);
    } else {
      const int lo = covered.lo[row];
      const int hi = std::min(covered.hi[row], width - 1);
      int64_t sum = 0;
      if (touched && x < lo) sum = SweepRow(sl, r, x, std::min(end, lo - 1), 0, evenOdd);
      for (int i = lo; i <= hi; ++i) {
        sum += r[i];
        r[i] = 0;
      }
      sum += grid.TakeCarry(row) * kCoverWeight;
      sl.add_span(lo, unsigned(hi - lo + 1), agg::cover_full);
      if (touched && hi < end) SweepRow(sl, r, hi + 1, end, sum, evenOdd);
    }
    if (touched) std::fill(r + std::max(end + 1, x), r + maxX + 2, 0);
    grid.Untouch(row);
    if (sl.num_spans()) {
      sl.finalize(grid.Top() + row);
      ren.render(sl);
    }
  }
  grid.Swept();
}

}  // namespace raster
