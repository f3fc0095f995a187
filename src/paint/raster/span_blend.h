#pragma once

#include <agg_basics.h>
#include <agg_color_rgba.h>

#include <cstdint>

#include "paint/raster/radial_gradient.h"

// Blending of one colour into premultiplied pixels, run by run, in the
// exact integer arithmetic of AGG's premultiplied blender
// (blender_rgba_pre: p + c * cover - p * (a * cover), each product rounded
// as rgba8::multiply does, the sum cut to 8 bits), which every channel takes
// alike; a full cover of an opaque colour comes out as the colour itself.
namespace raster {

// `len` pixels at `p` blended with the colour `rgba` (its bytes in the
// pixels' order) under one cover.
void BlendRun(uint8_t* p, int len, const agg::rgba8& rgba, unsigned cover);

// The same with a cover for each pixel.
void BlendCells(uint8_t* p, int len, const agg::rgba8& rgba, const uint8_t* covers);

// The renderer of a solid fill or stroke: the scanlines' spans blended as
// AGG's renderer_scanline_aa_solid over the same base blends them, to the
// same bytes, without its per-pixel steps.
class SolidRenderer {
 public:
  explicit SolidRenderer(RendererBase& base) : base_(base) {}

  void color(const agg::rgba8& c) { color_ = c; }
  void prepare() {}

  template <class Scanline>
  void render(const Scanline& sl) {
    const int y = sl.y();
    if (color_.a == 0 || y < base_.ymin() || y > base_.ymax()) return;
    uint8_t* row = base_.ren().row_ptr(y);
    const int xmin = base_.xmin(), xmax = base_.xmax();
    unsigned n = sl.num_spans();
    for (auto span = sl.begin();; ++span) {
      int x = span->x;
      const bool run = span->len < 0;
      int len = run ? -span->len : span->len;
      const uint8_t* covers = span->covers;
      if (x < xmin) {
        len -= xmin - x;
        if (!run) covers += xmin - x;
        x = xmin;
      }
      if (x + len - 1 > xmax) len = xmax - x + 1;
      if (len > 0) {
        if (run) {
          BlendRun(row + size_t(x) * 4, len, color_, *covers);
        } else {
          BlendCells(row + size_t(x) * 4, len, color_, covers);
        }
      }
      if (--n == 0) break;
    }
  }

 private:
  RendererBase& base_;
  agg::rgba8 color_;
};

}  // namespace raster
