#include "lines/hatch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

HatchGrid::HatchGrid(double spacing, double angleDegrees) : spacing_(spacing) {
  valid_ = spacing > 0 && std::isfinite(spacing) && std::isfinite(angleDegrees);
  if (!valid_) return;
  const double a = angleDegrees * std::numbers::pi / 180.0;
  c_ = std::cos(a);
  s_ = std::sin(a);
}

bool HatchGrid::Range(Pointf a, Pointf b, double& k0, double& k1) const {
  k0 = std::ceil(a.y / spacing_);
  k1 = std::ceil(b.y / spacing_) - 1;
  return k1 >= k0 && std::abs(k0) <= 1e15 && std::abs(k1) <= 1e15;
}

int64_t HatchGrid::Crossed(Pointf p, Pointf q) const {
  if (!valid_) return 0;
  Pointf a = ToFrame(p), b = ToFrame(q);
  if (!(a.y != b.y) || !std::isfinite(a.x + a.y + b.x + b.y)) return 0;
  if (b.y < a.y) std::swap(a, b);
  double k0 = 0, k1 = 0;
  return Range(a, b, k0, k1) ? int64_t(k1 - k0) + 1 : 0;
}

int64_t HatchGrid::Crossings(std::span<const Pointf> ring) const {
  const size_t n = ring.size();
  if (n < 2) return 0;
  int64_t count = 0;
  for (size_t i = 0; i < n; ++i) count += Crossed(ring[i], ring[(i + 1) % n]);
  return count;
}

int64_t HatchCrossings(std::span<const HatchRegion> regions, double spacing, double angleDegrees) {
  const HatchGrid grid(spacing, angleDegrees);
  int64_t count = 0;
  for (const HatchRegion& region : regions)
    for (const std::span<const Pointf> ring : region.rings) count += grid.Crossings(ring);
  return count;
}

namespace {

// A side of a region in the hatch's frame, a.y < b.y.
struct Edge {
  Pointf a, b;
  uint32_t region;
};

// Where a line crosses a side: u along the line.
struct Crossing {
  double u;
  const Edge* edge;
};

// A line's crossings put in order of u by buckets over their span (a
// rosette's copies cross each line tens of thousands of times), then by
// insertion within the buckets; the buckets' memory kept from line to line.
class RowOrder {
 public:
  void operator()(std::vector<Crossing>& row) {
    double lo = row.front().u, hi = lo;
    for (const Crossing& c : row) lo = std::min(lo, c.u), hi = std::max(hi, c.u);
    const size_t n = row.size();
    if (n > 32 && hi > lo) {
      const double perBucket = double(n) / (hi - lo);
      auto bucket = [&](double u) { return std::min(n - 1, size_t((u - lo) * perBucket)); };
      bucketStart_.assign(n + 1, 0);
      for (const Crossing& c : row) ++bucketStart_[bucket(c.u) + 1];
      for (size_t b = 1; b <= n; ++b) bucketStart_[b] += bucketStart_[b - 1];
      sorted_.resize(n);
      for (const Crossing& c : row) sorted_[bucketStart_[bucket(c.u)]++] = c;
      row.swap(sorted_);
    }
    for (size_t i = 1; i < n; ++i) {
      const Crossing c = row[i];
      size_t j = i;
      for (; j > 0 && c.u < row[j - 1].u; --j) row[j] = row[j - 1];
      row[j] = c;
    }
  }

 private:
  std::vector<Crossing> sorted_;
  std::vector<uint32_t> bucketStart_;
};

// Along one line's ordered crossings, each span inside a painted region
// and no cut one: emit(from u, to u). `parity` is each region's even-odd
// count, back to even after the line.
template <typename Emit>
void InsideSpans(const std::vector<Crossing>& row, std::span<const HatchRegion> regions, std::vector<int>& parity,
                 Emit emit) {
  int painted = 0, cut = 0;
  double start = 0;
  bool inside = false;
  for (const Crossing& x : row) {
    const uint32_t region = x.edge->region;
    const int change = (parity[region] ^= 1) ? 1 : -1;
    (regions[region].cut ? cut : painted) += change;
    const bool now = painted > 0 && cut == 0;
    if (now && !inside) start = x.u;
    if (!now && inside && x.u > start) emit(start, x.u);
    inside = now;
  }
}

}  // namespace

