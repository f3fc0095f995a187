#include "plot/animation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A circle as a closed polyline, its segments short enough (about 3 plot
// units) that it reads as round at any radius; a whole circle is cheap next
// to the curve of a large P.
std::vector<Pointf> CirclePoints(Pointf centre, double radius) {
  const int segments =
      std::clamp(int(std::ceil(2 * std::numbers::pi * std::abs(radius) / 3.0)), 24, 2048);
  std::vector<Pointf> points(size_t(segments) + 1);
  for (int i = 0; i < segments; ++i) {
    const double a = 2 * std::numbers::pi * double(i) / double(segments);
    points[size_t(i)] = {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)};
  }
  points.back() = points.front();
  return points;
}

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

  // The samples at angles up to theta; the sample of the whole sweep is the
  // closing copy of the first point.
  const size_t last = curve.points.size() - 1;
  size_t done = 0;
  if (position >= 1) {
    done = last + 1;
  } else if (rc.samples > 0) {
    done = std::min(last, size_t(std::floor(position * double(rc.samples)))) + 1;
    // The floor may land one past a sample whose angle rounds above theta.
    while (done > 1 && rc.SampleAngle(int32_t(done - 1)) > f.theta) --done;
  }
  f.traced.assign(curve.points.begin(), curve.points.begin() + std::ptrdiff_t(done));
  if (position >= 1) {
    f.pen = curve.points.back();
  } else if (f.traced.empty() || !(f.traced.back() == f.pen)) {
    f.traced.push_back(f.pen);
  }
  return f;
}

PlotModel AnimationFrameModel(const PlotModel& model, double position) {
  position = ClampPosition(position);
  if (position >= 1) return model;

  PlotModel frame;
  frame.extent = model.extent;
  frame.gradientFill = model.gradientFill;
  frame.fillBack1 = model.fillBack1;
  frame.fillBack2 = model.fillBack2;
  for (const PlotCurve& curve : model.curves) {
    RollingFrame f = FrameOf(curve, position);
    if (f.traced.size() >= 2) {
      PlotCurve& traced = frame.curves.emplace_back();
      traced.points = std::move(f.traced);
      traced.lineColor = curve.lineColor;
      traced.penWidth = curve.penWidth;
    }
    frame.curves.push_back(Line(CirclePoints({0, 0}, f.baseRadius)));
    frame.curves.push_back(Line(CirclePoints(f.centre, f.rollingRadius)));
    frame.curves.push_back(Line({f.centre, f.pen}));
    frame.curves.push_back(Dot(f.centre, kCentreDotRadius, kConstructionColor));
    // The dot shows past a wide line.
    frame.curves.push_back(Dot(f.pen, std::max(3.5, curve.penWidth * 0.5 + 2.0), kPenDotColor));
  }
  return frame;
}
