#include "plot/plot_model.h"

#include <algorithm>
#include <cmath>

bool PlotModel::IsFinite() const {
  if (!std::isfinite(extent)) return false;
  for (const PlotCurve& curve : curves)
    for (const Pointf& p : curve.points)
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  return true;
}

bool PlotLayers::IsFinite() const {
  for (const PlotModel& layer : *this)
    if (!layer.IsFinite()) return false;
  return true;
}

double PlotLayers::Extent() const {
  if (empty()) return 0;
  double extent = first_->extent;
  for (const PlotModel& layer : *this) {
    // Returned at once, as std::max(extent, NaN) would keep extent and hide the NaN.
    if (!std::isfinite(layer.extent)) return layer.extent;
    extent = std::max(extent, layer.extent);
  }
  return extent;
}

void PlotModel::Replace(const CurveParams& params, CurveGeometry geometry) {
  curves.clear();
  extent = geometry.extent;
  rollingRadius = geometry.rollingRadius;
  gradientFill = params.gradientFill;
  fillBack1 = params.fillBack1;
  fillBack2 = params.fillBack2;
  PlotCurve& curve = curves.emplace_back();
  curve.points = std::move(geometry.points);
  curve.lineColor = params.lineColor;
  curve.fillMain1 = params.fillMain1;
  curve.fillMain2 = params.fillMain2;
  curve.penWidth = params.penWidth;
  curve.rolling = geometry.rolling;
}

// The result views either curve.points or closed, so both must outlive it; closed is filled only
// when the curve is cut.
std::span<const Pointf> OnceRound(const PlotCurve& curve, std::vector<Pointf>& closed) {
  const RollingCircle& rc = curve.rolling;
  if (rc.tracings <= 1 || rc.samples <= 1 || curve.points.size() != size_t(rc.samples) + 1)
    return curve.points;
  const double closes = rc.sweep / double(rc.tracings);
  // With 99 evenly spaced samples over 3 tracings, count starts at 34; point 33 lies on the
  // closing angle and is dropped, and the first point then closes the round.
  int32_t count = rc.samples / rc.tracings + 1;
  while (count > 1 && rc.SampleAngle(count - 1) >= closes) --count;
  closed.assign(curve.points.begin(), curve.points.begin() + count);
  closed.push_back(curve.points.front());
  return closed;
}
