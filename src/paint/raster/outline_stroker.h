#pragma once

#include <agg_basics.h>
#include <agg_math.h>
#include <agg_math_stroke.h>
#include <agg_vertex_sequence.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

// AGG's stroker (vcgen_stroke: the same vertex sequence, caps and joins of
// agg::math_stroke, in the same order) with its outline written straight to
// a rasterizer, join by join, instead of stored and then pulled vertex by
// vertex: the same vertices, so the same edges and pixels.
//
// The joins the painter uses (miter_join_revert, inner_jag, a positive
// width) are worked out here with AGG's expressions, operand for operand,
// minus what they do twice: each segment's offset (two divisions) once for
// the joins at both its ends and for both sides (the other side's offsets
// are the same numbers negated, which is exact), no bevel distance (a
// reverting miter does not use it), and the miter's length compared squared
// where that cannot decide otherwise than its square root.
namespace raster {

class OutlineStroker {
 public:
  void line_join(agg::line_join_e join) {
    math_.line_join(join);
    join_ = join;
  }
  void inner_join(agg::inner_join_e join) {
    math_.inner_join(join);
    inner_ = join;
  }
  void line_cap(agg::line_cap_e cap) { math_.line_cap(cap); }
  void miter_limit(double limit) {
    math_.miter_limit(limit);
    miterLimit_ = limit;
  }
  void width(double w) {
    math_.width(w);
    halfWidth_ = w * 0.5;  // as math_stroke keeps it
  }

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
    // Each segment's offset (segment k from vertex k to the next), as
    // calc_join works it out.
    const bool own = join_ == agg::miter_join_revert && inner_ == agg::inner_jag && halfWidth_ > 0;
    if (own) {
      offsets_.resize(n);
      for (unsigned k = 0; k < n; ++k) {
        const agg::vertex_dist& a = src_[k];
        const agg::vertex_dist& b = src_[k + 1 < n ? k + 1 : 0];
        offsets_[k] = Offset{halfWidth_ * (b.y - a.y) / a.dist, halfWidth_ * (b.x - a.x) / a.dist};
      }
    }
    auto join = [&](unsigned i, bool forward) {
      const agg::vertex_dist& prev = src_[i > 0 ? i - 1 : n - 1];
      const agg::vertex_dist& curr = src_[i];
      const agg::vertex_dist& next = src_[i + 1 < n ? i + 1 : 0];
      if (own) {
        const Offset& in = offsets_[i > 0 ? i - 1 : n - 1];
        const Offset& on = offsets_[i];
        if (forward) {
          Join(prev, curr, next, in.dx, in.dy, on.dx, on.dy, prev.dist, curr.dist);
        } else {
          Join(next, curr, prev, -on.dx, -on.dy, -in.dx, -in.dy, curr.dist, prev.dist);
        }
      } else if (forward) {
        math_.calc_join(out_, prev, curr, next, prev.dist, curr.dist);
      } else {
        math_.calc_join(out_, next, curr, prev, curr.dist, prev.dist);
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

  struct Offset {
    double dx, dy;
  };

  // math_stroke::calc_join with miter_join_revert, inner_jag and a positive
  // width, given the segments' offsets.
  void Join(const agg::vertex_dist& v0, const agg::vertex_dist& v1, const agg::vertex_dist& v2, double dx1,
            double dy1, double dx2, double dy2, double len1, double len2) {
    out_.remove_all();
    const double cp = agg::cross_product(v0.x, v0.y, v1.x, v1.y, v2.x, v2.y);
    if (cp > 0) {
      // Inner join.
      const double d = (dx1 - dx2) * (dx1 - dx2) + (dy1 - dy2) * (dy1 - dy2);
      if (d < len1 * len1 && d < len2 * len2) {
        double limit = ((len1 < len2) ? len1 : len2) / halfWidth_;
        if (limit < kInnerMiterLimit) limit = kInnerMiterLimit;
        Miter(v0, v1, v2, dx1, dy1, dx2, dy2, limit);
      } else {
        out_.add({v1.x + dx1, v1.y - dy1});
        out_.add({v1.x, v1.y});
        out_.add({v1.x + dx2, v1.y - dy2});
      }
      return;
    }
    Miter(v0, v1, v2, dx1, dy1, dx2, dy2, miterLimit_);
  }

  // math_stroke::calc_miter with miter_join_revert.
  void Miter(const agg::vertex_dist& v0, const agg::vertex_dist& v1, const agg::vertex_dist& v2, double dx1,
             double dy1, double dx2, double dy2, double mlimit) {
    double xi = v1.x, yi = v1.y;
    const double lim = halfWidth_ * mlimit;
    if (agg::calc_intersection(v0.x + dx1, v0.y - dy1, v1.x + dx1, v1.y - dy1, v1.x + dx2, v1.y - dy2,
                               v2.x + dx2, v2.y - dy2, &xi, &yi)) {
      const double ex = xi - v1.x, ey = yi - v1.y;
      const double s = ex * ex + ey * ey;
      const double lim2 = lim * lim;
      // sqrt(s) <= lim, its square root taken only near the limit.
      const bool within = !(lim2 > 1e-290)  ? std::sqrt(s) <= lim
                          : s < 0.98 * lim2 ? true
                          : s > 1.02 * lim2 ? false
                                            : std::sqrt(s) <= lim;
      if (within) {
        out_.add({xi, yi});
        return;
      }
    } else {
      const double x2 = v1.x + dx1, y2 = v1.y - dy1;
      if ((agg::cross_product(v0.x, v0.y, v1.x, v1.y, x2, y2) < 0.0) ==
          (agg::cross_product(v1.x, v1.y, v2.x, v2.y, x2, y2) < 0.0)) {
        out_.add({v1.x + dx1, v1.y - dy1});
        return;
      }
    }
    out_.add({v1.x + dx1, v1.y - dy1});
    out_.add({v1.x + dx2, v1.y - dy2});
  }

  // math_stroke's own.
  static constexpr double kInnerMiterLimit = 1.01;

  agg::math_stroke<Points> math_;
  agg::line_join_e join_ = agg::miter_join;
  agg::inner_join_e inner_ = agg::inner_miter;
  double miterLimit_ = 4.0;
  double halfWidth_ = 0.5;
  std::vector<Offset> offsets_;
  // AGG's vertex_sequence (the same adds, merges of coincident vertices
  // and close) in one array, indexed without its modulo.
  class Sequence {
   public:
    unsigned size() const { return unsigned(v_.size()); }
    const agg::vertex_dist& operator[](unsigned i) const { return v_[i]; }
    void remove_all() { v_.clear(); }
    void add(const agg::vertex_dist& val) {
      if (v_.size() > 1 && !v_[v_.size() - 2](v_.back())) v_.pop_back();
      v_.push_back(val);
    }
    void modify_last(const agg::vertex_dist& val) {
      if (!v_.empty()) v_.pop_back();
      add(val);
    }
    void close(bool closed) {
      while (v_.size() > 1) {
        if (v_[v_.size() - 2](v_.back())) break;
        const agg::vertex_dist t = v_.back();
        v_.pop_back();
        modify_last(t);
      }
      if (closed) {
        while (v_.size() > 1) {
          if (v_.back()(v_[0])) break;
          v_.pop_back();
        }
      }
    }

   private:
    std::vector<agg::vertex_dist> v_;
  };

  Sequence src_;
  Points out_;
  bool closed_ = false;
};

}  // namespace raster
