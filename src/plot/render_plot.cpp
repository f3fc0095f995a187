#include "plot/render_plot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numbers>

namespace {

// How far from the centre a line paints to each side (plot units, y down).
struct InkReach {
  double left = 0, right = 0, up = 0, down = 0;
  bool inked = false;  // any line at all

  void Extend(double x, double y) {
    inked = true;
    left = std::max(left, -x);
    right = std::max(right, x);
    up = std::max(up, -y);
    down = std::max(down, y);
  }
};

// The corners of each segment's stroke and the tips of the mitred joins
// (Painter::Stroke bevels past kMiterLimit; a repeated point, which the
// painters drop, is taken as no turn), each as a point of the line and the
// pen's offset from it: visit(px, py, ox, oy) for the ink at (px + ox, py + oy).
// The offsets depend only on the line's directions and the pen, so they
// stay as they are when the points are scaled.
template <typename Visit>
void VisitInk(const PlotCurve& curve, Visit&& visit) {
  const std::vector<Pointf>& p = curve.points;
  const size_t n = p.size();
  const double half = curve.penWidth / 2.0;
  for (size_t i = 0; i + 1 < n; ++i) {
    const double dx = p[i + 1].x - p[i].x, dy = p[i + 1].y - p[i].y;
    const double length = std::hypot(dx, dy);
    if (!(length > 0)) continue;
    const double nx = -dy / length * half, ny = dx / length * half;
    for (const Pointf& end : {p[i], p[i + 1]})
      for (const double s : {-1.0, 1.0}) visit(end.x, end.y, s * nx, s * ny);
  }
  // A line that ends on its start is joined there too.
  const bool joined = n > 2 && p.front() == p.back();
  for (size_t i = joined ? 0 : 1; i + 1 < n; ++i) {
    const Pointf& before = i > 0 ? p[i - 1] : p[n - 2];
    const double ux = p[i].x - before.x, uy = p[i].y - before.y;
    const double vx = p[i + 1].x - p[i].x, vy = p[i + 1].y - p[i].y;
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    if (!(lu > 0 && lv > 0)) continue;
    // 1 / cos(turn / 2): the miter's length in half pens.
    const double miter = std::sqrt(2.0 / (1.0 + (ux * vx + uy * vy) / (lu * lv)));
    if (!(miter <= kMiterLimit)) continue;
    // The tip lies on the bisector of the two normals, outside the turn.
    const double bx = -uy / lu - vy / lv, by = ux / lu + vx / lv;
    const double bl = std::hypot(bx, by);
    if (!(bl > 0)) continue;
    const double out = (ux * vy - uy * vx > 0 ? -1.0 : 1.0) * half * miter / bl;
    visit(p[i].x, p[i].y, bx * out, by * out);
  }
}

void ExtendByLine(InkReach& reach, const PlotCurve& curve) {
  VisitInk(curve, [&reach](double px, double py, double ox, double oy) { reach.Extend(px + ox, py + oy); });
}

// 10 pixels around the disc, or room for the widest line.
double SideMargin(PlotLayers layers) {
  double margin = 10.0;
  for (const PlotModel& layer : layers)
    for (const PlotCurve& curve : layer.curves) margin = std::max(margin, PenMargin(curve.penWidth, 10.0));
  return margin;
}

int SideOf(double extent, double margin, const InkReach& reach) {
  double side = std::trunc(extent * 2.0 + 2.0 * margin);
  // Out of the int range the side is meaningless; callers refuse it anyway.
  if (!std::isfinite(side)) return 0;
  // That side is truncated and the centre floored to a whole pixel, which
  // can take up to a pixel and a half from the margin, and a mitred join
  // reaches past half the pen: where the ink would come into the outermost
  // rows or columns, the side grows to keep it a whole pixel clear of them.
  // Left of and above the centre lie side / 2 pixels (rounded down), right
  // of and below it the rest.
  if (reach.inked) {
    const double before = std::ceil(std::max(reach.left, reach.up) + 1.0);
    const double after = std::ceil(std::max(reach.right, reach.down) + 1.0);
    side = std::max({side, 2.0 * before, 2.0 * after - 1.0});
    if (!std::isfinite(side)) return 0;
  }
  constexpr double kLow = std::numeric_limits<int>::min();
  constexpr double kHigh = std::numeric_limits<int>::max();
  return side < kLow ? std::numeric_limits<int>::min()
                     : side > kHigh ? std::numeric_limits<int>::max() : int(side);
}

// Each point of ink as what it reaches to the left, right, up and down
// (ways 0 to 3): scale * a + b for the points scaled, b the pen's part.
template <typename Take>
void ForEachInk(PlotLayers layers, Take&& take) {
  for (const PlotModel& layer : layers)
    for (const PlotCurve& curve : layer.curves)
      VisitInk(curve, [&take](double px, double py, double ox, double oy) {
        take(0, -px, -ox);
        take(1, px, ox);
        take(2, -py, -oy);
        take(3, py, oy);
      });
}

}  // namespace

