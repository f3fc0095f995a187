#pragma once

#include <cstdint>
#include <vector>

#include "base/color.h"
#include "base/pointf.h"
#include "plot/curve.h"

struct PlotCurve {
  std::vector<Pointf> points;  // closed polyline in plot units
  Color lineColor;
  Color fillMain1;
  Color fillMain2;
  int32_t penWidth = 1;
  RollingCircle rolling;  // the circles that draw it, for the animation
};

// The one plot of the program: BuildPlot replaces its content, painting and
// the commands read it.
struct PlotModel {
  std::vector<PlotCurve> curves;
  double extent = 0;
  bool gradientFill = false;
  Color fillBack1;
  Color fillBack2;

  void Clear() { *this = PlotModel(); }
  // Whether the extent and every point of every curve are finite numbers;
  // a plot that is not cannot be drawn or written.
  bool IsFinite() const;
  // The whole content of one rebuild: its single curve and the back disc.
  void Replace(const CurveParams& params, CurveGeometry geometry);
};

PlotModel& ThePlotModel();
