#include "paint/raster/covered_rows.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace raster {

namespace {

// Pens narrower than this many pixels on each side cross few rows at each
// join: working out their covered pixels costs more than it saves.
constexpr double kMinHalfWidth = 4;
// Wider pens are past what float distances between blocks resolve.
constexpr double kMaxHalfWidth = 1e5;
// The pen's ink (vertices times pen width) must be at least this share of
// the area it may cover, or too few pixels are covered to pay.
constexpr double kMinInkShare = 0.25;
// AGG rounds the outline to 1/256 pixel; a pixel is taken as covered only
// this far inside the reach (in pixels), far more than the rounding.
constexpr double kRoundingMargin = 0.25;
// Side in pixels of the smallest block of the distance transform; doubled
// until the blocks of the rows and the reach beyond them fit kMaxBlocks
// (4 MB of distances).
constexpr int kFirstBlock = 4;
constexpr size_t kMaxBlocks = size_t(1) << 20;
// A reach of fewer blocks than this covers too little to pay.
constexpr double kMinSureBlocks = 2;
// A block's squared distance when no vertex is in reach.
constexpr float kFar = 1e20f;
// The squared reach is shrunk by this share, so that float rounding never
// takes a block for nearer than it is.
constexpr double kLimitShrink = 1e-6;
// Shorter segments turn by rounding noise: their joins' turn is unknown.
constexpr double kShortSegment = 1e-4;
// AGG bevels past a turn of 151 degrees (miter limit 4); any turn past 120
// degrees (cosine below -0.5) is taken to bevel.
constexpr double kBevelCos = -0.5;

}  // namespace

// The lower envelope of parabolas (Felzenszwalb and Huttenlocher).
void DistanceLine(float* f, int n, ptrdiff_t stride, CoverScratch& scratch) {
  std::vector<float>& line = scratch.line;
  std::vector<int>& v = scratch.envelopeV;
  std::vector<float>& z = scratch.envelopeZ;
  line.resize(size_t(n));
  v.resize(size_t(n));
  z.resize(size_t(n) + 1);
  for (int i = 0; i < n; ++i) line[size_t(i)] = f[i * stride];
  int k = -1;
  for (int q = 0; q < n; ++q) {
    if (line[size_t(q)] >= kFar) continue;
    float cross = -kFar;
    while (k >= 0) {
      const int p = v[size_t(k)];
      cross = ((line[size_t(q)] + float(q) * float(q)) - (line[size_t(p)] + float(p) * float(p))) /
              (2.0f * float(q - p));
      if (cross > z[size_t(k)]) break;
      --k;
    }
    ++k;
    v[size_t(k)] = q;
    z[size_t(k)] = k == 0 ? -kFar : cross;
    z[size_t(k) + 1] = kFar;
  }
  if (k < 0) return;  // nothing on this line: all stay far
  int j = 0;
  for (int q = 0; q < n; ++q) {
    while (z[size_t(j) + 1] < float(q)) ++j;
    const float d = float(q - v[size_t(j)]);
    f[q * stride] = d * d + line[size_t(v[size_t(j)])];
  }
}

// Each segment of a ring adds the rectangle it sweeps, and each outer join
// its miter, or past the limit its bevel, between two of them, all with the
// same winding. An inner join either goes through the pivot, adding
// nothing, or takes away a corner that lies inside both rectangles beside
// it: AGG takes the inner miter or bevel only where the two segments'
// offsets lie closer together than either segment is long. So the winding
// is non-zero on every rectangle and outer join, and so within the half
// width of every point of the line, except next to a join that turned by t
// and bevels: there only within half * cos(t / 2). Beyond a butt cap
// nothing is covered, so pieces with ends are left out.
double CoverReach(const PathView& path, double half, std::vector<agg::point_d>& ring) {
  double least = 1.0;  // cos(t / 2) of the sharpest join that may bevel
  for (size_t i = 0; i < path.subpaths.size(); ++i) {
    const StrokedLine line = Stroked(path, i);
    if (line.segments == 0) continue;
    if (!line.ring) return 0;
    // The vertices the stroke gives the stroker.
    ring.clear();
    ring.push_back(line.At(0));
    for (size_t k = 1; k < line.segments; ++k) {
      if (!SamePoint(line.At(k), ring.back())) ring.push_back(line.At(k));
    }
    const size_t m = ring.size();
    if (m < 3) return 0;
    for (size_t k = 0; k < m; ++k) {
      const agg::point_d& a = ring[(k + m - 1) % m];
      const agg::point_d& b = ring[k];
      const agg::point_d& c = ring[(k + 1) % m];
      const double x1 = b.x - a.x, y1 = b.y - a.y, x2 = c.x - b.x, y2 = c.y - b.y;
      const double l1 = std::sqrt(x1 * x1 + y1 * y1);
      const double l2 = std::sqrt(x2 * x2 + y2 * y2);
      if (l1 < kShortSegment || l2 < kShortSegment) return 0;
      const double cosTurn = (x1 * x2 + y1 * y2) / (l1 * l2);
      if (cosTurn < kBevelCos) least = std::min(least, std::sqrt(std::max(0.0, (1.0 + cosTurn) / 2)));
    }
  }
  return half * least;
}

