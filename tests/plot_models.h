#pragma once

#include "plot/curve.h"
#include "plot/plot_model.h"

// The plot one rebuild makes of these inputs; the view size matters only to
// Zoom to Fit.
inline PlotModel RebuiltModel(const CurveParams& raw, int viewW = 0, int viewH = 0) {
  const NormalisedParams n = NormaliseParams(raw);
  PlotModel model;
  model.Replace(n.params, GenerateCurve(n.params, viewW, viewH));
  return model;
}

// The same (the first start's by default), with Zoom to Fit on exactly when
// a view size is given.
inline PlotModel BuiltModel(const CurveParams& raw = CurveParams(), int viewW = 0, int viewH = 0) {
  CurveParams p = raw;
  p.zoomToFit = viewW > 0;
  return RebuiltModel(p, viewW, viewH);
}