int ExportImageSide(PlotLayers layers) {
  InkReach reach;
  for (const PlotModel& layer : layers)
    for (const PlotCurve& curve : layer.curves) ExtendByLine(reach, curve);
  // A plot made for a picture of a given side may ask for a side one wider.
  int side = SideOf(layers.Extent(), SideMargin(layers), reach);
  for (const PlotModel& layer : layers) side = std::max(side, layer.leastSide);
  return side;
}

ScaledExportSide::ScaledExportSide(PlotLayers layers)
    : layers_(layers), extent_(layers.Extent()), margin_(SideMargin(layers)) {
  ForEachInk(layers_, [this](int way, double a, double b) {
    Way& w = ways_[way];
    w.most = std::max(w.most, a);
    w.offset = std::max(w.offset, std::abs(b));
    inked_ = true;
  });
}

int ScaledExportSide::Bound(double scale, double sign) const {
  InkReach reach;
  reach.inked = inked_;
  double* reaches[4] = {&reach.left, &reach.right, &reach.up, &reach.down};
  // The farthest point reaches at least its own place less the largest
  // pen's part, and no point more than that place plus it.
  for (int i = 0; i < 4; ++i)
    if (inked_) *reaches[i] = std::max(0.0, scale * ways_[i].most + sign * ways_[i].offset);
  return SideOf(extent_ * scale, margin_, reach);
}

int ScaledExportSide::At(double scale, double extent) const {
  InkReach reach;
  for (const PlotModel& layer : layers_)
    for (const PlotCurve& curve : layer.curves)
      VisitInk(curve, [&reach, scale](double px, double py, double ox, double oy) {
        reach.Extend(scale * px + ox, scale * py + oy);
      });
  return SideOf(extent, margin_, reach);
}

