#include "paint/buffer_painter.h"

#include <agg_basics.h>
#include <agg_math_stroke.h>
#include <agg_renderer_base.h>
#include <agg_rendering_buffer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "paint/raster/covered_rows.h"
#include "paint/raster/fixed_point.h"
#include "paint/raster/radial_gradient.h"
#include "paint/raster/rasterizer.h"
#include "paint/raster/shared_shapes.h"
#include "paint/raster/span_blend.h"
#include "paint/raster/stroke_pieces.h"
#include "paint/raster/workspace.h"

// The path storage, the band driver and the public API; the rasterizer is
// in paint/raster/.
using raster::Box;
using raster::BandRows;
using raster::FixedEdge;
using raster::kMaxCoord;
using raster::Rows;
using raster::SubPath;
using raster::ToRgba;

namespace {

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

using raster::SolidRenderer;

}  // namespace

struct BufferPainter::Impl {
  ImageBuffer& target;
  double scale;
  agg::rendering_buffer rbuf;
  raster::PixFmt pixf;
  raster::RendererBase base;

  std::unique_ptr<PaintWorkspace> own;  // when the caller gave none
  raster::Workspace& work;
  std::vector<agg::point_d>& points;
  std::vector<SubPath>& subpaths;
  raster::Rasterizer& ras;
  raster::OutlineStroker& stroker;

  int rowTop = 0;  // the rows drawn: [rowTop, rowBottom)
  int rowBottom;
  SharedShapes::Impl* shared = nullptr;
  size_t shapeSerial = 0;  // the shapes drawn so far, the key into `shared`
  size_t polylineSerial = 0;  // the polylines given so far, the key of their runs
  double strokeAhead = 0;  // NextStrokeWidth's, in pixels, until the next Stroke or Fill
  // The bounds of the points left out of the path: the path's bounds, and
  // so its clip box, stay those of all its points.
  Box leftOut{kMaxCoord, kMaxCoord, -kMaxCoord, -kMaxCoord};
  std::function<bool()> cancel;
  const raster::CoveredRows* covered = nullptr;  // of the stroke being drawn
  bool useCovered = true;
  bool cut = false;  // painting stopped on `cancel`
  bool painted = false;  // the next Move starts a new path
  bool evenOdd = false;
  bool boundsValid = false;
  Box bounds{};
  raster::GradientTable lut;

  Impl(ImageBuffer& t, double s, PaintWorkspace* workspace)
      : target(t),
        scale(std::isfinite(s) && s > 0 ? s : 1.0),
        rbuf(t.Data(), unsigned(t.Width()), unsigned(t.Height()), t.Stride()),
        pixf(rbuf),
        base(pixf),
        own(workspace ? nullptr : std::make_unique<PaintWorkspace>()),
        work(*(workspace ? workspace : own.get())->work_),
        points(work.points),
        subpaths(work.subpaths),
        ras(work.ras),
        stroker(work.stroker) {
    rowBottom = std::max(t.Height(), 0);
    stroker.line_join(agg::miter_join_revert);
    stroker.miter_limit(kMiterLimit);
    stroker.line_cap(agg::butt_cap);
    // Through the pivot when the inner corner would fold back (a pen wider
    // than the curve's bends), so the stroke covers everything it passes.
    stroker.inner_join(agg::inner_jag);
  }

