#pragma once

#include <agg_basics.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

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

// The scanline the sweep fills: AGG's scanline32_p8 (spans of cells with
// their covers, runs with one cover) with its adds inline, as the renderers
// read it.
class SpanLine {
 public:
  struct Span {
    int32_t x;
    int32_t len;  // below zero: a run of -len pixels of one cover
    const uint8_t* covers;
  };

  // Pixels [minX, maxX] at most; forgets the spans.
  void reset(int minX, int maxX) {
    const size_t pixels = size_t(maxX - minX) + 3;
    if (covers_.size() < pixels) {
      covers_.resize(pixels);
      spans_.resize(pixels + 1);
    }
    reset_spans();
  }
  void reset_spans() {
    lastX_ = 0x7FFFFFF0;
    cover_ = covers_.data();
    span_ = spans_.data();
  }

  void add_cell(int x, unsigned cover) {
    *cover_ = uint8_t(cover);
    if (x == lastX_ + 1 && span_ != spans_.data() && span_[-1].len > 0) {
      ++span_[-1].len;
    } else {
      *span_++ = Span{x, 1, cover_};
    }
    lastX_ = x;
    ++cover_;
  }

  void add_cells(int x, unsigned len, const uint8_t* covers) {
    std::memcpy(cover_, covers, len);
    if (x == lastX_ + 1 && span_ != spans_.data() && span_[-1].len > 0) {
      span_[-1].len += int32_t(len);
    } else {
      *span_++ = Span{x, int32_t(len), cover_};
    }
    cover_ += len;
    lastX_ = x + int(len) - 1;
  }

  void add_span(int x, unsigned len, unsigned cover) {
    if (x == lastX_ + 1 && span_ != spans_.data() && span_[-1].len < 0 && cover == *span_[-1].covers) {
      span_[-1].len -= int32_t(len);
    } else {
      *cover_ = uint8_t(cover);
      *span_++ = Span{x, -int32_t(len), cover_++};
    }
    lastX_ = x + int(len) - 1;
  }

  void finalize(int y) { y_ = y; }
  int y() const { return y_; }
  unsigned num_spans() const { return unsigned(span_ - spans_.data()); }
  const Span* begin() const { return spans_.data(); }

 private:
  std::vector<uint8_t> covers_;
  std::vector<Span> spans_;
  uint8_t* cover_ = nullptr;
  Span* span_ = nullptr;
  int lastX_ = 0x7FFFFFF0;
  int y_ = 0;
};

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

// One entry of SweepRow: adds pixel x's span (with the run of untouched
// pixels after it) to the scanline, clears the entry; returns the pixel after.
template <class Scanline>
[[gnu::always_inline]] inline int SweepCell(Scanline& sl, int32_t* r, int x, int end, int64_t& sum,
                                            bool evenOdd) {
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
  return next;
}

#if defined(__SSE2__)
// Whether four entries and the sum before them keep every running sum of
// the four within an int32: each entry within 2^28, the sum within 2^29.
inline bool FitsInt32(__m128i v, int64_t sum) {
  const __m128i high = _mm_srli_epi32(_mm_add_epi32(v, _mm_set1_epi32(1 << 28)), 29);
  return uint64_t(sum + (int64_t(1) << 29)) < (uint64_t(1) << 30) &&
         _mm_movemask_epi8(_mm_cmpeq_epi32(high, _mm_setzero_si128())) == 0xFFFF;
}