// A pixel is sure to come out fully covered when all of it lies within
// CoverReach of a vertex, less the rounding margin. Distances are taken
// between square blocks of pixels, by a distance transform of the blocks
// that hold a vertex.
bool FindCovered(const PathView& path, int width, Rows rows, double penWidth, CoverScratch& scratch,
                 CoveredRows& c) {
  const int top = rows.top;
  const int bottom = rows.bottom;
  const double half = penWidth / 2;
  if (width <= 0 || top >= bottom || !(half >= kMinHalfWidth) || !(half <= kMaxHalfWidth)) return false;
  const double area = (double(width) + penWidth) * (double(bottom - top) + penWidth);
  if (double(path.points.size()) * penWidth < area * kMinInkShare) return false;
  const double reach = CoverReach(path, half, scratch.ring);
  const int grow = int(std::ceil(reach));
  int block = kFirstBlock;
  int cols, blockRows;
  for (;;) {
    cols = (width + 2 * grow) / block + 2;
    blockRows = (bottom - top + 2 * grow) / block + 2;
    if (size_t(cols) * size_t(blockRows) <= kMaxBlocks) break;
    block *= 2;
  }
  // Between a pixel and a vertex: the pixel to its block's centre, the
  // blocks' centres, and the vertex's block centre to the vertex.
  const double sure = (reach - kRoundingMargin - block * std::numbers::sqrt2) / block;
  if (sure < kMinSureBlocks) return false;
  // Vertices farther out than the reach cover nothing of these rows.
  const double x0 = -double(grow) - block;
  const double y0 = double(top - grow) - block;
  std::vector<float>& d = scratch.blocks;
  d.assign(size_t(cols) * size_t(blockRows), kFar);
  for (const agg::point_d& p : path.points) {
    const double bx = std::floor((p.x - x0) / block);
    const double by = std::floor((p.y - y0) / block);
    if (bx >= 0 && bx < cols && by >= 0 && by < blockRows) d[size_t(by) * size_t(cols) + size_t(bx)] = 0;
  }
  for (int x = 0; x < cols; ++x) DistanceLine(&d[size_t(x)], blockRows, cols, scratch);
  for (int y = 0; y < blockRows; ++y) DistanceLine(&d[size_t(y) * size_t(cols)], cols, 1, scratch);
  const float limit = float(sure * sure * (1 - kLimitShrink));
  c.top = top;
  bool any = false;
  c.lo.assign(size_t(bottom - top), std::numeric_limits<int>::max());
  c.hi.assign(size_t(bottom - top), -1);
  c.whole.assign(size_t(bottom - top) + 1, 0);
  const int firstCol = int(std::floor((0 - x0) / block));
  const int lastCol = int(std::floor((width - 1 - x0) / block));
  for (int y = top; y < bottom;) {
    const int by = int(std::floor((y - y0) / block));
    const int next = std::min(bottom, int(y0) + (by + 1) * block);
    // The longest run of covered blocks over the columns.
    const float* line = &d[size_t(by) * size_t(cols)];
    int best = -1, bestEnd = -1;
    for (int bx = firstCol; bx <= lastCol;) {
      if (!(line[bx] <= limit)) {
        ++bx;
        continue;
      }
      int e = bx;
      while (e + 1 <= lastCol && line[e + 1] <= limit) ++e;
      if (e - bx > bestEnd - best) {
        best = bx;
        bestEnd = e;
      }
      bx = e + 1;
    }
    if (best >= 0) {
      const int lo = std::max(0, int(x0) + best * block);
      int hi = std::min(width - 1, int(x0) + (bestEnd + 1) * block - 1);
      if (lo == 0 && hi == width - 1) hi = width + 1;
      for (int r = y; r < next; ++r) {
        c.lo[size_t(r - top)] = lo;
        c.hi[size_t(r - top)] = hi;
      }
      any = true;
    }
    y = next;
  }
  for (int r = top; r < bottom; ++r) {
    const size_t i = size_t(r - top);
    c.whole[i + 1] = c.whole[i] + (c.lo[i] == 0 && c.hi[i] == width + 1 ? 1 : 0);
  }
  return any;
}

}  // namespace raster
