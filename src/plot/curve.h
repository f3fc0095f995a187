#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/color.h"
#include "base/pointf.h"

// Positions of the choices in the curve-type selector.
enum CurveFamily : int32_t {
  Epicycloid = 0,
  Hypocycloid = 1,
  Epitrochoid = 2,
  Hypotrochoid = 3,
};

// The rolling circle runs inside the base circle.
constexpr bool IsInner(int32_t family) { return family == Hypocycloid || family == Hypotrochoid; }
// The tracing point sits at the Draw Radius instead of on the rolling circle.
constexpr bool IsTrochoid(int32_t family) { return family >= Epitrochoid; }

// Largest values the inputs are clamped to: past them a redraw takes seconds
// or the geometry stops being finite.
inline constexpr int32_t kMaxValueP = 1000;
inline constexpr int32_t kMaxPenWidth = 1000;
inline constexpr double kMaxRadius = 1.0e6;

inline constexpr int32_t kMinValue = 1;
inline constexpr double kMinBaseRadius = 10.0;
inline constexpr double kMinDrawRadius = 0.0;

// The inputs of one rebuild; default-constructed, the inputs of a first
// start. Before normalisation the numeric fields may hold the Null values of
// base/null.h.
struct CurveParams {
  int32_t family = Epitrochoid;
  int32_t valueP = 5;
  int32_t valueQ = 12;
  int32_t penWidth = 5;
  double baseRadius = 145;
  double drawRadius = 112;
  bool zoomToFit = false;

  bool gradientFill = true;
  Color lineColor{0, 0, 128};
  Color fillMain1{0, 255, 0};
  Color fillMain2{255, 255, 0};
  Color fillBack1{0, 0, 128};
  Color fillBack2{0, 255, 255};

  friend bool operator==(const CurveParams&, const CurveParams&) = default;
};

// The values NormaliseParams replaced; the panel shows these.
struct ParamCorrections {
  std::optional<int32_t> valueP;
  std::optional<int32_t> valueQ;
  std::optional<int32_t> penWidth;
  std::optional<double> baseRadius;
  std::optional<double> drawRadius;
};

struct NormalisedParams {
  CurveParams params;
  ParamCorrections corrections;
};

NormalisedParams NormaliseParams(const CurveParams& raw);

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

  double SampleAngle(int32_t i) const;
  Pointf Centre(double theta) const;
  Pointf Pen(double theta) const;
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

// The rolling circle's radius, signed (negative inside), before zoom.
double RollingRadius(const CurveParams& params);

// The radius of the disc holding the curve at scale 1.
double CurveExtent(const CurveParams& params);

// The factor Zoom to Fit applies so that a disc of `extent` fits a view of
// viewWidth x viewHeight with 5 units, or PenMargin of `penWidth`, to spare;
// 1 for an extent of 0.
double FitScale(double extent, int32_t penWidth, int viewWidth, int viewHeight);
// The same, or nothing when the points cannot be allocated.
std::optional<CurveGeometry> TryGenerateCurve(const CurveParams& params, int viewWidth, int viewHeight);
