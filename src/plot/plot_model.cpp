#include "plot/plot_model.h"

#include <cmath>

bool PlotModel::IsFinite() const {
  if (!std::isfinite(extent)) return false;
  for (const PlotCurve& curve : curves)
    for (const Pointf& p : curve.points)
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  return true;
}

PlotModel& ThePlotModel() {
  static PlotModel model;
  return model;
}

void PlotModel::Replace(const CurveParams& params, CurveGeometry geometry) {
  curves.clear();
  extent = geometry.extent;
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