std::vector<Polyline> HatchLines(std::span<const HatchRegion> regions, double spacing, double angleDegrees,
                                 size_t maxLines, size_t* made, Pointf through) {
  std::vector<Polyline> lines;
  size_t count = 0;
  if (made) *made = 0;
  const HatchGrid grid(spacing, angleDegrees);
  if (!grid.Valid()) return lines;
  const double c = grid.c_, s = grid.s_;
  // In the hatch's own frame the lines run along u, at v = k * spacing.
  // The grid's lines at v = k * spacing from `through`.
  const double v0 = grid.ToFrame(through).y;
  auto fromFrame = [&](double u, double v) { return Pointf{u * c - (v + v0) * s, u * s + (v + v0) * c}; };

  std::vector<Edge> edges;
  int64_t lowK = std::numeric_limits<int64_t>::max(), highK = std::numeric_limits<int64_t>::min();
  for (uint32_t r = 0; r < regions.size(); ++r) {
    for (const std::span<const Pointf> ring : regions[r].rings) {
      const size_t n = ring.size();
      if (n < 2) continue;
      for (size_t i = 0; i < n; ++i) {
        // The closing side from the last point to the first, where they differ.
        Pointf p = grid.ToFrame(ring[i]), q = grid.ToFrame(ring[(i + 1) % n]);
        p.y -= v0, q.y -= v0;
        if (!(p.y != q.y) || !std::isfinite(p.x + p.y + q.x + q.y)) continue;
        Edge e = p.y < q.y ? Edge{p, q, r} : Edge{q, p, r};
        double k0 = 0, k1 = 0;
        if (!grid.Range(e.a, e.b, k0, k1)) continue;
        lowK = std::min(lowK, int64_t(k0));
        highK = std::max(highK, int64_t(k1));
        edges.push_back(e);
      }
    }
  }
  if (edges.empty()) return lines;

  // Line by line over the edges sorted by where they start, keeping those
  // that reach the line.
  RowOrder order;
  std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) { return x.a.y < y.a.y; });
  std::vector<Crossing> row;
  std::vector<int> parity(regions.size(), 0);
  size_t nextEdge = 0;
  for (int64_t k = lowK; k <= highK; ++k) {
    const double v = double(k) * spacing;
    std::erase_if(row, [v](const Crossing& c) { return !(v < c.edge->b.y); });
    while (nextEdge < edges.size() && edges[nextEdge].a.y <= v) row.push_back({0, &edges[nextEdge++]});
    if (row.empty()) {
      if (nextEdge < edges.size()) k = std::max(k, int64_t(std::ceil(edges[nextEdge].a.y / spacing)) - 1);
      continue;
    }
    for (Crossing& c : row) {
      const Edge& e = *c.edge;
      c.u = e.a.x + (v - e.a.y) / (e.b.y - e.a.y) * (e.b.x - e.a.x);
    }
    order(row);
    InsideSpans(row, regions, parity, [&](double from, double to) {
      // Past the most, counted only: what is kept is no use.
      if (++count <= maxLines) {
        lines.push_back({{fromFrame(from, v), fromFrame(to, v)}});
      } else if (!lines.empty()) {
        lines = {};
      }
    });
  }
  if (made) *made = count;
  return lines;
}

namespace {

// A fill's colour as hatched: its own, a gradient's first (or its other
// where the first is Null); Null where it paints nothing.
Color HatchColor(bool gradient, Color first, Color second) {
  if (!first.IsNull()) return first;
  return gradient ? second : Color::Null();
}

// A circle as a ring of points no more than a micrometre from it.
std::vector<Pointf> DiscRing(Pointf centre, double radius) {
  const double sagitta = 0.001;
  const double step = radius > sagitta ? 2.0 * std::acos(1.0 - sagitta / radius) : 1.0;
  const int n = int(std::clamp(std::ceil(2.0 * std::numbers::pi / step), 16.0, 200000.0));
  std::vector<Pointf> ring;
  ring.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    const double a = 2.0 * std::numbers::pi * i / n;
    ring.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
  }
  return ring;
}

// What a layer's fills paint for the hatch: the main fill (Null where
// its curves go round an even number of times and fill nothing) and the
// back disc.
struct LayerFills {
  Color main, back;
  bool disc = false;  // the back disc has a size
};

LayerFills FillsOf(const PlotModel& model) {
  std::vector<Pointf> once;
  bool evenRounds = false;
  for (const PlotCurve& curve : model.curves) {
    const std::span<const Pointf> points = OnceRound(curve, once);
    evenRounds = evenRounds || (curve.rolling.tracings % 2 == 0 && points.size() < curve.points.size());
  }
  const PlotCurve& first = model.curves.front();
  LayerFills fills;
  fills.main = evenRounds ? Color::Null() : HatchColor(model.gradientFill, first.fillMain1, first.fillMain2);
  fills.back = HatchColor(model.gradientFill, model.fillBack1, model.fillBack2);
  fills.disc = std::isfinite(model.extent) && model.extent > 0;
  return fills;
}

// The pen's lines, at most `room` of them (less those made); past it none
// kept and the room gone. Every line is counted into `total`.
void Hatch(LinePen& pen, std::span<const HatchRegion> regions, double spacing, double angle, Pointf through,
           size_t& room, double& total) {
  size_t made = 0;
  pen.lines = HatchLines(regions, spacing, angle, room, &made, through);
  total += double(made);
  room = made > room ? 0 : room - made;
}

// Counter-clockwise as the picture shows it, whichever way y grows.
double HatchAngle(const LineDocument& lines, const LineHatch& hatch) {
  return lines.YUp() ? hatch.angleDegrees : -hatch.angleDegrees;
}

