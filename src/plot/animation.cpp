#include "plot/animation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A thin unfilled line.
PlotCurve Line(std::vector<Pointf> points) {
  PlotCurve c;
  c.points = std::move(points);
  c.lineColor = kConstructionColor;
  c.penWidth = kConstructionWidth;
  return c;  // fills stay Null: nothing filled
}

// A filled dot, with no line. With the plot's gradient on, a gradient of one
// colour is that colour.
PlotCurve Dot(Pointf at, double radius, Color color) {
  PlotCurve c;
  c.points = CirclePoints(at, radius);
  c.fillMain1 = color;
  c.fillMain2 = color;
  return c;
}

}  // namespace

double ClampPosition(double position) {
  if (!(position > 0)) return 0;  // NaN too
  return position < 1 ? position : 1;
}

RosettePosition CopyAt(size_t copies, double position) {
  position = ClampPosition(position);
  if (copies <= 1) return {0, position};
  if (position >= 1) return {copies - 1, 1.0};
  // Copy k rolls over [k / N, (k + 1) / N).
  const double scaled = position * double(copies);
  const size_t copy = std::min(copies - 1, size_t(scaled));
  return {copy, std::min(1.0, scaled - double(copy))};
}

double RollingTurns(const PlotModel& model) {
  double sweep = 0;
  // A line no wheel draws (a blend's) takes as long as one turn.
  for (const PlotCurve& curve : model.curves) sweep += curve.rolling.base ? curve.rolling.sweep : 2 * std::numbers::pi;
  return sweep / (2 * std::numbers::pi);
}

RollingFrame FrameOf(const PlotCurve& curve, double position) {
  const RollingCircle& rc = curve.rolling;
  position = ClampPosition(position);
  RollingFrame f;
  f.theta = position * rc.sweep;
  f.baseRadius = std::abs(rc.baseRadius);
  f.rollingRadius = std::abs(rc.rollingRadius);
  f.centre = rc.Centre(f.theta);
  f.pen = rc.Pen(f.theta);
  if (curve.points.empty()) return f;
  if (!rc.base) {
    // No wheel draws it: the pen goes along the points evenly.
    const double at = position * double(curve.points.size() - 1);
    const size_t done = std::min(curve.points.size(), size_t(std::floor(at)) + 1);
    f.traced.assign(curve.points.begin(), curve.points.begin() + std::ptrdiff_t(done));
    const double share = at - std::floor(at);
    if (done < curve.points.size() && share > 0) {
      const Pointf a = curve.points[done - 1], b = curve.points[done];
      f.traced.push_back({a.x + share * (b.x - a.x), a.y + share * (b.y - a.y)});
    }
    f.pen = f.centre = f.traced.back();
    return f;
  }

  // The samples at angles up to theta; the sample of the whole sweep is the
  // closing copy of the first point.
  const size_t last = curve.points.size() - 1;
  const size_t done = position >= 1 ? last + 1 : rc.TracedPoints(position, last);
  f.traced.assign(curve.points.begin(), curve.points.begin() + std::ptrdiff_t(done));
  if (position >= 1) {
    f.pen = curve.points.back();
  } else if (f.traced.empty() || !(f.traced.back() == f.pen)) {
    f.traced.push_back(f.pen);
  }
  return f;
}

namespace {

// The layer's back disc, the copies before `rolling.copy` finished and that
// copy traced so far, without its fills; the copies after it not yet drawn.
PlotModel TracedPart(const PlotModel& model, const RosettePosition& rolling, RollingFrame& frame) {
  PlotModel part;
  part.name = model.name;
  part.extent = model.extent;
  part.gradientFill = model.gradientFill;
  part.fillBack1 = model.fillBack1;
  part.fillBack2 = model.fillBack2;
  if (model.curves.empty()) return part;
  part.curves.assign(model.curves.begin(), model.curves.begin() + std::ptrdiff_t(rolling.copy));
  const PlotCurve& curve = model.curves[rolling.copy];
  frame = FrameOf(curve, rolling.position);
  if (frame.traced.size() >= 2) {
    PlotCurve& traced = part.curves.emplace_back();
    traced.points = std::move(frame.traced);
    traced.lineColor = curve.lineColor;
    traced.shade = curve.shade;
    traced.penWidth = curve.penWidth;
  }
  return part;
}

// The rolling copy's circles, arm and dots; each more arm a circle round
// its joint and its radius, chained, the pen at the end.
void AddConstruction(const PlotCurve& curve, const RollingFrame& f, PlotModel& to) {
  if (!curve.rolling.base) {  // a line no wheel draws: only its pen
    to.curves.push_back(Dot(f.pen, std::max(3.5, curve.penWidth * 0.5 + 2.0), kPenDotColor));
    return;
  }
  const RollingCircle& rc = curve.rolling;
  const std::vector<Pointf> joints = rc.arms ? rc.Joints(f.theta) : std::vector<Pointf>{};
  if (rc.roulette) {
    // The base the wheel rolls around.
    to.curves.push_back(Line(rc.Outline()));
    to.curves.push_back(Line(CirclePoints(f.centre, f.rollingRadius)));
    to.curves.push_back(Line({f.centre, joints.size() > 1 ? joints[1] : f.pen}));
    to.curves.push_back(Dot(f.centre, kCentreDotRadius, kConstructionColor));
  }
  if (rc.arms && !joints.empty()) {
    const size_t first = rc.roulette ? 1 : 0;
    for (size_t k = 0; k < rc.arms->size() && first + k + 1 < joints.size(); ++k) {
      const double length = (*rc.arms)[k].length;
      if (length == 0) continue;
      to.curves.push_back(Line(CirclePoints(joints[first + k], length)));
      to.curves.push_back(Line({joints[first + k], joints[first + k + 1]}));
    }
  }
  // The dot shows past a wide line.
  to.curves.push_back(Dot(f.pen, std::max(3.5, curve.penWidth * 0.5 + 2.0), kPenDotColor));
}

}  // namespace

DesignPlot AnimationFrameDesign(PlotLayers layers, size_t rolling, double position) {
  position = ClampPosition(position);
  if (position >= 1 || rolling >= layers.size()) return DesignPlot(layers.begin(), layers.end());
  // The rolling layer is made anew, not copied first.
  DesignPlot frame;
  frame.reserve(layers.size() + 1);
  const RosettePosition at = CopyAt(layers[rolling].curves.size(), position);
  RollingFrame rollingFrame;
  for (size_t i = 0; i < layers.size(); ++i)
    frame.push_back(i == rolling ? TracedPart(layers[i], at, rollingFrame) : layers[i]);
  // Its own layer without a back disc or a name: nothing of it covers the
  // picture, and files that keep layers apart have no layer of it.
  PlotModel& construction = frame.emplace_back();
  construction.extent = layers[rolling].extent;
  construction.fillBack1 = construction.fillBack2 = Color::Null();
  if (!layers[rolling].curves.empty())
    AddConstruction(layers[rolling].curves[at.copy], rollingFrame, construction);
  return frame;
}
