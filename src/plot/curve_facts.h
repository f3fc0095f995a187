#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/pointf.h"
#include "plot/blend.h"
#include "plot/curve.h"
#include "plot/plot_model.h"

struct PlotModel;

// What the tracing point makes once per turn of the relative phase.
enum class FeatureKind { None, Cusps, Loops, Lobes, Petals };

// What can be said of one curve from its normalised inputs alone. Lengths
// and areas are in the curve's plot units and for one tracing of the line
// (the drawn line goes `tracings` times over itself when P and Q share a
// factor).
struct CurveFacts {
  std::string name;  // "cardioid", "epitrochoid with 5 loops", ...
  int32_t ratioP = 1;  // the reduced ratio: r = R * ratioP / ratioQ
  int32_t ratioQ = 1;
  int32_t tracings = 1;  // gcd(P, Q)
  FeatureKind featureKind = FeatureKind::None;
  int32_t features = 0;
  int32_t turns = 1;     // turns of the rolling circle's centre before the line closes
  int32_t symmetry = 1;  // n-fold rotational symmetry about the base centre; 0: every angle
  bool degenerate = false;  // a point or a straight line: nothing to fill
  double length = 0;
  bool lengthClosedForm = true;  // false: adaptive Gauss-Kronrod quadrature
  bool lengthFromPoints = false;  // summed over a line (a closed path's track with more arms)
  // The more arms that turn (of some length), and whether they alone draw
  // the curve.
  int32_t arms = 0;
  bool armsAlone = false;
  double signedArea = 0;         // winding-weighted, positive counter-clockwise (y up)

  // A closed path's track (its first contour): the outline's area, that of
  // the path the wheel touches once rounded by `rounding` (the wheel's
  // radius, 0 when nothing was rounded), their lengths, and whether the
  // wheel P and Q ask for (`wheelAsked`) fits nowhere inside, so that the
  // largest that fits rolls.
  bool onPath = false;
  int32_t pathContours = 0;
  double rounding = 0;
  double outlineArea = 0, contactArea = 0;
  double outlineLength = 0, contactLength = 0;
  bool wheelTooLarge = false;
  double wheelAsked = 0;

  // A rosette (copies > 1); the fields above are copy 0's.
  int32_t copies = 1;
  double totalLength = 0;  // of every copy, as drawn
  // Where only the turn steps (no Draw Radius or scale step): the copies
  // that differ (the others lie on top of one of them), and the largest n
  // such that turning by 360 / n degrees maps the set of copies onto itself
  // (0: every angle).
  bool turnOnly = false;
  int32_t distinctCopies = 1;
  int32_t rosetteSymmetry = 1;
};

// Facts of normalised parameters, scaled by `scale` (the zoom-to-fit factor,
// 1 without it).
CurveFacts ComputeCurveFacts(const CurveParams& params, double scale = 1.0);
// The same, the tracks taken from `drawn`, copy 0's mechanism as the plot
// drew it at `scale`, where it has one: nothing is built again.
CurveFacts ComputeCurveFacts(const CurveParams& params, double scale, const Mechanism* drawn);

// The copies of a ring of `copies` curves of `symmetry`-fold symmetry (0:
// round), copy k turned k * turnStep degrees: how many differ, and the
// largest n such that turning by 360 / n maps the set onto itself (0: every
// angle). Turns closer than kSameTurnDegrees are the same.
struct RingSymmetry {
  int32_t distinct = 1;
  int32_t symmetry = 1;
};
inline constexpr double kSameTurnDegrees = 1e-7;
RingSymmetry CopiesSymmetry(int32_t copies, double turnStep, int32_t symmetry);

// The zoom-to-fit factor GenerateCurve applied to draw the curve at
// `drawnExtent` (its CurveGeometry's extent), 1 without zoom.
double CurveScale(const CurveParams& params, double drawnExtent);

// The area the even-odd fill of the closed polyline paints, in the square of
// its units. Up to kExactEvenOddPoints points it is exact to the polygon
// (Clipper's even-odd union); a denser line can cross itself millions of
// times, which takes Clipper minutes, so its area is summed over
// kEvenOddRows rows instead, each cut exactly at its centre line.
struct PaintedArea {
  double area = 0;
  bool exact = true;
};
inline constexpr size_t kExactEvenOddPoints = 20000;
inline constexpr int kEvenOddRows = 8192;
PaintedArea EvenOddArea(const std::vector<Pointf>& points);
double EvenOddAreaExact(const std::vector<Pointf>& points);
double EvenOddAreaByRows(const std::vector<Pointf>& points, int rows);
// Twice the signed shoelace area of the closed polyline, halved.
double ShoelaceArea(const std::vector<Pointf>& points);
// The summed length of the polyline's segments.
double PolylineLength(const std::vector<Pointf>& points);

// Millimetres on the printed page per plot unit: the export square of the
// plot (ExportImageSide) is printed 7 inches wide. 0 for a plot of no size.
double PrintedMillimetresPerUnit(PlotLayers model);

// Integral of f over [a, b] by adaptive Gauss-Kronrod (7-15) bisection until
// the estimated error is below relTol of the result. Exposed for its tests.
double IntegrateGaussKronrod(const std::function<double(double)>& f, double a, double b,
                             double relTol);

const char* FeatureKindName(FeatureKind kind);
// One line: "cardioid, 1 cusp" / "epitrochoid with 12 loops".
std::string FactsHeadline(const CurveFacts& facts);

// The facts as one JSON object: the curve's inputs, the facts, the lengths
// and areas in plot units and in millimetres on the printed page; a
// rosette's copies, total length and ring symmetry after them, then the
// `more` members given. `points` is the polyline as drawn (for the even-odd
// area).
std::string CurveFactsJson(const CurveParams& params, const CurveFacts& facts,
                           const std::vector<Pointf>& points, double extent, double mmPerUnit,
                           const std::vector<std::pair<std::string, double>>& more = {});
// A blend layer's facts as one JSON object in the same form: its name, its
// guides by their numbers counted from 1, its blend's own numbers, then the
// `more` members given (its lines, their length, the extent...). None of a
// curve's: a blend has no family, P nor Q of its own.
std::string BlendFactsJson(const std::string& name, const Blend& blend, int32_t fromNumber, int32_t toNumber,
                           const std::vector<std::pair<std::string, double>>& more);
