#pragma once

#include <agg_basics.h>
#include <agg_vcgen_stroke.h>

#include <vector>

#include "paint/raster/covered_rows.h"
#include "paint/raster/outline_stroker.h"
#include "paint/raster/radial_gradient.h"
#include "paint/raster/rasterizer.h"
#include "paint/raster/stroke_pieces.h"

namespace raster {

// The working memory of painting, megabytes for a dense curve (the grid at
// most 16 MB), kept by whoever paints from one painter to the next (see
// PaintWorkspace).
struct Workspace {
  std::vector<agg::point_d> points;  // the path, in pixels
  std::vector<SubPath> subpaths;
  Rasterizer ras;
  OutlineStroker stroker;
  SpanAllocator spans;
  CoveredRows covered;
  CoverScratch scratch;

  // Ready for the next painter; the memory is kept.
  void Reset() {
    points.clear();
    subpaths.clear();
    stroker.remove_all();
  }
};

}  // namespace raster
