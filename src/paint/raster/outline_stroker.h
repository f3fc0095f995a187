#pragma once

#include <agg_basics.h>
#include <agg_math_stroke.h>
#include <agg_vertex_sequence.h>

#include <cstddef>

// AGG's stroker (vcgen_stroke: the same vertex sequence, caps and joins of
// agg::math_stroke, in the same order) with its outline written straight to
// a rasterizer, join by join, instead of stored and then pulled vertex by
// vertex: the same vertices, so the same edges and pixels.
namespace raster {

class OutlineStroker {
 public:
  void line_join(agg::line_join_e join) { math_.line_join(join); }
  void inner_join(agg::inner_join_e join) { math_.inner_join(join); }
  void line_cap(agg::line_cap_e cap) { math_.line_cap(cap); }
  void miter_limit(double limit) { math_.miter_limit(limit); }
  void width(double w) { math_.width(w); }

  void remove_all() {
    src_.remove_all();
    closed_ = false;
  }

  // As vcgen_stroke takes them: a move_to, line_tos, and an end_poly whose
  // close flag closes the line.
  void add_vertex(double x, double y, unsigned cmd) {
    if (agg::is_move_to(cmd)) {
      src_.modify_last(agg::vertex_dist(x, y));
    } else if (agg::is_vertex(cmd)) {
      src_.add(agg::vertex_dist(x, y));
    } else {
      closed_ = agg::get_close_flag(cmd) != 0;
    }
  }

  // The outline of the line added into `ras` (MoveTo, LineTo, ClosePolygon):
  // an open line is one polygon (its start cap, the joins of one side, its
  // end cap, the joins of the other side back), a closed one two (each side's
  // joins). Asks `cancelled` every `step` joins; false once it answers true.
  template <class Ras, class Cancelled>
  bool Emit(Ras& ras, Cancelled& cancelled, size_t step) {
    src_.close(closed_);
    const bool closed = closed_ && src_.size() >= 3;
    const unsigned n = src_.size();
    if (n < 2u + (closed ? 1u : 0u)) return true;
    size_t count = 0;
    bool first = true;
    auto put = [&] {
      for (unsigned i = 0; i < out_.n; ++i) {
        if (first) {
          ras.MoveTo(out_.v[i].x, out_.v[i].y);
          first = false;
        } else {
          ras.LineTo(out_.v[i].x, out_.v[i].y);
        }
      }
      return ++count % step != 0 || !cancelled();
    };
    auto join = [&](unsigned i, bool forward) {
      if (forward) {
        math_.calc_join(out_, src_.prev(i), src_.curr(i), src_.next(i), src_.prev(i).dist, src_.curr(i).dist);
      } else {
        math_.calc_join(out_, src_.next(i), src_.curr(i), src_.prev(i), src_.curr(i).dist, src_.prev(i).dist);
      }
      return put();
    };
    if (!closed) {
      math_.calc_cap(out_, src_[0], src_[1], src_[0].dist);
      if (!put()) return false;
      for (unsigned i = 1; i + 1 < n; ++i) {
        if (!join(i, true)) return false;
      }
      math_.calc_cap(out_, src_[n - 1], src_[n - 2], src_[n - 2].dist);
      if (!put()) return false;
      for (unsigned i = n - 1; i-- > 1;) {
        if (!join(i, false)) return false;
      }
      ras.ClosePolygon();
      return true;
    }
    for (unsigned i = 0; i < n; ++i) {
      if (!join(i, true)) return false;
    }
    ras.ClosePolygon();
    first = true;
    for (unsigned i = n; i-- > 0;) {
      if (!join(i, false)) return false;
    }
    ras.ClosePolygon();
    return true;
  }

 private:
  // The vertices of one cap or join: at most three with these joins (a
  // bevelled miter two, an inner jag three), eight for any.
  struct Points {
    using value_type = agg::point_d;
    value_type v[8];
    unsigned n = 0;
    void remove_all() { n = 0; }
    void add(const value_type& p) {
      if (n < 8) v[n++] = p;
    }
  };

  agg::math_stroke<Points> math_;
  agg::vertex_sequence<agg::vertex_dist, 6> src_;
  Points out_;
  bool closed_ = false;
};

}  // namespace raster
