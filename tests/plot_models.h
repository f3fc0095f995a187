#pragma once

#include "plot/curve.h"
#include "plot/plot_model.h"

// The plot one rebuild makes of these inputs (the first start's by default);
// a view size other than 0 x 0 turns on Zoom to Fit.
inline PlotModel BuiltModel(const CurveParams& raw = CurveParams(), int viewW = 0, int viewH = 0) {
  CurveParams p = raw;
  p.zoomToFit = viewW > 0;
  const NormalisedParams n = NormaliseParams(p);
  PlotModel model;
  model.Replace(n.params, GenerateCurve(n.params, viewW, viewH));
  return model;
}
