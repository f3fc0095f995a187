#pragma once

#include <agg_basics.h>
#include <agg_vcgen_stroke.h>

#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "paint/raster/fixed_point.h"

// A path as the stroke reads it, and the stroke of it in pieces: a painter
// of some rows leaves out the segments that cannot reach them.
namespace raster {

struct SubPath {
  size_t begin;  // the subpath ends where the next one begins
  bool closed;
};

// The painter's path in pixels.
struct PathView {
  std::span<const agg::point_d> points;
  std::span<const SubPath> subpaths;
};

// Points this close are one to the stroker: far below a pixel and far above
// rounding noise (a full Arc ends 1e-14 off its start), where AGG's joins
// would meet a segment without a usable direction.
inline bool SamePoint(const agg::point_d& a, const agg::point_d& b) {
  constexpr double kSame = 1e-6;
  return std::abs(a.x - b.x) <= kSame && std::abs(a.y - b.y) <= kSame;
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

inline StrokedLine Stroked(const PathView& path, size_t i) {
  StrokedLine line;
  const size_t begin = path.subpaths[i].begin;
  const size_t end = i + 1 < path.subpaths.size() ? path.subpaths[i + 1].begin : path.points.size();
  line.n = end - begin;
  if (line.n < 2) return line;
  line.v = &path.points[begin];
  const bool closing = path.subpaths[i].closed && !SamePoint(line.v[line.n - 1], line.v[0]);
  line.segments = line.n - 1 + (closing ? 1 : 0);
  line.ring = line.segments >= 3 && SamePoint(line.At(line.segments), line.v[0]);
  return line;
}

// Gives a stroke's pieces to a stroker (AGG's vcgen_stroke, or the
// OutlineStroker that does its work without storing the outline) and its
// outlines to a rasterizer
// (MoveTo, LineTo, ClosePolygon), asking `cancelled` every kCancelStep
// outline vertices.
template <class Stroker, class Ras, class Cancelled>
class PieceStroker {
 public:
  PieceStroker(Stroker& stroker, Ras& ras, Cancelled& cancelled, size_t cancelStep)
      : stroker_(stroker), ras_(ras), cancelled_(cancelled), cancelStep_(cancelStep) {}

  // Strokes every subpath, leaving out the segments that lie beyond one side
  // of `band` grown by `margin`, as do both their neighbours: nothing of
  // their line, caps or joins can reach the band, so the pieces between them
  // are stroked on their own. (A join's inner miter can reach back along a
  // segment as far as the shorter one is long, so a kept segment's joins must
  // see the same neighbours as in the whole line.) False once cancelled.
  bool Stroke(const PathView& path, const Box& band, double margin) {
    const Box grown{band.x1 - margin, band.y1 - margin, band.x2 + margin, band.y2 + margin};
    for (size_t i = 0; i < path.subpaths.size(); ++i) {
      const StrokedLine line = Stroked(path, i);
      const size_t segments = line.segments;
      if (segments == 0) continue;
      const bool ring = line.ring;
      // Each point's out-code once, then each segment's: a painter of a few
      // rows asks for every segment and both its neighbours.
      out_.resize(segments);
      unsigned code = OutCode(line.v[0].x, line.v[0].y, grown);
      const unsigned firstCode = code;
      for (size_t s = 0; s < segments; ++s) {
        const agg::point_d& b = line.At(s + 1);
        const unsigned next = s + 1 < line.n ? OutCode(b.x, b.y, grown) : firstCode;
        out_[s] = (code & next) != 0 ? kBeyond : 0;
        code = next;
      }
      // Then whether each is left out: beyond, and so are both neighbours
      // (a line's end has none to stop it).
      for (size_t s = 0; s < segments; ++s) {
        if (!(out_[s] & kBeyond)) continue;
        const size_t before = s > 0 ? s - 1 : segments - 1;
        const size_t after = s + 1 < segments ? s + 1 : 0;
        const bool beforeOut = (!ring && s == 0) || (out_[before] & kBeyond);
        const bool afterOut = (!ring && s + 1 == segments) || (out_[after] & kBeyond);
        if (beforeOut && afterOut) out_[s] |= kLeftOut;
      }
      auto leftOut = [&](size_t s) { return (out_[s] & kLeftOut) != 0; };

      size_t firstOut = segments;
      for (size_t s = 0; s < segments; ++s) {
        if (leftOut(s)) {
          firstOut = s;
          break;
        }
      }
      if (firstOut == segments) {
        MoveTo(line.At(0));
        for (size_t k = 1; k < (ring ? segments : segments + 1); ++k) LineTo(line.At(k));
        if (ring) {
          stroker_.add_vertex(0, 0, unsigned(agg::path_cmd_end_poly) | unsigned(agg::path_flags_close));
        }
        if (!Feed()) return false;
        continue;
      }
      // A ring is walked from its first left-out segment, so the piece
      // across its start keeps the join there.
      bool open = false;
      const size_t first = ring ? firstOut + 1 : 0;
      for (size_t j = 0; j < segments; ++j) {
        const size_t s = ring && first + j >= segments ? first + j - segments : first + j;
        if (leftOut(s)) {
          if (open && !Feed()) return false;
          open = false;
          continue;
        }
        if (!open) {
          MoveTo(line.At(s));
          open = true;
        }
        LineTo(line.At(s + 1));
      }
      if (open && !Feed()) return false;
    }
    return true;
  }

 private:
  void MoveTo(const agg::point_d& p) {
    stroker_.remove_all();
    stroker_.add_vertex(p.x, p.y, agg::path_cmd_move_to);
    last_ = p;
  }

  void LineTo(const agg::point_d& p) {
    if (SamePoint(p, last_)) return;
    stroker_.add_vertex(p.x, p.y, agg::path_cmd_line_to);
    last_ = p;
  }

  // The stroker's outline of the piece to the rasterizer.
  bool Feed() {
    if constexpr (requires { stroker_.Emit(ras_, cancelled_, cancelStep_); }) {
      // A stroker that writes its outline itself (OutlineStroker).
      return stroker_.Emit(ras_, cancelled_, cancelStep_);
    } else {
      stroker_.rewind(0);
      double x, y;
      unsigned cmd;
      size_t count = 0;
      while (!agg::is_stop(cmd = stroker_.vertex(&x, &y))) {
        if (++count % cancelStep_ == 0 && cancelled_()) return false;
        if (agg::is_move_to(cmd)) {
          ras_.MoveTo(x, y);
        } else if (agg::is_vertex(cmd)) {
          ras_.LineTo(x, y);
        } else if (agg::is_end_poly(cmd)) {
          ras_.ClosePolygon();
        }
      }
      return true;
    }
  }

  Stroker& stroker_;
  Ras& ras_;
  Cancelled& cancelled_;
  size_t cancelStep_;
  agg::point_d last_{};  // the last vertex given to the stroker
  // Each segment's kBeyond (both ends beyond one side of the grown band)
  // and kLeftOut.
  static constexpr unsigned char kBeyond = 1, kLeftOut = 2;
  std::vector<unsigned char> out_;
};

}  // namespace raster
