#include "plot/curve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numeric>
#include <optional>

#include "base/thread_pool.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

}  // namespace

double RollingCircle::SampleAngle(int32_t i) const { return (double(i) / double(samples)) * sweep; }

namespace {

// Counter-clockwise on screen, where y grows downwards.
Pointf Turned(Pointf p, double c, double s) { return {p.x * c + p.y * s, p.y * c - p.x * s}; }

}  // namespace

Pointf RollingCircle::Centre(double theta) const {
  const Pointf c{std::cos(theta) * centreDistance, std::sin(theta) * centreDistance};
  return turnSin == 0.0 && turnCos == 1.0 ? c : Turned(c, turnCos, turnSin);
}

// The order of the operations is that of every sample since the first
// release: the points reach the script file.
Pointf RollingCircle::Pen(double theta) const {
  const double x = std::cos(theta) * centreDistance + std::cos(turnRate * theta) * armLength;
  const double y = std::sin(theta) * centreDistance + std::sin(turnRate * theta) * armLength;
  return turnSin == 0.0 && turnCos == 1.0 ? Pointf{x, y} : Turned({x, y}, turnCos, turnSin);
}

CurveGeometry GenerateCurve(const CurveParams& params, int viewWidth, int viewHeight) {
  if (!params.zoomToFit) return GenerateScaledCurve(params, std::nullopt);
  return GenerateScaledCurve(params, FitScale(CurveExtent(params), params.penWidth, viewWidth, viewHeight));
}

double RollingRadius(const CurveParams& params) {
  const int32_t p = IsInner(params.family) ? -params.valueP : params.valueP;
  return (double(p) * params.baseRadius) / double(params.valueQ);
}

double CurveExtent(const CurveParams& params) {
  const double r = RollingRadius(params);
  const double d = IsTrochoid(params.family) ? params.drawRadius : std::abs(r);
  return std::abs(r + params.baseRadius) + d;
}

double FitScale(double extent, int32_t penWidth, int viewWidth, int viewHeight) {
  const double m = double(std::min(viewWidth, viewHeight));
  // A wide pen's line keeps inside the view too. A pen wider than the
  // view cannot: the curve then fills the view as a thin pen's would.
  double room = m - 2.0 * PenMargin(penWidth, 5.0);
  if (room < 1.0) room = m - 10.0;
  // A curve of extent 0 is a single point; it keeps scale 1.
  return extent > 0 ? std::abs(room / (extent * 2.0)) : 1.0;
}

// The order of every operation below is part of the result: the points reach
// the script file, so they must be the same to the last bit.
CurveGeometry GenerateScaledCurve(const CurveParams& params, std::optional<double> scale) {
  return GenerateTurnedCurve(params, scale, 0.0);
}

CurveGeometry GenerateTurnedCurve(const CurveParams& params, std::optional<double> scale, double turnDegrees) {
  CurveGeometry g;
  const double sweep = double(params.valueP) * kTwoPi;
  const int32_t p = IsInner(params.family) ? -params.valueP : params.valueP;
  double baseR = params.baseRadius;
  double r = RollingRadius(params);
  double d = IsTrochoid(params.family) ? params.drawRadius : std::abs(r);
  g.rollingRadius = r;

  if (scale) {
    const double s = *scale;
    baseR = baseR * s;
    d = d * s;
    r = r * s;
  }
  const double b = r + baseR;
  g.extent = std::abs(b) + d;

  const int32_t n = std::abs(int32_t(std::trunc(double(p) * 2.0 * 180.0))) + 1;
  const double k = b / r;
  g.rolling = RollingCircle{baseR, r, d, b, k, sweep, n, std::gcd(params.valueP, params.valueQ)};
  if (turnDegrees != 0.0) {
    const double a = turnDegrees * (kTwoPi / 360.0);
    g.rolling.turnCos = std::cos(a);
    g.rolling.turnSin = std::sin(a);
  }
  g.points.resize(size_t(n) + 1);
  // Each point depends on its index alone, so a dense curve's halves are
  // worked out on two of the pool's threads (the window rebuilds on its UI
  // thread, which does one of them).
  Pointf* points = g.points.data();
  auto sample = [rolling = g.rolling, points](int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) points[i] = rolling.Pen(rolling.SampleAngle(i));
  };
  constexpr int32_t kSplitPoints = 65536;
  ThreadPool& pool = ThreadPool::Process();
  if (n >= kSplitPoints && pool.Threads() > 1) {
    pool.Run(2, [&](int half) { half == 0 ? sample(0, n / 2) : sample(n / 2, n); });
  } else {
    sample(0, n);
  }
  points[n] = points[0];
  return g;
}

std::optional<CurveGeometry> TryGenerateCurve(const CurveParams& params, int viewWidth, int viewHeight) {
  try {
    return GenerateCurve(params, viewWidth, viewHeight);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}
