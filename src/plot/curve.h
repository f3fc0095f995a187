#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/pointf.h"
#include "plot/layer_inputs.h"
#include "plot/track.h"

// Where the circles of a curve stand, after zoom: the sample of angle theta
// (of the rolling circle's centre about the base centre) is Pen(theta), so
// the animation's arm ends exactly on the curve's points.
struct RollingCircle {
  double baseRadius = 0;      // R
  double rollingRadius = 0;   // r, signed: negative inside the base circle
  double armLength = 0;       // d, from the rolling centre to the pen
  double centreDistance = 0;  // B = r + R, signed
  double turnRate = 0;        // k = B / r, the arm's angle over theta
  double sweep = 0;           // the angle of the whole curve, 2 pi P
  int32_t samples = 0;        // n: the points are Pen(SampleAngle(i)), i < n, and the first again
  // gcd(P, Q): the line closes after sweep / tracings and goes round itself
  // this many times in all.
  int32_t tracings = 1;
  // A rosette's copy turned about the base centre, counter-clockwise on
  // screen: the cosine and sine of its angle.
  double turnCos = 1.0;
  double turnSin = 0.0;
  // The track when it is not the circle: theta is then the share of the
  // rounds gone, 2 pi a round, and the circles stand at the arc length
  // theta / (2 pi) * perimeter; centreDistance and turnRate are unused.
  std::shared_ptr<const TrackPath> track;

  double SampleAngle(int32_t i) const;
  Pointf Centre(double theta) const;
  Pointf Pen(double theta) const;
  // The point of sample i: Pen(SampleAngle(i)), on a track worked out from
  // the sample's place on its piece.
  Pointf SamplePen(int32_t i) const;
  // How many samples lie at angles up to theta.
  int32_t SamplesUpTo(double theta) const;
  // The track as a closed polyline, turned as the curve is; none for the
  // circle.
  std::vector<Pointf> TrackOutline() const;
};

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
// Its extent, to the last bit, without keeping its points (a circle's
// needs none).
double TurnedCurveExtent(const CurveParams& params, std::optional<double> scale, double turnDegrees);

// The rolling circle's radius, signed (negative inside), before zoom: on a
// track, perimeter * P / (2 pi Q).
double RollingRadius(const CurveParams& params);

// Whether the curve rolls around a track that is not the circle.
bool IsTrackCurve(const CurveParams& params);
// The track of the curve at scale 1 (IsTrackCurve).
TrackPath CurveTrack(const CurveParams& params);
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
