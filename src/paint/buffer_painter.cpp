#include "paint/buffer_painter.h"

#include <agg_basics.h>
#include <agg_math_stroke.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_sl_clip.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_p.h>
#include <agg_span_allocator.h>
#include <agg_vcgen_stroke.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <numbers>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr double kMiterLimit = 4.0;
// 1024 entries: a 256-entry table visibly biases the gradient towards its
// first colour.
constexpr int kGradientSize = 1024;
constexpr int kGradientLast = kGradientSize - 1;
// Farther coordinates are clamped; the curves stay below 1e10 pixels.
constexpr double kMaxCoord = 1e12;
// Largest distance in pixels between an arc and its chords.
constexpr double kArcTolerance = 0.125;
// At this many chords an arc whose rim could cross any buffer is still within
// the tolerance; only arcs of radius above ~1e8 pixels get coarser.
constexpr double kMaxArcSteps = 65536;
// Cells of one band of the coverage grid (4 bytes each): taller buffers are
// drawn in bands of rows, which bounds the memory of a fill or stroke.
constexpr size_t kMaxGridCells = size_t(1) << 22;
// Points, outline vertices or edges between two looks at the cancel flag:
// a few milliseconds of work at most.
constexpr size_t kCancelStep = 4096;

using PixFmt = agg::pixfmt_rgba32_pre;
using RendererBase = agg::renderer_base<PixFmt>;
using SolidRenderer = agg::renderer_scanline_aa_solid<RendererBase>;
using SpanAllocator = agg::span_allocator<agg::rgba8>;

// Null is transparent; every other colour is opaque, so plain and
// premultiplied are the same. Blending treats the channels alike, so a
// buffer in BGRA order is painted with red and blue exchanged on the way in.
agg::rgba8 ToRgba(Color c, PixelOrder order) {
  if (c.IsNull()) return agg::rgba8(0, 0, 0, 0);
  if (order == PixelOrder::Bgra) return agg::rgba8(c.Blue(), c.Green(), c.Red(), 255);
  return agg::rgba8(c.Red(), c.Green(), c.Blue(), 255);
}

struct Box {
  double x1, y1, x2, y2;
};

// A clipped edge in 24.8 fixed point.
struct FixedEdge {
  int x1, y1, x2, y2;
};

// Which sides of the box the point lies beyond (left 1, right 2, above 4,
// below 8); 0 inside or on the border.
unsigned OutCode(double x, double y, const Box& b) {
  return unsigned(x < b.x1) | unsigned(x > b.x2) << 1 | unsigned(y < b.y1) << 2 |
         unsigned(y > b.y2) << 3;
}

// Scan conversion by Anti-Grain Geometry's cell algorithm (24.8 fixed point,
// exact area coverage: the cells and the coverage of its
// rasterizer_scanline_aa), but every cell's cover and area are added straight
// into a dense grid of the band being drawn instead of being stored and
// sorted. Memory is bounded by the band, there is no cell-block limit to
// overflow, and dense curves (millions of cells) need no sort.
//
// A grid entry holds what its cell adds to the running sum of AGG's sweep:
// cover * 512 - area in the cell itself and + area in the next one, so a
// prefix sum along a row gives each pixel's signed coverage.
//
// Before clipping, a vertex whose two neighbours lie beyond the same side of
// the box as itself is dropped: the triangle this removes lies outside the
// box, so the winding of every pixel is unchanged, and long runs outside
// (a curve far larger than the buffer) cost no cells along the border.
// Clipping (AGG's rasterizer_sl_clip_dbl) is done in double before the
// conversion to fixed point, so no coordinate overflows.
class CoverageRasterizer {
 public:
  // Starts a shape clipped to columns [0, width) and rows [clipY0, clipY1),
  // of which only rows [y0, y1) are drawn. The clip box alone decides the
  // fixed-point edges, so a drawn row comes out the same whatever part of
  // the clip box is drawn.
  void Begin(int width, int clipY0, int clipY1, int y0, int y1) {
    if (dirty_) ClearGrid();
    dirty_ = true;
    Start(width, clipY0, clipY1, y0, y1);
    stride_ = size_t(width) + 2;
    const size_t cells = stride_ * size_t(rows_);
    if (grid_.size() < cells) grid_.resize(cells, 0);
    if (minX_.size() < size_t(rows_)) {
      minX_.resize(size_t(rows_), kNoX);
      maxX_.resize(size_t(rows_), -1);
      carry_.resize(size_t(rows_), 0);
    }
  }

  // Declares, for each drawn row, pixels [lo, hi] that come out fully
  // covered whatever crosses them (lo > hi: none; lo 0 and hi width + 1, the
  // border's cells included: the whole row), and `whole`, the count of whole
  // rows before each drawn row (one entry more than the rows). A row of an
  // edge whose cells lie within those pixels adds only its cover, carried to
  // the pixels right of them: their running sums are the same, even when the
  // row's last cell passes area on to the first pixel after them. An edge
  // within whole rows adds nothing. Null: no such rows. Lasts until the next
  // Begin; non-zero rule only.
  void SetCovered(const int* lo, const int* hi, const int* whole) {
    covLo_ = lo;
    covHi_ = hi;
    whole_ = whole;
  }

  // Starts a shape like Begin, but its clipped edges that reach rows
  // [y0, y1) are appended to `out` instead of being drawn, until
  // EndRecording.
  void BeginRecording(int width, int clipY0, int clipY1, int y0, int y1, std::vector<FixedEdge>& out) {
    Start(width, clipY0, clipY1, y0, y1);
    covLo_ = covHi_ = whole_ = nullptr;  // every edge is recorded
    recording_ = &out;
  }

  void EndRecording() {
    ClosePolygon();
    recording_ = nullptr;
  }

  // Adds recorded edges (of a shape with the same clip box) to the shape.
  void Replay(const FixedEdge* begin, const FixedEdge* end) {
    for (const FixedEdge* e = begin; e != end; ++e) Walk(e->x1, e->y1, e->x2, e->y2);
  }

  // Every vertex of the shape begun lies inside the clip box, so the
  // clipper and the dropping of vertices would pass every edge as it is:
  // the vertices go straight to fixed point, as the clipper converts them.
  void SetInside(bool inside) { inside_ = inside; }

  void MoveTo(double x, double y) {
    ClosePolygon();
    if (inside_) {
      startX_ = curX_ = Fixed(x);
      startY_ = curY_ = Fixed(y);
      open_ = true;
      return;
    }
    start_ = Vertex{x, y, OutCode(x, y, box_)};
    last_ = start_;
    held_ = false;
    open_ = true;
    clip_.move_to(x, y);
    clipBehind_ = false;
  }

  void LineTo(double x, double y) {
    if (!open_) {
      MoveTo(x, y);
      return;
    }
    if (inside_) {
      const int fx = Fixed(x);
      const int fy = Fixed(y);
      line(curX_, curY_, fx, fy);
      curX_ = fx;
      curY_ = fy;
      return;
    }
    const Vertex v{x, y, OutCode(x, y, box_)};
    if (held_ && !(last_.code & hold_.code & v.code)) Emit(hold_);
    hold_ = v;
    held_ = true;
  }