// Alpha of four running sums at once, as four bytes (lowest: first pixel).
inline uint32_t Alpha4(__m128i sums, bool evenOdd) {
  __m128i cover = _mm_srai_epi32(sums, kSumToCover);
  const __m128i sign = _mm_srai_epi32(cover, 31);
  cover = _mm_sub_epi32(_mm_xor_si128(cover, sign), sign);
  if (evenOdd) {
    cover = _mm_and_si128(cover, _mm_set1_epi32(int(kEvenOddPeriod - 1)));
    const __m128i over = _mm_cmpgt_epi32(cover, _mm_set1_epi32(int(kFullCover)));
    const __m128i folded = _mm_sub_epi32(_mm_set1_epi32(int(kEvenOddPeriod)), cover);
    cover = _mm_or_si128(_mm_and_si128(over, folded), _mm_andnot_si128(over, cover));
  }
  // Both packs saturate: a cover above 255 comes out 255.
  const __m128i words = _mm_packs_epi32(cover, cover);
  return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

// The first entry from `x` on that a cell touched, or end + 1.
inline int FirstTouched(const int32_t* r, int x, int end) {
  const __m128i zero = _mm_setzero_si128();
  auto untouched = [&](int i) {
    return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i)), zero);
  };
  for (; x + kRunStride - 1 <= end; x += kRunStride) {
    const __m128i low = _mm_packs_epi32(untouched(x), untouched(x + 4));
    const __m128i high = _mm_packs_epi32(untouched(x + 8), untouched(x + 12));
    const unsigned zeros = unsigned(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
    if (zeros != 0xFFFF) return x + std::countr_one(zeros);
  }
  for (; x + kRunProbe - 1 <= end; x += kRunProbe) {
    const unsigned zeros = unsigned(_mm_movemask_ps(_mm_castsi128_ps(untouched(x))));
    if (zeros != 0xF) return x + std::countr_one(zeros);
  }
  while (x <= end && r[x] == 0) ++x;
  return x;
}
#endif

// Adds the spans of entries [x, end] of row `r` to the scanline, going on
// from the running sum `sum`, and clears them; returns the sum after them.
// Four entries at a time: a block that holds a touched cell is summed in
// registers, a block of none starts a run of untouched pixels.
template <class Scanline>
[[gnu::always_inline]] inline int64_t SweepRow(Scanline& sl, int32_t* r, int x, int end, int64_t sum,
                                               bool evenOdd) {
#if defined(__SSE2__)
  while (x + 3 <= end) {
    __m128i* at = reinterpret_cast<__m128i*>(r + x);
    const __m128i v = _mm_loadu_si128(at);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(v, _mm_setzero_si128())) == 0xFFFF) {
      const int next = FirstTouched(r, x + kRunProbe, end);
      if (const unsigned alpha = Alpha(sum, evenOdd)) sl.add_span(x, unsigned(next - x), alpha);
      x = next;
      continue;
    }
    if (!FitsInt32(v, sum)) {
      x = SweepCell(sl, r, x, end, sum, evenOdd);
      continue;
    }
    __m128i sums = _mm_add_epi32(v, _mm_slli_si128(v, 4));
    sums = _mm_add_epi32(sums, _mm_slli_si128(sums, 8));
    sums = _mm_add_epi32(sums, _mm_set1_epi32(int32_t(sum)));
    _mm_storeu_si128(at, _mm_setzero_si128());
    sum = _mm_cvtsi128_si32(_mm_shuffle_epi32(sums, 0xFF));
    const uint32_t alphas = Alpha4(sums, evenOdd);
    uint8_t covers[4];
    std::memcpy(covers, &alphas, 4);
    if (((alphas - 0x01010101u) & ~alphas & 0x80808080u) == 0) {
      sl.add_cells(x, 4, covers);
    } else {
      // Pixels of no coverage stay out of the scanline: the covered ones
      // go in as runs of cells.
      unsigned lit = unsigned(covers[0] != 0) | unsigned(covers[1] != 0) << 1 | unsigned(covers[2] != 0) << 2 |
                     unsigned(covers[3] != 0) << 3;
      while (lit) {
        const int from = std::countr_zero(lit);
        const int len = std::countr_one(lit >> from);
        sl.add_cells(x + from, unsigned(len), covers + from);
        lit &= ~(((1u << len) - 1) << from);
      }
    }
    x += 4;
  }
#endif
  while (x <= end) x = SweepCell(sl, r, x, end, sum, evenOdd);
  return sum;
}

// Sweeps the shape in `grid` into scanlines for `ren`; leaves the grid
// empty. A row's covered pixels are one full span, their entries only summed.
template <class Renderer>
void Sweep(CoverageGrid& grid, SpanLine& sl, Renderer& ren, bool evenOdd) {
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
