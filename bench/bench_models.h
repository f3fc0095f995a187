#pragma once

#include "plot/curve.h"
#include "plot/plot_model.h"
#include "plot_models.h"

// The first start's curve with another P (and Q), as one rebuild makes it
// at no particular view size.
inline PlotModel FirstStartModel(int valueP, int valueQ = CurveParams().valueQ) {
  CurveParams raw;
  raw.valueP = valueP;
  raw.valueQ = valueQ;
  return RebuiltModel(raw);
}