  void ClosePolygon() {
    if (!open_) return;
    if (inside_) {
      line(curX_, curY_, startX_, startY_);
      open_ = false;
      return;
    }
    if (held_ && !(last_.code & hold_.code & start_.code)) Emit(hold_);
    Emit(start_);
    open_ = false;
    held_ = false;
  }

  // Sweeps the shape into scanlines for `ren`; leaves the grid empty.
  template <class Renderer>
  void Render(Renderer& ren, bool evenOdd) {
    ClosePolygon();
    bool prepared = false;
    for (int row = 0; row < rows_; ++row) {
      const int x = minX_[row];
      const int maxX = maxX_[row];
      const bool touched = x <= maxX;
      const bool covered = covLo_ && covLo_[row] <= covHi_[row];
      if (!touched && !covered) continue;
      if (!prepared) {
        ren.prepare();
        sl_.reset(0, width_);
        prepared = true;
      }
      int32_t* r = &grid_[size_t(row) * stride_];
      // Entries right of the last pixel (the right border's cells) are only
      // reset.
      const int end = std::min(maxX + 1, width_ - 1);
      sl_.reset_spans();
      if (!covered) {
        Sweep(r, x, end, 0, evenOdd);
      } else {
        const int lo = covLo_[row];
        const int hi = std::min(covHi_[row], width_ - 1);
        int64_t sum = 0;
        if (touched && x < lo) sum = Sweep(r, x, std::min(end, lo - 1), 0, evenOdd);
        for (int i = lo; i <= hi; ++i) {
          sum += r[i];
          r[i] = 0;
        }
        sum += carry_[row] * 512;
        carry_[row] = 0;
        sl_.add_span(lo, unsigned(hi - lo + 1), agg::cover_full);
        if (touched && hi < end) Sweep(r, hi + 1, end, sum, evenOdd);
      }
      if (touched) std::fill(r + std::max(end + 1, x), r + maxX + 2, 0);
      minX_[row] = kNoX;
      maxX_[row] = -1;
      if (sl_.num_spans()) {
        sl_.finalize(y0_ + row);
        ren.render(sl_);
      }
    }
    dirty_ = false;
  }

  // Called by the clipper with each clipped edge.
  void line(int x1, int y1, int x2, int y2) {
    if (recording_) {
      const int top = y0_ << kShift;
      const int bottom = (y0_ + rows_) << kShift;
      if ((y1 <= top && y2 <= top) || (y1 >= bottom && y2 >= bottom)) return;
      recording_->push_back(FixedEdge{x1, y1, x2, y2});
      return;
    }
    Walk(x1, y1, x2, y2);
  }

  // The cells of one edge in 24.8 fixed point (AGG's line) in the drawn rows.
  void Walk(int x1, int y1, int x2, int y2) {
    if (covLo_) {
      Walk<true>(x1, y1, x2, y2);
    } else {
      Walk<false>(x1, y1, x2, y2);
    }
  }

 private:
  static constexpr int kShift = agg::poly_subpixel_shift;
  static constexpr int kScale = agg::poly_subpixel_scale;
  static constexpr int kMask = agg::poly_subpixel_mask;
  static constexpr int kNoX = std::numeric_limits<int>::max();

  // Walk, with or without covered rows.
  template <bool kCovered>
  void Walk(int x1, int y1, int x2, int y2) {
    // Keeps the products below in range; the halves are exact.
    constexpr int64_t kDxLimit = int64_t(16384) << kShift;
    const int64_t dx = int64_t(x2) - x1;
    if (dx >= kDxLimit || dx <= -kDxLimit) {
      const int cx = int((int64_t(x1) + x2) >> 1);
      const int cy = int((int64_t(y1) + y2) >> 1);
      Walk<kCovered>(x1, y1, cx, cy);
      Walk<kCovered>(cx, cy, x2, y2);
      return;
    }
    // An edge wholly above or below the drawn rows adds nothing to them.
    const int top = y0_ << kShift;
    const int bottom = (y0_ + rows_) << kShift;
    if ((y1 <= top && y2 <= top) || (y1 >= bottom && y2 >= bottom)) return;
    int64_t dy = int64_t(y2) - y1;
    int ey1 = y1 >> kShift;
    const int ey2 = y2 >> kShift;
    if (kCovered) {
      const int from = std::max(std::min(ey1, ey2), y0_) - y0_;
      const int to = std::min(std::max(ey1, ey2), y0_ + rows_ - 1) - y0_;
      if (whole_[to + 1] - whole_[from] == to - from + 1) return;
    }
    const int fy1 = y1 & kMask;
    const int fy2 = y2 & kMask;

    if (ey1 == ey2) {
      HLine<kCovered>(ey1, x1, fy1, x2, fy2);
      return;
    }

    int incr = 1;
    if (dx == 0) {
      // Vertical: one cell a row, with the same cover and area in between.
      const int ex = x1 >> kShift;
      const int twoFx = (x1 - (ex << kShift)) << 1;
      int first = kScale;
      if (dy < 0) {
        first = 0;
        incr = -1;
      }
      int delta = first - fy1;
      Add<kCovered>(ex, ey1, delta, twoFx * delta);
      delta = first + first - kScale;
      const int area = twoFx * delta;
      // The rows in between, as far as they are drawn.
      const int from = std::max(std::min(ey1, ey2) + 1, y0_);
      const int to = std::min(std::max(ey1, ey2) - 1, y0_ + rows_ - 1);
      if (from <= to && ex >= 0 && ex <= width_) {
        for (int row = from - y0_; row <= to - y0_; ++row) {
          if (kCovered && Carried(row, ex, ex, delta)) continue;
          if (ex < minX_[row]) minX_[row] = ex;
          if (ex > maxX_[row]) maxX_[row] = ex;
          Add(&grid_[size_t(row) * stride_], ex, delta, area);
        }
      }
      delta = fy2 - kScale + first;
      Add<kCovered>(ex, ey2, delta, twoFx * delta);
      return;
    }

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
    if (mod < 0) {
      --delta;
      mod += dy;
    }
    int xFrom = x1 + delta;
    HLine<kCovered>(ey1, x1, fy1, xFrom, first);
    ey1 += incr;
    if (ey1 != ey2) {
      p = kScale * dx;
      int lift = int(p / dy);
      int64_t rem = p % dy;
      if (rem < 0) {
        --lift;
        rem += dy;
      }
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
      if (incr > 0) {
        const int end = std::min(ey2, y0_ + rows_);
        FullRows<1, kCovered>(ey1, end, xFrom, int(mod), lift, int(rem), int(dy));
        if (end != ey2) return;
      } else {
        const int end = std::max(ey2, y0_ - 1);
        FullRows<-1, kCovered>(ey1, end, xFrom, int(mod), lift, int(rem), int(dy));
        if (end != ey2) return;
      }
      ey1 = ey2;
    }
    if (ey1 < y0_ || ey1 >= y0_ + rows_) return;
    HLine<kCovered>(ey1, xFrom, kScale - first, x2, fy2);
  }

  struct Vertex {
    double x = 0, y = 0;
    unsigned code = 0;
  };

  static int Fixed(double v) { return agg::iround(v * kScale); }

