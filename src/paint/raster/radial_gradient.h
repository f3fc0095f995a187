#pragma once

#include <agg_color_rgba.h>
#include <agg_pixfmt_rgba.h>
#include <agg_renderer_base.h>
#include <agg_span_allocator.h>

#include <array>
#include <cstdint>

#include "base/color.h"
#include "paint/image_buffer.h"
#include "paint/painter.h"

// The radial gradient: its colour table, its spans, and the renderer that
// writes fully covered opaque spans straight into the row.
namespace raster {

using PixFmt = agg::pixfmt_rgba32_pre;
using RendererBase = agg::renderer_base<PixFmt>;
using SpanAllocator = agg::span_allocator<agg::rgba8>;

// 1024 entries: a 256-entry table visibly biases the gradient towards its
// first colour.
inline constexpr int kGradientSize = 1024;
inline constexpr int kGradientLast = kGradientSize - 1;

// Null is transparent; every other colour is opaque, so plain and
// premultiplied are the same. Blending treats the channels alike, so a
// buffer in BGRA order is painted with red and blue exchanged on the way in.
inline agg::rgba8 ToRgba(Color c, PixelOrder order) {
  if (c.IsNull()) return agg::rgba8(0, 0, 0, 0);
  if (order == PixelOrder::Bgra) return agg::rgba8(c.Blue(), c.Green(), c.Red(), 255);
  return agg::rgba8(c.Red(), c.Green(), c.Blue(), 255);
}

// The colours from the centre's to the edge's, evenly mixed.
class GradientTable {
 public:
  void Build(Color center, Color edge, PixelOrder order);
  const agg::rgba8* Data() const { return lut_.data(); }

 private:
  std::array<agg::rgba8, kGradientSize> lut_;
};

// The gradient table indices of `n` pixels of a row, from `dx0` (the first
// pixel centre's offset from the centre) on.
void GradientIndices(int32_t* index, int n, double dx0, double dy2, float inverse, bool pad);

// The same for a centre on whole or half pixels, from twice the first
// pixel's offset and four times the row's squared offset (|twice| at most
// kMaxTwice): the same indices, in whole numbers.
inline constexpr int32_t kMaxTwice = 32767;
void GradientIndicesWhole(int32_t* index, int n, int32_t twiceDx0, int32_t dy4, float inverse, bool pad);

// Radial gradient spans with centre = focus, computed in double at pixel
// centres (no fixed-point distance to overflow for any radius).
class RadialSpan {
 public:
  RadialSpan(double cx, double cy, double radius, GradientStyle style, const agg::rgba8* lut);

  void prepare() {}
  void generate(agg::rgba8* span, int x, int y, unsigned len);

 private:
  double cx_, cy_, inverse_;
  // Whether the centre lies on whole or half pixels, and twice its place.
  bool whole_ = false;
  int64_t twiceCx_ = 0, twiceCy_ = 0;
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

}  // namespace raster
