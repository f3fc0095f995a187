/*
 * Collects a path as flat pixel-space points plus subpath records, and rasterizes it only when a
 * paint call arrives. Move, Line, Polyline and Arc pass through ToPixels into MoveTo and LineTo.
 * Fill and FillRadial replay the stored path through AddFill, while Stroke sends it through the
 * piece stroker into Outline. Painting keeps the path, so a fill and a stroke can share it; the
 * next MoveTo drops it.
 */
#pragma once

#include <agg_basics.h>
#include <agg_math_stroke.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_rasterizer_sl_clip.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>
#include <agg_span_allocator.h>
#include <agg_vcgen_stroke.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "paint/image_buffer.h"
#include "paint/painter.h"
#include "paint/raster/fixed_point.h"
#include "paint/raster/radial_gradient.h"
#include "paint/raster/stroke_pieces.h"

// BufferPainter's painting done by plain Anti-Grain Geometry: the same path,
// the same stroker settings and span generators, but AGG's own
// rasterizer_scanline_aa (cells stored and sorted, clipped in double) with
// scanline_u8 and render_scanlines_aa, over the whole buffer. The reference
// the tests compare our rasterizer with, and the plain-AGG row of the
// benchmarks.
class AggReferencePainter final : public Painter {
 public:
  // AGG stops recording cells past its cell-block limit (1024 blocks of 4096
  // cells) and then draws garbage: room for 256 million cells instead.
  static constexpr unsigned kCellBlocks = 65536;

  AggReferencePainter(ImageBuffer& target, double scale)
      : target_(target),
        scale_(std::isfinite(scale) && scale > 0 ? scale : 1.0),
        rbuf_(target.Data(), unsigned(target.Width()), unsigned(target.Height()), target.Stride()),
        pixf_(rbuf_),
        base_(pixf_),
        ras_(kCellBlocks) {
    ras_.clip_box(0, 0, target.Width(), target.Height());
    stroker_.line_join(agg::miter_join_revert);
    stroker_.miter_limit(4.0);
    stroker_.line_cap(agg::butt_cap);
    stroker_.inner_join(agg::inner_jag);
  }

  // As BufferPainter clears: the first row, then copies of it, so that the
  // benchmarks compare the rasterizers alone.
  void Clear(Color c) override {
    if (target_.IsEmpty()) return;
    const agg::rgba8 color = raster::ToRgba(c, target_.Order());
    // ToRgba has already arranged the channels for the target's order, so the four bytes are
    // copied as they stand.
    const uint8_t bytes[4] = {color.r, color.g, color.b, color.a};
    const size_t rowBytes = size_t(target_.Width()) * 4;
    for (size_t i = 0; i < rowBytes; i += 4) std::memcpy(target_.Row(0) + i, bytes, 4);
    for (int y = 1; y < target_.Height(); ++y) std::memcpy(target_.Row(y), target_.Row(0), rowBytes);
  }

  // A point that ToPixels rejects is dropped, and the path goes on from the last point kept.
  void Move(double x, double y) override {
    agg::point_d p;
    if (ToPixels(x, y, p)) MoveTo(p);
  }

  void Line(double x, double y) override {
    agg::point_d p;
    if (ToPixels(x, y, p)) LineTo(p);
  }

  void Polyline(std::span<const Pointf> points, double dx, double dy) override {
    if (points.empty()) return;
    Move(points[0].x + dx, points[0].y + dy);
    for (size_t i = 1; i < points.size(); ++i) Line(points[i].x + dx, points[i].y + dy);
  }

  // The same chords as BufferPainter's.
  void Arc(double cx, double cy, double rx, double ry, double start, double sweep) override {
    for (const double v : {cx, cy, rx, ry, start, sweep}) {
      if (!std::isfinite(v)) return;
    }
    const double ra = std::max(std::abs(rx), std::abs(ry)) * scale_;
    // The angle step follows from the larger radius in pixels: at 100 pixels it is 2 * acos(100 /
    // 100.125), about 0.09995 radians, so a full circle takes 63 chords.
    const double step = ra > 0 ? 2.0 * std::acos(ra / (ra + 0.125)) : std::numbers::pi;
    // For a huge radius, adding 0.125 is lost to rounding and the step becomes 0; the cap of 65536
    // chords then replaces a division by zero. A sweep of 0 still gives one chord, which keeps n
    // from being 0 below.
    const double steps = step > 0 ? std::clamp(std::ceil(std::abs(sweep) / step), 1.0, 65536.0) : 65536.0;
    const int n = int(steps);
    for (int i = 0; i <= n; ++i) {
      const double a = start + sweep * double(i) / double(n);
      agg::point_d p;
      if (!ToPixels(cx + std::cos(a) * std::abs(rx), cy + std::sin(a) * std::abs(ry), p)) continue;
      // An arc on an unpainted path continues it: its first point is joined by a line, or left out
      // if it equals the last point.
      if (i == 0 && (subpaths_.empty() || painted_)) {
        MoveTo(p);
      } else if (i > 0 || points_.back().x != p.x || points_.back().y != p.y) {
        LineTo(p);
      }
    }
  }

  void Close() override {
    if (!subpaths_.empty()) subpaths_.back().closed = true;
  }

  void EvenOdd(bool on) override { evenOdd_ = on; }