  ~Impl() { work.Reset(); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  raster::PathView Path() const { return raster::PathView{points, subpaths}; }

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
      leftOut = Box{kMaxCoord, kMaxCoord, -kMaxCoord, -kMaxCoord};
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
      bounds = leftOut;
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
        ras.Begin(BandRows{w, Rows{y0, y1}, Rows{from, to}});
        ras.SetCovered(covered->From(from));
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
          ras.BeginRecording(BandRows{w, Rows{y0, y1}, Rows{y0, y1}}, out);
          ras.SetInside(inside);
          shape(Box{0, double(y0), double(w), double(y1)});
          ras.EndRecording();
        });
        ras.Begin(BandRows{w, Rows{y0, y1}, Rows{from, to}});
        if (covered) ras.SetCovered(covered->From(from));
        for (size_t i = 0; i < edges.size(); i += kCancelStep) {
          if (Cancelled()) break;
          ras.Replay(edges.data() + i, edges.data() + std::min(edges.size(), i + kCancelStep));
        }
      } else {
        ras.Begin(BandRows{w, Rows{y0, y1}, Rows{from, to}});
        if (covered) ras.SetCovered(covered->From(from));
        ras.SetInside(inside);
        shape(Box{0, double(from), double(w), double(to)});
      }
      // A shape cut short is not drawn; the next one clears what it left.
      if (Cancelled()) return;
      ras.Render(ren, evenOddRule);
    }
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


  // Strokes the path for the rows of `band`, leaving out what cannot reach
  // them (see raster::PieceStroker).
  void StrokeShape(const Box& band, double margin) {
    auto cancelled = [this] { return Cancelled(); };
    raster::PieceStroker pieces(stroker, ras, cancelled, kCancelStep);
    pieces.Stroke(Path(), band, margin);
  }
};

BufferPainter::BufferPainter(ImageBuffer& target, double scale, PaintWorkspace* workspace)
    : impl_(std::make_unique<Impl>(target, scale, workspace)) {}

BufferPainter::~BufferPainter() = default;

void BufferPainter::SetRows(int top, int bottom) {
  Impl& m = *impl_;
  m.rowTop = std::clamp(top, 0, std::max(m.target.Height(), 0));
  m.rowBottom = std::clamp(bottom, m.rowTop, std::max(m.target.Height(), 0));
}

void BufferPainter::SetCancel(std::function<bool()> cancel) { impl_->cancel = std::move(cancel); }

bool BufferPainter::Cut() const { return impl_->cut; }

void BufferPainter::UseCoveredRows(bool on) { impl_->useCovered = on; }

