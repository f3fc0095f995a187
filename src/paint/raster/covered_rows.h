#pragma once

#include <agg_basics.h>

#include <cstddef>
#include <vector>

#include "paint/raster/coverage_grid.h"
#include "paint/raster/stroke_pieces.h"

// The rows a wide pen surely covers: a stroke costs each join's pivot edges
// across about a pen width of rows, and the pixels it is sure to cover need
// none of them.
namespace raster {

// The pixels of rows [top, top + lo.size()) that a stroke comes out fully
// covering, whatever its edges: see FindCovered.
struct CoveredRows {
  int top = 0;
  std::vector<int> lo, hi;  // CoveredView's, per row
  std::vector<int> whole;   // whole rows before each row, one entry more

  bool AllWhole(int from, int to) const {
    return whole[size_t(to - top)] - whole[size_t(from - top)] == to - from;
  }

  // The view for a grid whose first drawn row is `from`.
  CoveredView From(int from) const {
    const size_t i = size_t(from - top);
    return CoveredView{lo.data() + i, hi.data() + i, whole.data() + i};
  }
};

// FindCovered's working memory, kept from stroke to stroke.
struct CoverScratch {
  std::vector<float> blocks;  // squared distances, in blocks
  std::vector<agg::point_d> ring;
  std::vector<float> line, envelopeZ;
  std::vector<int> envelopeV;
};

// Works out `out` for rows `rows` of a buffer `width` pixels wide, when a
// stroke of the path of width `penWidth` is costly enough to pay for it.
// False: no pixel is known to be covered.
bool FindCovered(const PathView& path, int width, Rows rows, double penWidth, CoverScratch& scratch,
                 CoveredRows& out);

// How far from the stroked vertices a stroke of half width `half` is sure
// to have a non-zero winding; 0 when that is not known.
double CoverReach(const PathView& path, double half, std::vector<agg::point_d>& ring);

// Squared distances along one line of `n` entries `stride` apart, in place:
// each entry becomes the least of f(j) + (i - j)^2 over the line.
void DistanceLine(float* f, int n, ptrdiff_t stride, CoverScratch& scratch);

}  // namespace raster
