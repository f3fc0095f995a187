#pragma once

#include <agg_scanline_p.h>

#include <vector>

#include "paint/raster/coverage_grid.h"
#include "paint/raster/edge_clipper.h"
#include "paint/raster/fixed_point.h"
#include "paint/raster/sweep.h"

// Scan conversion of one shape over one band of rows: the clipper's edges
// walked into the coverage grid (or recorded, to be replayed by the
// painters of other rows), then swept into scanlines.
namespace raster {

class Rasterizer {
 public:
  // Starts a shape over `rows`.
  void Begin(const BandRows& rows) {
    grid_.Begin(rows);
    Start(rows);
  }

  // The pixels that come out fully covered whatever crosses them; see
  // CoverageGrid::SetCovered.
  void SetCovered(CoveredView covered) { grid_.SetCovered(covered); }

  // Starts a shape like Begin, but its clipped edges that reach the drawn
  // rows are appended to `out` instead of being drawn, until EndRecording.
  void BeginRecording(const BandRows& rows, std::vector<FixedEdge>& out) {
    grid_.Start(rows);  // every edge is recorded
    Start(rows);
    recording_ = &out;
  }

  void EndRecording() {
    ClosePolygon();
    recording_ = nullptr;
  }

  // Adds recorded edges (of a shape with the same clip box) to the shape.
  void Replay(const FixedEdge* begin, const FixedEdge* end) {
    for (const FixedEdge* e = begin; e != end; ++e) grid_.Walk(e->x1, e->y1, e->x2, e->y2);
  }

  void SetInside(bool inside) { clipper_.SetInside(inside); }
  void MoveTo(double x, double y) { clipper_.MoveTo(*this, x, y); }
  void LineTo(double x, double y) { clipper_.LineTo(*this, x, y); }
  void ClosePolygon() { clipper_.ClosePolygon(*this); }

  // Sweeps the shape into scanlines for `ren`; leaves the grid empty.
  template <class Renderer>
  void Render(Renderer& ren, bool evenOdd) {
    ClosePolygon();
    Sweep(grid_, sl_, ren, evenOdd);
  }

  // Called by the clipper with each clipped edge.
  void line(int x1, int y1, int x2, int y2) {
    if (recording_) {
      if (!grid_.Misses(y1, y2)) recording_->push_back(FixedEdge{x1, y1, x2, y2});
      return;
    }
    grid_.Walk(x1, y1, x2, y2);
  }

 private:
  // What Begin and BeginRecording share: the boxes, no path.
  void Start(const BandRows& rows) {
    // Vertices are dropped against the drawn rows: what that removes lies
    // beyond them.
    const double width = double(rows.width);
    clipper_.Start(Box{0, double(rows.drawn.top), width, double(rows.drawn.bottom)},
                   Box{0, double(rows.clip.top), width, double(rows.clip.bottom)});
    recording_ = nullptr;
  }

  CoverageGrid grid_;
  EdgeClipper clipper_;
  SpanLine sl_;
  std::vector<FixedEdge>* recording_ = nullptr;
};

}  // namespace raster