  void Fill(Color c) override {
    if (!c.IsNull()) {
      AddFill();
      agg::renderer_scanline_aa_solid<raster::RendererBase> ren(base_);
      ren.color(raster::ToRgba(c, target_.Order()));
      agg::render_scanlines(ras_, sl_, ren);
    }
    // Set even for a null colour, so that the next MoveTo starts afresh whether or not anything
    // was drawn.
    painted_ = true;
  }

  void FillRadial(double cx, double cy, double radius, Color center, Color edge,
                  GradientStyle style) override {
    if (!center.IsNull() || !edge.IsNull()) {
      AddFill();
      lut_.Build(center, edge, target_.Order());
      // The path is already in pixels, so the gradient's centre and radius must be scaled to
      // match.
      raster::RadialSpan gradient(cx * scale_, cy * scale_, radius * scale_, style, lut_.Data());
      agg::render_scanlines_aa(ras_, sl_, base_, spans_, gradient);
    }
    painted_ = true;
  }

  // The whole path stroked at once: no piece of it is left out.
  void Stroke(double width, Color c) override {
    const double w = width * scale_;
    // A NaN width fails the first comparison with 0, an infinite one the finiteness test.
    if (!c.IsNull() && w > 0 && std::isfinite(w)) {
      ras_.reset();
      // Independent of EvenOdd: under the even-odd rule, overlapping parts of the outline would
      // cancel out.
      ras_.filling_rule(agg::fill_non_zero);
      stroker_.width(w);
      constexpr double kAll = std::numeric_limits<double>::infinity();
      auto never = [] { return false; };
      Outline outline{ras_};
      raster::PieceStroker pieces(stroker_, outline, never, size_t(1) << 40);
      pieces.Stroke(raster::PathView{points_, subpaths_}, raster::Box{-kAll, -kAll, kAll, kAll}, 0);
      agg::renderer_scanline_aa_solid<raster::RendererBase> ren(base_);
      ren.color(raster::ToRgba(c, target_.Order()));
      agg::render_scanlines(ras_, sl_, ren);
    }
    painted_ = true;
  }

 private:
  using Rasterizer = agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl>;

  // The stroker's outline into AGG's rasterizer.
  struct Outline {
    Rasterizer& ras;
    void MoveTo(double x, double y) { ras.move_to_d(x, y); }
    void LineTo(double x, double y) { ras.line_to_d(x, y); }
    void ClosePolygon() { ras.close_polygon(); }
  };

  bool ToPixels(double x, double y, agg::point_d& p) const {
    p.x = x * scale_;
    p.y = y * scale_;
    // Tested after scaling, so a product that overflows is caught too, and before clamping, which
    // would turn infinity into an ordinary coordinate. On false the caller must not use p.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    p.x = std::clamp(p.x, -raster::kMaxCoord, raster::kMaxCoord);
    p.y = std::clamp(p.y, -raster::kMaxCoord, raster::kMaxCoord);
    return true;
  }

  void MoveTo(const agg::point_d& p) {
    if (painted_) {
      points_.clear();
      subpaths_.clear();
      painted_ = false;
    }
    // A subpath holding just one point is overwritten, so consecutive moves leave only the last; a
    // Close made in between is undone.
    if (!subpaths_.empty() && subpaths_.back().begin + 1 == points_.size()) {
      points_.back() = p;
      subpaths_.back().closed = false;
    } else {
      subpaths_.push_back({points_.size(), false});
      points_.push_back(p);
    }
  }

  void LineTo(const agg::point_d& p) {
    if (subpaths_.empty()) {
      MoveTo(p);
      return;
    }
    // Drawing on after Close starts a new subpath at the closed one's first point. After a closed
    // triangle at indices 0 to 2, the new subpath begins at 3 with a copy of point 0, and p lands
    // at 4.
    if (subpaths_.back().closed) {
      const agg::point_d from = points_[subpaths_.back().begin];
      subpaths_.push_back({points_.size(), false});
      points_.push_back(from);
    }
    points_.push_back(p);
  }

  void AddFill() {
    ras_.reset();
    ras_.filling_rule(evenOdd_ ? agg::fill_even_odd : agg::fill_non_zero);
    for (size_t i = 0; i < subpaths_.size(); ++i) {
      const size_t begin = subpaths_[i].begin;
      // A subpath ends where the next begins, the last one at the end of the points.
      const size_t end = i + 1 < subpaths_.size() ? subpaths_[i + 1].begin : points_.size();
      if (end - begin < 2) continue;
      ras_.move_to_d(points_[begin].x, points_[begin].y);
      for (size_t k = begin + 1; k < end; ++k) ras_.line_to_d(points_[k].x, points_[k].y);
      // Open subpaths are closed for filling only; their closed flag stays as it was for Stroke.
      ras_.close_polygon();
    }
  }

  ImageBuffer& target_;
  double scale_;
  // The buffer, pixel format and base renderer are each built on the one before, so their
  // declaration order matters.
  agg::rendering_buffer rbuf_;
  raster::PixFmt pixf_;
  raster::RendererBase base_;
  Rasterizer ras_;
  agg::scanline_u8 sl_;
  agg::vcgen_stroke stroker_;
  raster::SpanAllocator spans_;
  raster::GradientTable lut_;
  std::vector<agg::point_d> points_;
  // Holds start indices into points_, in ascending order; the two vectors are cleared and begun
  // together.
  std::vector<raster::SubPath> subpaths_;
  bool painted_ = false;
  bool evenOdd_ = false;
};