  // What Begin and BeginRecording share: the rows, the boxes, no path.
  void Start(int width, int clipY0, int clipY1, int y0, int y1) {
    width_ = width;
    y0_ = y0;
    rows_ = y1 - y0;
    // Vertices are dropped against the drawn rows: what that removes lies
    // beyond them.
    box_ = Box{0, double(y0), double(width), double(y1)};
    clip_.clip_box(0, double(clipY0), double(width), double(clipY1));
    open_ = false;
    inside_ = false;
    covLo_ = covHi_ = whole_ = nullptr;
  }

  static bool Zero4(const int32_t* p) { return (p[0] | p[1] | p[2] | p[3]) == 0; }

  static bool Zero16(const int32_t* p) {
#if defined(__SSE2__)
    auto load = [p](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)); };
    const __m128i any = _mm_or_si128(_mm_or_si128(load(0), load(4)), _mm_or_si128(load(8), load(12)));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) == 0xFFFF;
#else
    int32_t any = 0;
    for (int i = 0; i < 16; ++i) any |= p[i];
    return any == 0;
#endif
  }

  // Adds the spans of entries [x, end] of row `r` to the scanline, going on
  // from the running sum `sum`, and clears them; returns the sum after them.
  [[gnu::always_inline]] int64_t Sweep(int32_t* r, int x, int end, int64_t sum, bool evenOdd) {
    while (x <= end) {
      sum += r[x];
      r[x] = 0;
      int next = x + 1;
      // Runs of untouched pixels (inside or outside the shape) are long:
      // once one has begun it is skipped 16 entries at a time.
      if (next + 3 <= end && Zero4(r + next)) {
        next += 4;
        while (next + 15 <= end && Zero16(r + next)) next += 16;
        while (next + 3 <= end && Zero4(r + next)) next += 4;
      }
      while (next <= end && r[next] == 0) ++next;
      if (const unsigned alpha = Alpha(sum, evenOdd)) {
        if (next - x == 1) {
          sl_.add_cell(x, alpha);
        } else {
          sl_.add_span(x, unsigned(next - x), alpha);
        }
      }
      x = next;
    }
    return sum;
  }

  // AGG's coverage of a pixel from the running sum (no gamma).
  static unsigned Alpha(int64_t sum, bool evenOdd) {
    int64_t cover = sum >> (kShift * 2 + 1 - 8);
    if (cover < 0) cover = -cover;
    if (evenOdd) {
      cover &= 511;
      if (cover > 256) cover = 512 - cover;
    }
    return cover > 255 ? 255u : unsigned(cover);
  }

  // An edge with both ends inside the drawn rows is one that the clipper
  // passes on unchanged, its ends rounded as Fixed rounds them: it goes
  // straight to the cells, and the clipper is told where the path is only
  // when an edge needs it again.
  void Emit(const Vertex& v) {
    if ((last_.code | v.code) == 0) {
      line(Fixed(last_.x), Fixed(last_.y), Fixed(v.x), Fixed(v.y));
      clipBehind_ = true;
    } else {
      if (clipBehind_) clip_.move_to(last_.x, last_.y);
      clipBehind_ = false;
      clip_.line_to(*this, v.x, v.y);
    }
    last_ = v;
  }

  // The row of cell row `ey` with columns [x1, x2] marked as touched, or
  // null when the clipper let something outside the band through.
  int32_t* Row(int ey, int x1, int x2) {
    const int row = ey - y0_;
    if (row < 0 || row >= rows_ || x1 < 0 || x2 > width_) return nullptr;
    if (x1 < minX_[row]) minX_[row] = x1;
    if (x2 > maxX_[row]) maxX_[row] = x2;
    return &grid_[size_t(row) * stride_];
  }

  // Wrapping sums: only an absurd pile of edges in one pixel could wrap.
  static void Add(int32_t* r, int x, int cover, int area) {
    r[x] = int32_t(uint32_t(r[x]) + uint32_t(cover) * 512u - uint32_t(area));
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
    if (row < 0 || row >= rows_ || lo < covLo_[row] || hi > covHi_[row]) return false;
    carry_[row] += cover;
    return true;
  }

  // The rows [ey, end) (end beyond ey in the direction kIncr, all of them
  // drawn) that an edge crosses from border to border, continuing the walk
  // of `line`: each row is the HLine from y 0 to kScale (or back), written
  // out so that what is the same for every row is done once.
  template <int kIncr, bool kCovered>
  void FullRows(int ey, int end, int& xFrom, int mod, int lift, int rem, int dy) {
    constexpr int kFrom = kIncr > 0 ? 0 : kScale;
    constexpr int kRise = kIncr > 0 ? kScale : -kScale;
    int row = ey - y0_;
    int32_t* r = &grid_[size_t(row) * stride_];
    const ptrdiff_t step = kIncr * ptrdiff_t(stride_);
    for (; kIncr > 0 ? ey < end : ey > end; ey += kIncr, row += kIncr, r += step) {
      int delta = lift;
      mod += rem;
      if (mod >= 0) {
        mod -= dy;
        ++delta;
      }
      const int x1 = xFrom;
      const int x2 = xFrom + delta;
      xFrom = x2;
      const int ex1 = x1 >> kShift;
      const int ex2 = x2 >> kShift;
      const int lo = std::min(ex1, ex2);
      const int hi = std::max(ex1, ex2);
      if constexpr (kCovered) {
        if (lo >= covLo_[row] && hi <= covHi_[row]) {
          carry_[row] += kRise;
          continue;
        }
      }
      if (lo < 0 || hi > width_) continue;
      if (lo < minX_[row]) minX_[row] = lo;
      if (hi > maxX_[row]) maxX_[row] = hi;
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
  [[gnu::always_inline]] void HLine(int ey, int x1, int y1, int x2, int y2) {
    if (y1 == y2) return;
    const int ex1 = x1 >> kShift;
    const int ex2 = x2 >> kShift;
    if (kCovered && Carried(ey - y0_, std::min(ex1, ex2), std::max(ex1, ex2), y2 - y1)) return;
    if (int32_t* r = Row(ey, std::min(ex1, ex2), std::max(ex1, ex2))) Cells(r, x1, y1, x2, y2);
  }

  // HLine's cells in the row `r`, already marked as touched.
  [[gnu::always_inline]] void Cells(int32_t* r, int x1, int y1, int x2, int y2) {
    int ex1 = x1 >> kShift;
    const int ex2 = x2 >> kShift;
    const int fx1 = x1 & kMask;
    const int fx2 = x2 & kMask;
    if (ex1 == ex2) {
      const int delta = y2 - y1;
      Add(r, ex1, delta, (fx1 + fx2) * delta);
      return;
    }
    // 32-bit division is exact here: |dx| < 2^22 (line splits wider edges)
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
    if (mod < 0) {
      --delta;
      mod += dx;
    }
    Add(r, ex1, delta, (fx1 + first) * delta);
    ex1 += incr;
    y1 += delta;
    if (ex1 != ex2) {
      p = kScale * (y2 - y1 + delta);
      int lift = p / dx;
      int rem = p % dx;
      if (rem < 0) {
        --lift;
        rem += dx;
      }
      mod -= dx;
      while (ex1 != ex2) {
        delta = lift;
        mod += rem;
        if (mod >= 0) {
          mod -= dx;
          ++delta;
        }
        Add(r, ex1, delta, kScale * delta);
        y1 += delta;
        ex1 += incr;
      }
    }
    delta = y2 - y1;
    Add(r, ex2, delta, (fx2 + kScale - first) * delta);
  }

  void ClearGrid() {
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
  const int* covLo_ = nullptr;
  const int* covHi_ = nullptr;
  const int* whole_ = nullptr;
  bool dirty_ = false;  // a shape was begun and not rendered
  std::vector<FixedEdge>* recording_ = nullptr;

  Box box_{};
  agg::rasterizer_sl_clip_dbl clip_;
  Vertex start_, last_, hold_;
  bool held_ = false;
  bool clipBehind_ = false;  // the clipper's point is not last_ yet
  bool open_ = false;
  bool inside_ = false;
  int startX_ = 0, startY_ = 0, curX_ = 0, curY_ = 0;  // fixed point, when inside_

  agg::scanline32_p8 sl_;
};

// The gradient table indices of `n` pixels of a row, from `dx0` (the first
// pixel centre's offset from the centre) on, in loops the compiler
// vectorises (distances clamped: past the radius pad is constant, and past
// 1e9 radii a reflected period is far below a pixel). Single precision from
// the squared distance on is ample for a 1024-entry table. Processors with
// AVX2 take twice the pixels per step; the arithmetic, and so every index,
// is the same (no fused multiply-add: -ffp-contract=off).
// (The choice is made while the program loads, before a sanitizer's
// run-time is ready, so sanitized builds keep one copy.)
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx2", "default")))
#endif
void GradientIndices(int32_t* index, int n, double dx0, double dy2, float inverse, bool pad) {
  if (pad) {
    for (int i = 0; i < n; ++i) {
      const double dx = dx0 + double(i);
      const float d = std::sqrt(float(dx * dx + dy2)) * inverse;
      const float t = d < 1.0f ? d : 1.0f;
      index[i] = int(t * kGradientLast + 0.5f);
    }
  } else {
    for (int i = 0; i < n; ++i) {
      const double dx = dx0 + double(i);
      const float d = std::sqrt(float(dx * dx + dy2)) * inverse;
      const float t = d < 1e9f ? d : 1e9f;
      // Period 2: up from the centre colour to the edge colour, then back.
      const float u = t - 2.0f * float(int(t * 0.5f));
      index[i] = int((1.0f - std::abs(1.0f - u)) * kGradientLast + 0.5f);
    }
  }
}

// Radial gradient spans with centre = focus, computed in double at pixel
// centres (no fixed-point distance to overflow for any radius).
class RadialSpan {
 public:
  RadialSpan(double cx, double cy, double radius, GradientStyle style, const agg::rgba8* lut)
      : cx_(std::clamp(cx, -kMaxCoord, kMaxCoord)),
        cy_(std::clamp(cy, -kMaxCoord, kMaxCoord)),
        inverse_(1.0 / radius),
        style_(style),
        lut_(lut),
        // A radius of (practically) 0 paints the edge colour everywhere.
        valid_(radius > 1e-9 && std::isfinite(radius) && std::isfinite(cx) && std::isfinite(cy)) {}

  void prepare() {}

  void generate(agg::rgba8* span, int x, int y, unsigned len) {
    if (!valid_) {
      std::fill_n(span, len, lut_[kGradientLast]);
      return;
    }
    const double dy = y + 0.5 - cy_;
    const double dy2 = dy * dy;
    const double dx0 = x + 0.5 - cx_;
    // The table indices of a chunk first, then the table look-ups.
    const float inverse = float(inverse_);
    constexpr unsigned kChunk = 256;
    int32_t index[kChunk];
    for (unsigned done = 0; done < len; done += kChunk) {
      const int n = int(std::min(kChunk, len - done));
      GradientIndices(index, n, dx0 + double(done), dy2, inverse, style_ == GradientStyle::Pad);
      agg::rgba8* out = span + done;
      for (int i = 0; i < n; ++i) out[i] = lut_[index[i]];
    }
  }

 private:
  double cx_, cy_, inverse_;
  GradientStyle style_;
  const agg::rgba8* lut_;
  bool valid_;
};

// The renderer of a radial gradient fill. A span covered fully by an opaque
// gradient is generated straight into the row: AGG's blend would copy each
// colour there unchanged. Every other span is generated and blended by AGG.
class RadialRenderer {
 public:
  RadialRenderer(RendererBase& base, SpanAllocator& spans, RadialSpan& gradient, bool opaque)
      : base_(base), spans_(spans), gradient_(gradient), opaque_(opaque) {}

  void prepare() {}

  template <class Scanline>
  void render(const Scanline& sl) {
    const int y = sl.y();
    if (y < base_.ymin() || y > base_.ymax()) return;
    unsigned n = sl.num_spans();
    for (auto span = sl.begin();; ++span) {
      const int x = span->x;
      const int len = span->len < 0 ? -span->len : span->len;
      if (opaque_ && span->len < 0 && *span->covers == agg::cover_full && x >= base_.xmin() &&
          x + len - 1 <= base_.xmax()) {
        agg::rgba8* row = reinterpret_cast<agg::rgba8*>(base_.ren().pix_ptr(x, y));
        gradient_.generate(row, x, y, unsigned(len));
      } else {
        agg::rgba8* colors = spans_.allocate(unsigned(len));
        gradient_.generate(colors, x, y, unsigned(len));
        base_.blend_color_hspan(x, y, len, colors, span->len < 0 ? nullptr : span->covers,
                                *span->covers);
      }
      if (--n == 0) break;
    }
  }

 private:
  RendererBase& base_;
  SpanAllocator& spans_;
  RadialSpan& gradient_;
  bool opaque_;
};

struct SubPath {
  size_t begin;  // the subpath ends where the next one begins
  bool closed;
};

// Points this close are one to the stroker: far below a pixel and far above
// rounding noise (a full Arc ends 1e-14 off its start), where AGG's joins
// would meet a segment without a usable direction.
bool SamePoint(const agg::point_d& a, const agg::point_d& b) {
  constexpr double kSame = 1e-6;
  return std::abs(a.x - b.x) <= kSame && std::abs(a.y - b.y) <= kSame;
}

// The pixels of rows [top, top + lo.size()) that a stroke comes out fully
// covering, whatever its edges: see FindCovered.
struct CoveredRows {
  int top = 0;
  std::vector<int> lo, hi;  // CoverageRasterizer::SetCovered's, per row
  std::vector<int> whole;   // whole rows before each row, one entry more

  bool AllWhole(int from, int to) const {
    return whole[size_t(to - top)] - whole[size_t(from - top)] == to - from;
  }
};

// Squared distances along one line of `n` entries `stride` apart, in place:
// each entry becomes the least of f(j) + (i - j)^2 over the line (the lower
// envelope of parabolas, Felzenszwalb and Huttenlocher).
void DistanceLine(float* f, int n, ptrdiff_t stride, std::vector<float>& line,
                  std::vector<int>& v, std::vector<float>& z) {
  constexpr float kFar = 1e20f;
  line.resize(size_t(n));
  v.resize(size_t(n));
  z.resize(size_t(n) + 1);
  for (int i = 0; i < n; ++i) line[size_t(i)] = f[i * stride];
  int k = -1;
  for (int q = 0; q < n; ++q) {
    if (line[size_t(q)] >= kFar) continue;
    float cross = -kFar;
    while (k >= 0) {
      const int p = v[size_t(k)];
      cross = ((line[size_t(q)] + float(q) * float(q)) - (line[size_t(p)] + float(p) * float(p))) /
              (2.0f * float(q - p));
      if (cross > z[size_t(k)]) break;
      --k;
    }
    ++k;
    v[size_t(k)] = q;
    z[size_t(k)] = k == 0 ? -kFar : cross;
    z[size_t(k) + 1] = kFar;
  }
  if (k < 0) return;  // nothing on this line: all stay far
  int j = 0;
  for (int q = 0; q < n; ++q) {
    while (z[size_t(j) + 1] < float(q)) ++j;
    const float d = float(q - v[size_t(j)]);
    f[q * stride] = d * d + line[size_t(v[size_t(j)])];
  }
}

// The working memory of painting, megabytes for a dense curve (the grid at
// most 16 MB). The window makes a painter for every paint, so a painter's
// workspace is kept for the next one on the same thread instead of being
// allocated (and its pages faulted in) again.
struct Workspace {
  std::vector<agg::point_d> points;  // pixels
  std::vector<SubPath> subpaths;
  CoverageRasterizer ras;
  agg::vcgen_stroke stroker;
  SpanAllocator spans;
  CoveredRows covered;
  std::vector<float> blocks;  // FindCovered's distances
  std::vector<agg::point_d> ring;
  std::vector<float> line, envelopeZ;
  std::vector<int> envelopeV;
};

thread_local std::unique_ptr<Workspace> spareWorkspace;

std::unique_ptr<Workspace> TakeWorkspace() {
  if (spareWorkspace) return std::move(spareWorkspace);
  return std::make_unique<Workspace>();
}

void GiveBackWorkspace(std::unique_ptr<Workspace> work) {
  work->points.clear();
  work->subpaths.clear();
  work->stroker.remove_all();
  spareWorkspace = std::move(work);
}

}  // namespace

struct SharedShapes::Impl {
  struct Entry {
    std::once_flag once;
    std::vector<FixedEdge> edges;
  };

  // The edges of the painters' `key`th shape, computed by `compute` in the
  // first painter that asks.
  template <class Compute>
  const std::vector<FixedEdge>& Edges(size_t key, Compute&& compute) {
    Entry* entry;
    {
      std::lock_guard lock(mutex);
      while (entries.size() <= key) entries.emplace_back();
      entry = &entries[key];
    }
    std::call_once(entry->once, [&] {
      {
        std::lock_guard lock(mutex);
        if (!spare.empty()) {
          entry->edges = std::move(spare.back());
          spare.pop_back();
        }
      }
      compute(entry->edges);
    });
    return entry->edges;
  }

  std::mutex mutex;
  std::deque<Entry> entries;  // a deque does not move its entries
  // Emptied edge lists of an earlier drawing: a dense curve's are tens of
  // megabytes, which are not allocated and faulted in again every frame.
  std::vector<std::vector<FixedEdge>> spare;
};

SharedShapes::SharedShapes() : impl_(std::make_unique<Impl>()) {}
SharedShapes::~SharedShapes() = default;

void SharedShapes::Clear() {
  Impl& m = *impl_;
  std::lock_guard lock(m.mutex);
  for (Impl::Entry& entry : m.entries) {
    if (entry.edges.capacity() == 0) continue;
    entry.edges.clear();
    m.spare.push_back(std::move(entry.edges));
  }
  m.entries.clear();
}

struct BufferPainter::Impl {
  ImageBuffer& target;
  double scale;
  agg::rendering_buffer rbuf;
  PixFmt pixf;
  RendererBase base;

  std::unique_ptr<Workspace> work;
  std::vector<agg::point_d>& points;
  std::vector<SubPath>& subpaths;
  CoverageRasterizer& ras;
  agg::vcgen_stroke& stroker;
  SpanAllocator& spans;

  int rowTop = 0;  // the rows drawn: [rowTop, rowBottom)
  int rowBottom;
  SharedShapes::Impl* shared = nullptr;
  size_t shapeSerial = 0;  // the shapes drawn so far, the key into `shared`
  std::function<bool()> cancel;
  const CoveredRows* covered = nullptr;  // of the stroke being drawn
  bool cut = false;  // painting stopped on `cancel`
  bool painted = false;  // the next Move starts a new path
  bool evenOdd = false;
  bool boundsValid = false;
  Box bounds{};
  agg::point_d lastStroked{};  // the last vertex given to the stroker
  std::array<agg::rgba8, kGradientSize> lut;

  Impl(ImageBuffer& t, double s)
      : target(t),
        scale(std::isfinite(s) && s > 0 ? s : 1.0),
        rbuf(t.Data(), unsigned(t.Width()), unsigned(t.Height()), t.Stride()),
        pixf(rbuf),
        base(pixf),
        work(TakeWorkspace()),
        points(work->points),
        subpaths(work->subpaths),
        ras(work->ras),
        stroker(work->stroker),
        spans(work->spans) {
    rowBottom = std::max(t.Height(), 0);
    stroker.line_join(agg::miter_join_revert);
    stroker.miter_limit(kMiterLimit);
    stroker.line_cap(agg::butt_cap);
    // Through the pivot when the inner corner would fold back (a pen wider
    // than the curve's bends), so the stroke covers everything it passes.
    stroker.inner_join(agg::inner_jag);
  }

  ~Impl() { GiveBackWorkspace(std::move(work)); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  bool ToPixels(double x, double y, agg::point_d& p) const {
    p.x = x * scale;
    p.y = y * scale;
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    p.x = std::clamp(p.x, -kMaxCoord, kMaxCoord);
    p.y = std::clamp(p.y, -kMaxCoord, kMaxCoord);
    return true;
  }

  void StartPath() {
    if (painted) {
      points.clear();
      subpaths.clear();
      painted = false;
    }
    boundsValid = false;
  }

  void MoveTo(const agg::point_d& p) {
    StartPath();
    if (!subpaths.empty() && subpaths.back().begin + 1 == points.size()) {
      points.back() = p;  // a Move right after a Move replaces it
      subpaths.back().closed = false;
    } else {
      subpaths.push_back({points.size(), false});
      points.push_back(p);
    }
  }

  void LineTo(const agg::point_d& p) {
    boundsValid = false;
    if (subpaths.empty()) {
      MoveTo(p);
      return;
    }
    if (subpaths.back().closed) {
      // After a Close the next line starts from the closed path's start.
      const agg::point_d from = points[subpaths.back().begin];
      subpaths.push_back({points.size(), false});
      points.push_back(from);
    }
    points.push_back(p);
  }

  const Box& Bounds() {
    if (!boundsValid) {
      bounds = Box{kMaxCoord, kMaxCoord, -kMaxCoord, -kMaxCoord};
      for (const agg::point_d& p : points) {
        bounds.x1 = std::min(bounds.x1, p.x);
        bounds.y1 = std::min(bounds.y1, p.y);
        bounds.x2 = std::max(bounds.x2, p.x);
        bounds.y2 = std::max(bounds.y2, p.y);
      }
      boundsValid = true;
    }
    return bounds;
  }

  // Runs `shape` (which feeds `ras`) once for each band of rows that the path,
  // grown by `margin` pixels, may touch, and renders each band.
  template <class Shape, class Renderer>
  void Draw(Shape&& shape, Renderer& ren, bool evenOddRule, double margin) {
    const int w = target.Width();
    const int h = target.Height();
    if (w <= 0 || h <= 0 || points.empty()) return;
    const Box& b = Bounds();
    if (b.x2 + margin < 0 || b.x1 - margin > w || b.y2 + margin < 0 || b.y1 - margin > h) return;
    const int top = int(std::clamp(std::floor(b.y1 - margin), 0.0, double(h)));
    const int bottom = int(std::clamp(std::ceil(b.y2 + margin) + 1, 0.0, double(h)));
    const int bandRows = int(std::clamp(kMaxGridCells / (size_t(w) + 2), size_t(1), size_t(h)));
    for (int y0 = top; y0 < bottom; y0 += bandRows) {
      const int y1 = std::min(bottom, y0 + bandRows);
      const int from = std::max(y0, rowTop);
      const int to = std::min(y1, rowBottom);
      const size_t key = shapeSerial++;
      if (from >= to) continue;
      if (Cancelled()) return;
      if (covered && covered->AllWhole(from, to)) {
        // Nothing of the shape can change these rows.
        ras.Begin(w, y0, y1, from, to);
        SetCovered(from);
        ras.Render(ren, evenOddRule);
        continue;
      }
      const bool inside = b.x1 - margin >= 0 && b.x2 + margin <= w && b.y1 - margin >= y0 &&
                          b.y2 + margin <= y1;
      // A stroke whose joins may reach farther than this painter's rows
      // costs each painter nearly the whole stroke: its edges over all rows
      // are worked out once for all the painters, and this painter's rows
      // come out the same as from its own edges. Other shapes cost each
      // painter little beyond its rows, and are left to run in parallel.
      if (shared && margin > double(rowBottom - rowTop)) {
        const std::vector<FixedEdge>& edges = shared->Edges(key, [&](std::vector<FixedEdge>& out) {
          out.clear();  // what an earlier attempt that failed left
          ras.BeginRecording(w, y0, y1, y0, y1, out);
          ras.SetInside(inside);
          shape(Box{0, double(y0), double(w), double(y1)});
          ras.EndRecording();
        });
        ras.Begin(w, y0, y1, from, to);
        SetCovered(from);
        for (size_t i = 0; i < edges.size(); i += kCancelStep) {
          if (Cancelled()) break;
          ras.Replay(edges.data() + i, edges.data() + std::min(edges.size(), i + kCancelStep));
        }
      } else {
        ras.Begin(w, y0, y1, from, to);
        SetCovered(from);
        ras.SetInside(inside);
        shape(Box{0, double(from), double(w), double(to)});
      }
      // A shape cut short is not drawn; the next one clears what it left.
      if (Cancelled()) return;
      ras.Render(ren, evenOddRule);
    }
  }

  // Hands the rasterizer, begun at row `from`, the covered rows if any.
  void SetCovered(int from) {
    if (!covered) return;
    const size_t i = size_t(from - covered->top);
    ras.SetCovered(covered->lo.data() + i, covered->hi.data() + i, covered->whole.data() + i);
  }

  // A subpath as it is stroked: its points v[0, n) and `segments` segments
  // from v[0], a closed subpath's segment back to its start included (0:
  // nothing to stroke); a ring ends on its own start and is joined there
  // instead of capped.
  struct StrokedLine {
    const agg::point_d* v = nullptr;
    size_t n = 0;
    size_t segments = 0;
    bool ring = false;

    const agg::point_d& At(size_t k) const { return k < n ? v[k] : v[0]; }
  };

  StrokedLine Stroked(size_t i) const {
    StrokedLine line;
    const size_t begin = subpaths[i].begin;
    const size_t end = i + 1 < subpaths.size() ? subpaths[i + 1].begin : points.size();
    line.n = end - begin;
    if (line.n < 2) return line;
    line.v = &points[begin];
    const bool closing = subpaths[i].closed && !SamePoint(line.v[line.n - 1], line.v[0]);
    line.segments = line.n - 1 + (closing ? 1 : 0);
    line.ring = line.segments >= 3 && SamePoint(line.At(line.segments), line.v[0]);
    return line;
  }

  // How far from the stroked vertices a stroke of half width `half` is sure
  // to have a non-zero winding; 0 when that is not known.
  //
  // Each segment of a ring adds the rectangle it sweeps, and each outer join
  // its miter, or past the limit its bevel, between two of them, all with the
  // same winding. An inner join either goes through the pivot, adding
  // nothing, or takes away a corner that lies inside both rectangles beside
  // it: AGG takes the inner miter or bevel only where the two segments'
  // offsets lie closer together than either segment is long. So the winding
  // is non-zero on every rectangle and outer join, and so within the half
  // width of every point of the line, except next to a join that turned by t
  // and bevels: there only within half * cos(t / 2). Beyond a butt cap
  // nothing is covered, so pieces with ends are left out.
  double CoverReach(double half) {
    constexpr double kShort = 1e-4;  // shorter segments turn by rounding noise
    double least = 1.0;  // cos(t / 2) of the sharpest join that may bevel
    std::vector<agg::point_d>& ring = work->ring;
    for (size_t i = 0; i < subpaths.size(); ++i) {
      const StrokedLine line = Stroked(i);
      if (line.segments == 0) continue;
      if (!line.ring) return 0;
      // The vertices StrokeShape gives the stroker.
      ring.clear();
      ring.push_back(line.At(0));
      for (size_t k = 1; k < line.segments; ++k) {
        if (!SamePoint(line.At(k), ring.back())) ring.push_back(line.At(k));
      }
      const size_t m = ring.size();
      if (m < 3) return 0;
      for (size_t k = 0; k < m; ++k) {
        const agg::point_d& a = ring[(k + m - 1) % m];
        const agg::point_d& b = ring[k];
        const agg::point_d& c = ring[(k + 1) % m];
        const double x1 = b.x - a.x, y1 = b.y - a.y, x2 = c.x - b.x, y2 = c.y - b.y;
        const double l1 = std::sqrt(x1 * x1 + y1 * y1);
        const double l2 = std::sqrt(x2 * x2 + y2 * y2);
        if (l1 < kShort || l2 < kShort) return 0;
        // AGG bevels past a turn of 151 degrees (miter limit 4); any turn past
        // 120 is taken to bevel.
        const double cosTurn = (x1 * x2 + y1 * y2) / (l1 * l2);
        if (cosTurn < -0.5) least = std::min(least, std::sqrt(std::max(0.0, (1.0 + cosTurn) / 2)));
      }
    }
    return half * least;
  }

  // Works out `work->covered` for this painter's rows, when a stroke of
  // width `w` is costly enough: each join's pivot edges cross about w rows.
  // A pixel is sure to come out fully covered when all of it lies within
  // CoverReach of a vertex, less a margin for AGG's rounding to 1/256 pixel.
  // Distances are taken between square blocks of pixels, by a distance
  // transform of the blocks that hold a vertex.
  bool FindCovered(double w) {
    constexpr double kMargin = 0.25;
    const int width = target.Width();
    const int top = rowTop;
    const int bottom = rowBottom;
    const double half = w / 2;
    if (width <= 0 || top >= bottom || !(half >= 4) || !(half <= 1e5)) return false;
    const double area = (double(width) + w) * (double(bottom - top) + w);
    if (double(points.size()) * w < area / 4) return false;
    const double reach = CoverReach(half);
    const int grow = int(std::ceil(reach));
    int block = 4;
    int cols, rows;
    for (;;) {
      cols = (width + 2 * grow) / block + 2;
      rows = (bottom - top + 2 * grow) / block + 2;
      if (size_t(cols) * size_t(rows) <= (size_t(1) << 20)) break;
      block *= 2;
    }
    // Between a pixel and a vertex: the pixel to its block's centre, the
    // blocks' centres, and the vertex's block centre to the vertex.
    const double sure = (reach - kMargin - block * std::numbers::sqrt2) / block;
    if (sure < 2) return false;
    // Vertices farther out than the reach cover nothing of these rows.
    const double x0 = -double(grow) - block;
    const double y0 = double(top - grow) - block;
    std::vector<float>& d = work->blocks;
    d.assign(size_t(cols) * size_t(rows), 1e20f);
    for (const agg::point_d& p : points) {
      const double bx = std::floor((p.x - x0) / block);
      const double by = std::floor((p.y - y0) / block);
      if (bx >= 0 && bx < cols && by >= 0 && by < rows) d[size_t(by) * size_t(cols) + size_t(bx)] = 0;
    }
    for (int x = 0; x < cols; ++x) {
      DistanceLine(&d[size_t(x)], rows, cols, work->line, work->envelopeV, work->envelopeZ);
    }
    for (int y = 0; y < rows; ++y) {
      DistanceLine(&d[size_t(y) * size_t(cols)], cols, 1, work->line, work->envelopeV, work->envelopeZ);
    }
    const float limit = float(sure * sure * (1 - 1e-6));
    CoveredRows& c = work->covered;
    c.top = top;
    bool any = false;
    c.lo.assign(size_t(bottom - top), std::numeric_limits<int>::max());
    c.hi.assign(size_t(bottom - top), -1);
    c.whole.assign(size_t(bottom - top) + 1, 0);
    const int firstCol = int(std::floor((0 - x0) / block));
    const int lastCol = int(std::floor((width - 1 - x0) / block));
    for (int y = top; y < bottom;) {
      const int by = int(std::floor((y - y0) / block));
      const int next = std::min(bottom, int(y0) + (by + 1) * block);
      // The longest run of covered blocks over the columns.
      const float* line = &d[size_t(by) * size_t(cols)];
      int best = -1, bestEnd = -1;
      for (int bx = firstCol; bx <= lastCol;) {
        if (!(line[bx] <= limit)) {
          ++bx;
          continue;
        }
        int e = bx;
        while (e + 1 <= lastCol && line[e + 1] <= limit) ++e;
        if (e - bx > bestEnd - best) {
          best = bx;
          bestEnd = e;
        }
        bx = e + 1;
      }
      if (best >= 0) {
        const int lo = std::max(0, int(x0) + best * block);
        int hi = std::min(width - 1, int(x0) + (bestEnd + 1) * block - 1);
        if (lo == 0 && hi == width - 1) hi = width + 1;
        for (int r = y; r < next; ++r) {
          c.lo[size_t(r - top)] = lo;
          c.hi[size_t(r - top)] = hi;
        }
        any = true;
      }
      y = next;
    }
    for (int r = top; r < bottom; ++r) {
      const size_t i = size_t(r - top);
      c.whole[i + 1] = c.whole[i] + (c.lo[i] == 0 && c.hi[i] == width + 1 ? 1 : 0);
    }
    return any;
  }

  // Whether painting is to stop; once it has, it stays stopped.
  bool Cancelled() {
    if (!cut && cancel && cancel()) cut = true;
    return cut;
  }

  void FillShape() {
    for (size_t i = 0; i < subpaths.size(); ++i) {
      const size_t begin = subpaths[i].begin;
      const size_t end = i + 1 < subpaths.size() ? subpaths[i + 1].begin : points.size();
      if (end - begin < 2) continue;
      ras.MoveTo(points[begin].x, points[begin].y);
      for (size_t k = begin + 1; k < end; ++k) {
        if (k % kCancelStep == 0 && Cancelled()) return;
        ras.LineTo(points[k].x, points[k].y);
      }
    }
  }

  void FeedStroker() {
    stroker.rewind(0);
    double x, y;
    unsigned cmd;
    size_t count = 0;
    while (!agg::is_stop(cmd = stroker.vertex(&x, &y))) {
      if (++count % kCancelStep == 0 && Cancelled()) return;
      if (agg::is_move_to(cmd)) {
        ras.MoveTo(x, y);
      } else if (agg::is_vertex(cmd)) {
        ras.LineTo(x, y);
      } else if (agg::is_end_poly(cmd)) {
        ras.ClosePolygon();
      }
    }
  }

  void StrokerMoveTo(const agg::point_d& p) {
    stroker.remove_all();
    stroker.add_vertex(p.x, p.y, agg::path_cmd_move_to);
    lastStroked = p;
  }

  void StrokerLineTo(const agg::point_d& p) {
    if (SamePoint(p, lastStroked)) return;
    stroker.add_vertex(p.x, p.y, agg::path_cmd_line_to);
    lastStroked = p;
  }

  // Strokes every subpath, leaving out the segments that lie beyond one side
  // of `band` grown by `margin`, as do both their neighbours: nothing of
  // their line, caps or joins can reach the band, so the pieces between them
  // are stroked on their own. (A join's inner miter can reach back along a
  // segment as far as the shorter one is long, so a kept segment's joins must
  // see the same neighbours as in the whole line.)
  void StrokeShape(const Box& band, double margin) {
    const Box grown{band.x1 - margin, band.y1 - margin, band.x2 + margin, band.y2 + margin};
    for (size_t i = 0; i < subpaths.size(); ++i) {
      const StrokedLine line = Stroked(i);
      const size_t segments = line.segments;
      if (segments == 0) continue;
      const bool ring = line.ring;
      auto outside = [&](size_t s) {
        const agg::point_d& a = line.At(s);
        const agg::point_d& b = line.At(s + 1);
        return (OutCode(a.x, a.y, grown) & OutCode(b.x, b.y, grown)) != 0;
      };
      auto leftOut = [&](size_t s) {
        if (!outside(s)) return false;
        const bool before = !(ring || s > 0) || outside((s + segments - 1) % segments);
        return before && (!(ring || s + 1 < segments) || outside((s + 1) % segments));
      };

      size_t firstOut = segments;
      for (size_t s = 0; s < segments; ++s) {
        if (leftOut(s)) {
          firstOut = s;
          break;
        }
      }
      if (firstOut == segments) {
        StrokerMoveTo(line.At(0));
        for (size_t k = 1; k < (ring ? segments : segments + 1); ++k) StrokerLineTo(line.At(k));
        if (ring) {
          stroker.add_vertex(0, 0, unsigned(agg::path_cmd_end_poly) | unsigned(agg::path_flags_close));
        }
        FeedStroker();
        if (cut) return;
        continue;
      }
      // A ring is walked from its first left-out segment, so the piece
      // across its start keeps the join there.
      bool open = false;
      const size_t first = ring ? firstOut + 1 : 0;
      for (size_t j = 0; j < segments; ++j) {
        const size_t s = ring ? (first + j) % segments : j;
        if (leftOut(s)) {
          if (open) FeedStroker();
          if (cut) return;
          open = false;
          continue;
        }
        if (!open) {
          StrokerMoveTo(line.At(s));
          open = true;
        }
        StrokerLineTo(line.At(s + 1));
      }
      if (open) FeedStroker();
    }
  }

  void BuildGradient(Color center, Color edge) {
    const agg::rgba8 a = ToRgba(center, target.Order());
    const agg::rgba8 b = ToRgba(edge, target.Order());
    auto mix = [](int from, int to, int i) {
      return agg::int8u((from * (kGradientLast - i) + to * i + kGradientLast / 2) / kGradientLast);
    };
    for (int i = 0; i < kGradientSize; ++i) {
      lut[i] = agg::rgba8(mix(a.r, b.r, i), mix(a.g, b.g, i), mix(a.b, b.b, i), mix(a.a, b.a, i));
    }
  }
};

BufferPainter::BufferPainter(ImageBuffer& target, double scale)
    : impl_(std::make_unique<Impl>(target, scale)) {}

BufferPainter::~BufferPainter() = default;

void BufferPainter::SetRows(int top, int bottom) {
  Impl& m = *impl_;
  m.rowTop = std::clamp(top, 0, std::max(m.target.Height(), 0));
  m.rowBottom = std::clamp(bottom, m.rowTop, std::max(m.target.Height(), 0));
}

void BufferPainter::SetCancel(std::function<bool()> cancel) { impl_->cancel = std::move(cancel); }

bool BufferPainter::Cut() const { return impl_->cut; }

void BufferPainter::ShareShapes(SharedShapes* shared) {
  impl_->shared = shared ? shared->impl_.get() : nullptr;
  impl_->shapeSerial = 0;
}

void BufferPainter::Clear(Color c) {
  Impl& m = *impl_;
  if (m.target.IsEmpty() || m.rowTop >= m.rowBottom || m.Cancelled()) return;
  // The first row pixel by pixel (stores the compiler widens), the others
  // copied from it: AGG's clear stores one pixel at a time.
  const agg::rgba8 color = ToRgba(c, m.target.Order());
  const agg::int8u bytes[4] = {color.r, color.g, color.b, color.a};  // the buffer's byte order
  const size_t rowBytes = size_t(m.target.Width()) * 4;
  uint8_t* first = m.target.Row(m.rowTop);
  for (size_t i = 0; i < rowBytes; i += 4) std::memcpy(first + i, bytes, 4);
  for (int y = m.rowTop + 1; y < m.rowBottom; ++y) std::memcpy(m.target.Row(y), first, rowBytes);
}

void BufferPainter::Move(double x, double y) {
  agg::point_d p;
  if (impl_->ToPixels(x, y, p)) impl_->MoveTo(p);
}

void BufferPainter::Line(double x, double y) {
  agg::point_d p;
  if (impl_->ToPixels(x, y, p)) impl_->LineTo(p);
}

void BufferPainter::Polyline(std::span<const Pointf> points, double dx, double dy) {
  if (points.empty()) return;
  Impl& m = *impl_;
  Move(points[0].x + dx, points[0].y + dy);
  agg::point_d p;
  for (size_t i = 1; i < points.size(); ++i) {
    if (m.ToPixels(points[i].x + dx, points[i].y + dy, p)) m.LineTo(p);
  }
}

void BufferPainter::Arc(double cx, double cy, double rx, double ry, double start, double sweep) {
  Impl& m = *impl_;
  for (const double v : {cx, cy, rx, ry, start, sweep}) {
    if (!std::isfinite(v)) return;
  }
  // Chords within the tolerance of the larger radius, in pixels.
  const double ra = std::max(std::abs(rx), std::abs(ry)) * m.scale;
  const double step = ra > 0 ? 2.0 * std::acos(ra / (ra + kArcTolerance)) : std::numbers::pi;
  const double steps =
      step > 0 ? std::clamp(std::ceil(std::abs(sweep) / step), 1.0, kMaxArcSteps) : kMaxArcSteps;
  const int n = int(steps);
  for (int i = 0; i <= n; ++i) {
    const double a = start + sweep * double(i) / double(n);
    agg::point_d p;
    if (!m.ToPixels(cx + std::cos(a) * std::abs(rx), cy + std::sin(a) * std::abs(ry), p)) continue;
    if (i == 0 && (m.subpaths.empty() || m.painted)) {
      m.MoveTo(p);
    } else if (i > 0 || m.points.back().x != p.x || m.points.back().y != p.y) {
      m.LineTo(p);
    }
  }
}

void BufferPainter::Close() {
  if (!impl_->subpaths.empty()) impl_->subpaths.back().closed = true;
}

void BufferPainter::EvenOdd(bool on) { impl_->evenOdd = on; }

void BufferPainter::Fill(Color c) {
  Impl& m = *impl_;
  if (!c.IsNull()) {
    SolidRenderer ren(m.base);
    ren.color(ToRgba(c, m.target.Order()));
    m.Draw([&](const Box&) { m.FillShape(); }, ren, m.evenOdd, 1.0);
  }
  m.painted = true;
}

void BufferPainter::FillRadial(double cx, double cy, double radius, Color center, Color edge,
                               GradientStyle style) {
  Impl& m = *impl_;
  if (!center.IsNull() || !edge.IsNull()) {
    m.BuildGradient(center, edge);
    RadialSpan gradient(cx * m.scale, cy * m.scale, radius * m.scale, style, m.lut.data());
    RadialRenderer ren(m.base, m.spans, gradient, !center.IsNull() && !edge.IsNull());
    m.Draw([&](const Box&) { m.FillShape(); }, ren, m.evenOdd, 1.0);
  }
  m.painted = true;
}

void BufferPainter::Stroke(double width, Color c) {
  Impl& m = *impl_;
  const double w = width * m.scale;
  if (!c.IsNull() && w > 0 && std::isfinite(w)) {
    m.stroker.width(w);
    SolidRenderer ren(m.base);
    ren.color(ToRgba(c, m.target.Order()));
    const double margin = w * kMiterLimit + 1.0;
    m.covered = m.FindCovered(w) ? &m.work->covered : nullptr;
    m.Draw([&](const Box& band) { m.StrokeShape(band, margin); }, ren, false, margin);
    m.covered = nullptr;
  }
  m.painted = true;
}