void BufferPainter::ShareShapes(SharedShapes* shared) {
  impl_->shared = shared ? shared->impl_.get() : nullptr;
  impl_->shapeSerial = 0;
  impl_->polylineSerial = 0;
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

void BufferPainter::NextStrokeWidth(double width) {
  const double w = width * impl_->scale;
  impl_->strokeAhead = std::isfinite(w) && w > 0 ? w : 0;
}

void BufferPainter::Polyline(std::span<const Pointf> points, double dx, double dy) {
  if (points.empty()) return;
  Impl& m = *impl_;
  const size_t key = m.polylineSerial++;
  Move(points[0].x + dx, points[0].y + dy);
  agg::point_d p;
  size_t i = 1;
  // Up to the first point that lands, the general way; after it the
  // subpath is open, and each point only extends it.
  for (bool landed = false; i < points.size() && !landed; ++i) {
    landed = m.ToPixels(points[i].x + dx, points[i].y + dy, p);
    if (landed) m.LineTo(p);
  }
  using Run = SharedShapes::Impl::Run;
  constexpr size_t kRun = SharedShapes::Impl::kRunPoints;
  // A painter of some rows among others, before a stroke that cannot reach
  // past them into the rows of a painter that shares its edges.
  const double margin = m.strokeAhead * kMiterLimit + 2.0;
  if (!m.shared || m.strokeAhead <= 0 || margin > double(m.rowBottom - m.rowTop) ||
      points.size() < 8 * kRun) {
    m.points.reserve(m.points.size() + (points.size() - i));
    for (; i < points.size(); ++i) {
      if (m.ToPixels(points[i].x + dx, points[i].y + dy, p)) m.points.push_back(p);
    }
    return;
  }
  const std::vector<Run>& runs = m.shared->Runs(key, [&](std::vector<Run>& out) {
    out.resize((points.size() + kRun - 1) / kRun);
    for (size_t r = 0; r < out.size(); ++r) {
      Run run{Box{kMaxCoord, kMaxCoord, -kMaxCoord, -kMaxCoord}, true};
      for (size_t k = r * kRun; k < std::min(points.size(), (r + 1) * kRun); ++k) {
        agg::point_d q;
        if (!m.ToPixels(points[k].x + dx, points[k].y + dy, q)) {
          run.all = false;
          continue;
        }
        run.box.x1 = std::min(run.box.x1, q.x);
        run.box.y1 = std::min(run.box.y1, q.y);
        run.box.x2 = std::max(run.box.x2, q.x);
        run.box.y2 = std::max(run.box.y2, q.y);
      }
      out[r] = run;
    }
  });
  // Which side of the rows, farther than the stroke reaches, a run lies
  // wholly beyond (0: none).
  const double above = double(m.rowTop) - margin, below = double(m.rowBottom) + margin;
  auto beyond = [&](size_t r) {
    if (!runs[r].all) return 0;
    return runs[r].box.y2 < above ? 1 : runs[r].box.y1 > below ? 2 : 0;
  };
  auto copy = [&](size_t from, size_t to) {
    for (size_t k = from; k < to; ++k) {
      if (m.ToPixels(points[k].x + dx, points[k].y + dy, p)) m.points.push_back(p);
    }
  };
  // Of points [a, b) all beyond one side, a and a + 1 and b - 2 and b - 1
  // stay: every segment between them lies beyond with both its neighbours,
  // so it is left out of the stroke as before (raster::PieceStroker), the
  // kept segments keep their neighbours and joins, and the fill's edges
  // between them lie beyond the rows, where they add nothing.
  size_t r = (i + kRun - 1) / kRun;
  copy(i, std::min(points.size(), r * kRun));
  while (r < runs.size()) {
    const int side = beyond(r);
    size_t end = r + 1;
    if (side != 0) {
      while (end < runs.size() && beyond(end) == side) ++end;
    }
    const size_t a = r * kRun, b = std::min(points.size(), end * kRun);
    if (side != 0 && b - a >= 5) {
      copy(a, a + 2);
      copy(b - 2, b);
      for (size_t k = r; k < end; ++k) {
        m.leftOut.x1 = std::min(m.leftOut.x1, runs[k].box.x1);
        m.leftOut.y1 = std::min(m.leftOut.y1, runs[k].box.y1);
        m.leftOut.x2 = std::max(m.leftOut.x2, runs[k].box.x2);
        m.leftOut.y2 = std::max(m.leftOut.y2, runs[k].box.y2);
      }
    } else {
      copy(a, b);
    }
    r = end;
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
  m.strokeAhead = 0;
  m.painted = true;
}

void BufferPainter::FillRadial(double cx, double cy, double radius, Color center, Color edge,
                               GradientStyle style) {
  Impl& m = *impl_;
  if (!center.IsNull() || !edge.IsNull()) {
    m.lut.Build(center, edge, m.target.Order());
    raster::RadialSpan gradient(cx * m.scale, cy * m.scale, radius * m.scale, style, m.lut.Data());
    raster::RadialRenderer ren(m.base, m.work.spans, gradient, !center.IsNull() && !edge.IsNull());
    m.Draw([&](const Box&) { m.FillShape(); }, ren, m.evenOdd, 1.0);
  }
  m.strokeAhead = 0;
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
    const bool found = m.useCovered && raster::FindCovered(m.Path(), m.target.Width(),
                                                           Rows{m.rowTop, m.rowBottom}, w,
                                                           m.work.scratch, m.work.covered);
    m.covered = found ? &m.work.covered : nullptr;
    m.Draw([&](const Box& band) { m.StrokeShape(band, margin); }, ren, false, margin);
    m.covered = nullptr;
  }
  m.strokeAhead = 0;
  m.painted = true;
}