namespace {

// How far each run of one colour reaches on into the next, beyond half its
// pen: past the anti-aliased edge of the next run's butt end, which then
// covers it, on the inside of a bend too (where the ends of a wide pen lie
// closer together), and with the join into the next segment drawn as the
// one line would draw it.
constexpr double kRunOverlap = 1.5;

// A line whose colour runs along it: each run of one colour stroked on its
// own, a little into the next, the later on top as the pen draws them.
// `scratch` holds the runs' points.
void StrokeShaded(Painter& painter, const PlotCurve& curve, std::span<const Pointf> points, double cx, double cy,
                  ShadedLine& shaded, std::vector<Pointf>& run) {
  ShadeLine(*curve.shade, points, shaded);
  const std::vector<Pointf>& p = shaded.points;
  const double width = double(curve.penWidth);
  if (shaded.runs.size() <= 1) {
    painter.Polyline(points, cx, cy);
    painter.Stroke(width, shaded.runs.empty() ? curve.lineColor : shaded.runs.front().color);
    return;
  }
  const bool closed = p.size() > 2 && p.front() == p.back();
  for (size_t r = 0; r < shaded.runs.size(); ++r) {
    const size_t begin = shaded.runs[r].begin;
    const size_t end = r + 1 < shaded.runs.size() ? shaded.runs[r + 1].begin : p.size() - 1;
    run.assign(p.begin() + std::ptrdiff_t(begin), p.begin() + std::ptrdiff_t(end) + 1);
    // On into the next run (round the start on a closed line).
    double left = kRunOverlap + width / 2;
    size_t i = end;
    for (size_t steps = 0; left > 0 && steps < p.size(); ++steps) {
      size_t next = i + 1;
      if (next >= p.size()) {
        if (!closed) break;
        next = 1;
        i = 0;
      }
      const double dx = p[next].x - p[i].x, dy = p[next].y - p[i].y;
      const double length = std::hypot(dx, dy);
      if (length >= left) {
        run.push_back({p[i].x + dx * (left / length), p[i].y + dy * (left / length)});
        break;
      }
      run.push_back(p[next]);
      left -= length;
      i = next;
    }
    painter.Polyline(run, cx, cy);
    painter.Stroke(width, shaded.runs[r].color);
  }
}

void RenderLayer(Painter& painter, const PlotModel& model, double cx, double cy) {
  const double extent = model.extent;

  if (std::isfinite(extent)) {
    painter.Move(cx + extent, cy);
    painter.Arc(cx, cy, extent, extent, 0.0, 2.0 * std::numbers::pi);
    painter.Close();
    if (model.gradientFill) {
      painter.FillRadial(cx, cy, extent, model.fillBack1, model.fillBack2, GradientStyle::Pad);
    } else {
      painter.Fill(model.fillBack1);
    }
  }

  std::vector<Pointf> once;
  ShadedLine shaded;
  std::vector<Pointf> run;
  for (const PlotCurve& curve : model.curves) {
    if (curve.points.empty()) continue;
    // A line that goes round itself is drawn round once: its rounds lie on
    // one another, and each again would only darken the line's edge and
    // flip the fill's parity in slivers along it.
    const std::span<const Pointf> points = OnceRound(curve, once);
    // The last point lies on the first: no Close.
    if (curve.shade) {
      StrokeShaded(painter, curve, points, cx, cy, shaded, run);
      painter.Polyline(points, cx, cy);
    } else {
      painter.NextStrokeWidth(double(curve.penWidth));
      if (curve.turnOfFirst)
        painter.TurnedPolyline(points, *curve.turnOfFirst, cx, cy);
      else
        painter.Polyline(points, cx, cy);
    }
    if (!curve.shade) painter.Stroke(double(curve.penWidth), curve.lineColor);
    // Rounds of an even number enclose every region an even number of
    // times: the even-odd fill leaves it all to the back disc.
    if (curve.rolling.tracings % 2 == 0 && points.size() < curve.points.size()) continue;
    painter.EvenOdd(true);
    if (model.gradientFill) {
      painter.FillRadial(cx, cy, extent, curve.fillMain1, curve.fillMain2, GradientStyle::Reflect);
    } else {
      painter.Fill(curve.fillMain1);
    }
  }
}

}  // namespace

void RenderPlot(Painter& painter, PlotLayers layers, int width, int height) {
  painter.Clear(Color(255, 255, 255));
  const double cx = double(width / 2);
  const double cy = double(height / 2);
  for (const PlotModel& layer : layers) {
    // A plot without a name is no layer of a design: nothing to keep apart.
    const bool named = !layer.name.empty();
    if (named) painter.BeginLayer(layer.name);
    RenderLayer(painter, layer, cx, cy);
    if (named) painter.EndLayer();
  }
}

std::optional<ImageBuffer> RenderPlotImage(PlotLayers layers) {
  if (!std::isfinite(layers.Extent())) return std::nullopt;
  const int side = ExportImageSide(layers);
  if (side < 1 || side > kMaxExportSide) return std::nullopt;
  try {
    std::optional<ImageBuffer> image(std::in_place, side, side);
    BufferPainter painter(*image, 1.0);
    RenderPlot(painter, layers, side, side);
    return image;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}
