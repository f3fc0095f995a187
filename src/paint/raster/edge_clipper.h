#pragma once

#include <agg_rasterizer_sl_clip.h>

#include "paint/raster/fixed_point.h"

// A path's vertices in double to clipped fixed-point edges, given to a sink
// (`sink.line(x1, y1, x2, y2)`, as AGG's clipper calls its rasterizer).
//
// Before clipping, a vertex whose two neighbours lie beyond the same side of
// the drawn rows as itself is dropped: the triangle this removes lies outside
// them, so the winding of every pixel is unchanged, and long runs outside (a
// curve far larger than the buffer) cost no cells along the border.
// Clipping (AGG's rasterizer_sl_clip_dbl) is done in double before the
// conversion to fixed point, so no coordinate overflows.
namespace raster {

class EdgeClipper {
 public:
  // Starts a shape: vertices are dropped against `drawn`, edges clipped to
  // `clip`.
  void Start(const Box& drawn, const Box& clip) {
    box_ = drawn;
    clip_.clip_box(clip.x1, clip.y1, clip.x2, clip.y2);
    open_ = false;
    inside_ = false;
  }

  // Every vertex of the shape begun lies inside the clip box, so the clipper
  // and the dropping of vertices would pass every edge as it is: the
  // vertices go straight to fixed point, as the clipper converts them.
  void SetInside(bool inside) { inside_ = inside; }

  template <class Sink>
  void MoveTo(Sink& sink, double x, double y) {
    ClosePolygon(sink);
    if (inside_) {
      start_ = cur_ = FixedPoint{Fixed(x), Fixed(y)};
      open_ = true;
      return;
    }
    first_ = Vertex{x, y, OutCode(x, y, box_)};
    last_ = first_;
    held_ = false;
    open_ = true;
    clip_.move_to(x, y);
    clipBehind_ = false;
  }

  template <class Sink>
  void LineTo(Sink& sink, double x, double y) {
    if (!open_) {
      MoveTo(sink, x, y);
      return;
    }
    if (inside_) {
      const FixedPoint to{Fixed(x), Fixed(y)};
      sink.line(cur_.x, cur_.y, to.x, to.y);
      cur_ = to;
      return;
    }
    const Vertex v{x, y, OutCode(x, y, box_)};
    if (held_ && !(last_.code & hold_.code & v.code)) Emit(sink, hold_);
    hold_ = v;
    held_ = true;
  }

  template <class Sink>
  void ClosePolygon(Sink& sink) {
    if (!open_) return;
    if (inside_) {
      sink.line(cur_.x, cur_.y, start_.x, start_.y);
      open_ = false;
      return;
    }
    if (held_ && !(last_.code & hold_.code & first_.code)) Emit(sink, hold_);
    Emit(sink, first_);
    open_ = false;
    held_ = false;
  }

 private:
  struct Vertex {
    double x = 0, y = 0;
    unsigned code = 0;
  };

  // An edge with both ends inside the drawn rows is one that the clipper
  // passes on unchanged, its ends rounded as Fixed rounds them: it goes
  // straight to the sink, and the clipper is told where the path is only
  // when an edge needs it again.
  template <class Sink>
  void Emit(Sink& sink, const Vertex& v) {
    if ((last_.code | v.code) == 0) {
      sink.line(Fixed(last_.x), Fixed(last_.y), Fixed(v.x), Fixed(v.y));
      clipBehind_ = true;
    } else {
      if (clipBehind_) clip_.move_to(last_.x, last_.y);
      clipBehind_ = false;
      clip_.line_to(sink, v.x, v.y);
    }
    last_ = v;
  }

  Box box_{};
  agg::rasterizer_sl_clip_dbl clip_;
  Vertex first_, last_, hold_;
  bool held_ = false;
  bool clipBehind_ = false;  // the clipper's point is not last_ yet
  bool open_ = false;
  bool inside_ = false;
  FixedPoint start_{}, cur_{};  // when inside_
};

}  // namespace raster