std::vector<Pointf> BackDisc(const LineDocument& lines, const PlotModel& model) {
  return DiscRing(lines.frame->ToMm({0, 0}), model.extent * lines.frame->unitMm);
}

// The pens of a layer's hatched fills: its curves' even-odd insides (all
// rounds, as the picture fills them, every copy's), then the back disc
// where they leave it showing. At most `room` lines, less those made, and
// every line counted into `total` (see Hatch).
std::vector<LinePen> HatchPens(const LineDocument& lines, const LineLayer& layer, const LineHatch& hatch,
                               size_t& room, double& total) {
  std::vector<LinePen> pens;
  const PlotModel& model = *layer.source;
  if (model.curves.empty()) return pens;
  // Each curve as the layer's pen draws it, once round as the picture
  // fills it: the lines meet the outline drawn, and take no copy of the
  // points.
  const LayerFills fills = FillsOf(model);
  std::vector<HatchRegion> regions;
  for (const Polyline& ring : layer.pens.front().lines) regions.push_back({{ring.points}, false});
  const std::string named = layer.name.empty() ? std::string() : layer.name + ' ';
  const double angle = HatchAngle(lines, hatch);
  // The grid through the lower-left corner whichever way y grows, so that
  // a file y down holds the lines of one y up.
  const Pointf through = lines.YUp() ? Pointf{0, 0} : Pointf{0, lines.WidthMm()};
  if (!fills.main.IsNull()) {
    LinePen& pen = pens.emplace_back();
    pen.name = named.empty() ? "Fill" : named + "fill";
    pen.color = fills.main;
    Hatch(pen, regions, hatch.spacing, angle, through, room, total);
  }
  if (!fills.back.IsNull() && fills.disc) {
    // The disc, less what the curves' fills cover over it.
    for (HatchRegion& r : regions) r.cut = true;
    if (fills.main.IsNull()) regions.clear();
    const std::vector<Pointf> disc = BackDisc(lines, model);
    regions.push_back({{disc}, false});
    LinePen& pen = pens.emplace_back();
    pen.name = named.empty() ? "Back fill" : named + "back fill";
    pen.color = fills.back;
    Hatch(pen, regions, hatch.spacing, angle, through, room, total);
  }
  const double least = hatch.leastMm;
  for (LinePen& pen : pens)
    std::erase_if(pen.lines, [least](const Polyline& l) {
      return std::hypot(l.points[1].x - l.points[0].x, l.points[1].y - l.points[0].y) < least;
    });
  std::erase_if(pens, [](const LinePen& p) { return p.lines.empty(); });
  return pens;
}

// Whether each layer has the one pen it was made with, in millimetres.
bool AsMade(const LineDocument& lines) {
  if (!lines.frame) return false;
  for (const LineLayer& layer : lines.layers)
    if (layer.pens.size() != 1 || !layer.source) return false;
  return true;
}

}  // namespace

std::optional<double> HatchFills(LineDocument& lines, const LineHatch& hatch, size_t most) {
  if (!AsMade(lines)) return std::nullopt;
  std::vector<std::vector<LinePen>> hatches;
  size_t room = most;
  double total = 0;
  for (const LineLayer& layer : lines.layers) hatches.push_back(HatchPens(lines, layer, hatch, room, total));
  if (total > double(most)) return total;
  for (size_t i = 0; i < lines.layers.size(); ++i)
    for (LinePen& p : hatches[i]) lines.layers[i].pens.push_back(std::move(p));
  return std::nullopt;
}

int64_t EstimateHatchCrossings(const LineDocument& lines, const LineHatch& hatch) {
  const HatchGrid grid(hatch.spacing, HatchAngle(lines, hatch));
  if (!grid.Valid() || !AsMade(lines)) return 0;
  int64_t total = 0;
  for (const LineLayer& layer : lines.layers) {
    const PlotModel& model = *layer.source;
    if (model.curves.empty()) continue;
    const LayerFills fills = FillsOf(model);
    const bool back = !fills.back.IsNull() && fills.disc;
    // The curves' sides are swept once for the main fill and once more as
    // the back fill's cut.
    const int sweeps = fills.main.IsNull() ? 0 : back ? 2 : 1;
    if (sweeps > 0) {
      int64_t rings = 0;
      for (const Polyline& ring : layer.pens.front().lines) rings += grid.Crossings(ring.points);
      total += rings * sweeps;
    }
    if (back) total += grid.Crossings(BackDisc(lines, model));
  }
  return total;
}

PaintedArea PaintedAreaOf(const LineDocument& lines, const LineLayer& layer) {
  PaintedArea area;
  if (!layer.source || layer.source->curves.empty() || layer.pens.empty() || !lines.frame) return area;
  const LayerFills fills = FillsOf(*layer.source);
  if (!fills.main.IsNull())
    for (const Polyline& ring : layer.pens.front().lines) area.rings.push_back(ring.points);
  if (!fills.back.IsNull() && fills.disc) area.disc = BackDisc(lines, *layer.source);
  return area;
}
