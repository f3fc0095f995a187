#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/pointf.h"
#include "plot/layer_inputs.h"
#include "plot/mechanism.h"
#include "plot/track.h"

// The name the plot and its readers have known the mechanism by.
using RollingCircle = Mechanism;

struct CurveGeometry {
  std::vector<Pointf> points;  // closed: the last point is a copy of the first
  double extent = 0;           // radius of the disc holding the curve, after zoom
  double rollingRadius = 0;    // signed, before zoom
  RollingCircle rolling;       // after zoom
};

// Room left on each side of a curve for its line: the outermost point lies
// half a pen width inside the line's outer edge, and one more pixel holds
// its anti-aliased rim. `least` is the margin thinner pens keep.
inline double PenMargin(int32_t penWidth, double least) {
  const double pen = std::ceil(double(penWidth) / 2.0) + 1.0;
  return pen > least ? pen : least;
}

// Samples the curve of normalised parameters. The view size is used only for
// zoom to fit, which leaves 5 pixels, or PenMargin, on each side.
CurveGeometry GenerateCurve(const CurveParams& params, int viewWidth, int viewHeight);

// The same with the radii multiplied by `scale` before sampling (Zoom to
// Fit), or as they are without one.
CurveGeometry GenerateScaledCurve(const CurveParams& params, std::optional<double> scale);

// The same turned `turnDegrees` counter-clockwise on screen about the base
// centre (y grows downwards).
CurveGeometry GenerateTurnedCurve(const CurveParams& params, std::optional<double> scale, double turnDegrees);

// The points a built mechanism draws, with the wheel's radius before zoom
// for the read-out: the points of the whole line in their order, each on
// its own (a dense line on two threads), and the extent.
CurveGeometry TraceCurve(const Mechanism& mechanism, double rollingRadius);

// The functions below of the inputs alone build a LayerMechanisms each; a
// rebuild keeps one for the layer instead.

// The rolling circle's radius, signed (negative inside), before zoom: on a
// track, perimeter * P / (2 pi Q).
double RollingRadius(const CurveParams& params);

// Whether the curve rolls around a track that is not the circle.
bool IsTrackCurve(const CurveParams& params);
// The points of the curve's line, the closing copy of the first counted.
int64_t CurvePoints(const CurveParams& params);

// The radius of the disc holding the curve at scale 1: on a track, the
// largest distance of its points from the centre.
double CurveExtent(const CurveParams& params);

// The factor Zoom to Fit applies so that a disc of `extent` fits a view of
// viewWidth x viewHeight with 5 units, or PenMargin of `penWidth`, to spare;
// 1 for an extent of 0.
double FitScale(double extent, int32_t penWidth, int viewWidth, int viewHeight);
// The same, or nothing when the points cannot be allocated.
std::optional<CurveGeometry> TryGenerateCurve(const CurveParams& params, int viewWidth, int viewHeight);
