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

double RollingCircle::SampleAngle(int32_t i) const {
  if (track) return kTwoPi * (track->SampleLength(i) / track->Perimeter());
  return (double(i) / double(samples)) * sweep;
}

namespace {

// Counter-clockwise on screen, where y grows downwards.
Pointf Turned(Pointf p, double c, double s) { return {p.x * c + p.y * s, p.y * c - p.x * s}; }

// The wheel on a track at arc length s: its centre on the outward normal,
// the pen at the angle the normal has turned plus the wheel's own turn s / r.
struct OnTrack {
  Pointf centre, pen;
};
OnTrack RollOnTrack(const RollingCircle& rc, const TrackPath::Place& at, double s) {
  const double b = rc.baseRadius + rc.rollingRadius;
  const Pointf centre{at.core.x + b * std::cos(at.normal), at.core.y + b * std::sin(at.normal)};
  const double alpha = at.normal + s / rc.rollingRadius;
  return {centre, {centre.x + rc.armLength * std::cos(alpha), centre.y + rc.armLength * std::sin(alpha)}};
}

double TrackLength(const RollingCircle& rc, double theta) { return theta / kTwoPi * rc.track->Perimeter(); }

}  // namespace

Pointf RollingCircle::Centre(double theta) const {
  if (track) {
    const double s = TrackLength(*this, theta);
    const Pointf c = RollOnTrack(*this, track->At(s), s).centre;
    return turnSin == 0.0 && turnCos == 1.0 ? c : Turned(c, turnCos, turnSin);
  }
  const Pointf c{std::cos(theta) * centreDistance, std::sin(theta) * centreDistance};
  return turnSin == 0.0 && turnCos == 1.0 ? c : Turned(c, turnCos, turnSin);
}

// The order of the operations is that of every sample since the first
// release: the points reach the script file.
Pointf RollingCircle::Pen(double theta) const {
  if (track) {
    const double s = TrackLength(*this, theta);
    const Pointf p = RollOnTrack(*this, track->At(s), s).pen;
    return turnSin == 0.0 && turnCos == 1.0 ? p : Turned(p, turnCos, turnSin);
  }
  const double x = std::cos(theta) * centreDistance + std::cos(turnRate * theta) * armLength;
  const double y = std::sin(theta) * centreDistance + std::sin(turnRate * theta) * armLength;
  return turnSin == 0.0 && turnCos == 1.0 ? Pointf{x, y} : Turned({x, y}, turnCos, turnSin);
}

Pointf RollingCircle::SamplePen(int32_t i) const {
  if (!track) return Pen(SampleAngle(i));
  const Pointf p = RollOnTrack(*this, track->SamplePlace(i), track->SampleLength(i)).pen;
  return turnSin == 0.0 && turnCos == 1.0 ? p : Turned(p, turnCos, turnSin);
}

int32_t RollingCircle::SamplesUpTo(double theta) const {
  if (samples <= 0 || !(theta >= 0)) return 0;
  // An estimate from the share of the sweep, then moved onto the last
  // sample at or before theta; the track's samples are nearly even.
  int64_t count = std::min<int64_t>(samples, int64_t(std::floor(theta / sweep * double(samples)))) + 1;
  while (count > 1 && SampleAngle(int32_t(count - 1)) > theta) --count;
  while (count < samples && SampleAngle(int32_t(count)) <= theta) ++count;
  return int32_t(count);
}

std::vector<Pointf> RollingCircle::TrackOutline() const {
  if (!track) return {};
  std::vector<Pointf> points = track->Outline(3.0);
  if (turnSin != 0.0 || turnCos != 1.0)
    for (Pointf& p : points) p = Turned(p, turnCos, turnSin);
  return points;
}

CurveGeometry GenerateCurve(const CurveParams& params, int viewWidth, int viewHeight) {
  if (!params.zoomToFit) return GenerateScaledCurve(params, std::nullopt);
  return GenerateScaledCurve(params, FitScale(CurveExtent(params), params.penWidth, viewWidth, viewHeight));
}

bool IsTrackCurve(const CurveParams& params) { return params.track != TrackCircle && params.trackStraight > 0; }

TrackPath CurveTrack(const CurveParams& params) {
  return TrackPath(params.track, params.baseRadius, params.trackStraight, params.trackSides);
}

double RollingRadius(const CurveParams& params) {
  const int32_t p = IsInner(params.family) ? -params.valueP : params.valueP;
  if (IsTrackCurve(params)) return CurveTrack(params).Perimeter() * double(p) / (kTwoPi * double(params.valueQ));
  return (double(p) * params.baseRadius) / double(params.valueQ);
}

int64_t CurvePoints(const CurveParams& params) {
  if (!IsTrackCurve(params)) return int64_t(params.valueP) * 360 + 2;
  return int64_t(params.valueP) * int64_t(CurveTrack(params).RoundSamples().size()) + 1;
}

namespace {

// The wheel on the track at `scale`, its samples over P rounds.
RollingCircle TrackRolling(const CurveParams& params, double scale) {
  RollingCircle rc;
  rc.track = std::make_shared<const TrackPath>(params.track, params.baseRadius * scale,
                                               params.trackStraight * scale, params.trackSides);
  const double r = RollingRadius(params);
  rc.baseRadius = params.baseRadius * scale;
  rc.rollingRadius = r * scale;
  rc.armLength = (IsTrochoid(params.family) ? params.drawRadius : std::abs(r)) * scale;
  rc.centreDistance = rc.baseRadius + rc.rollingRadius;
  rc.sweep = double(params.valueP) * kTwoPi;
  rc.samples = int32_t(params.valueP * int32_t(rc.track->RoundSamples().size()));
  rc.tracings = std::gcd(params.valueP, params.valueQ);
  return rc;
}

// The largest distance of the samples of one tracing from the centre.
double TrackExtent(const RollingCircle& rc) {
  const int32_t once = rc.samples / rc.tracings;
  double extent = 0;
  for (int32_t i = 0; i < once; ++i) {
    const Pointf p = rc.SamplePen(i);
    extent = std::max(extent, std::hypot(p.x, p.y));
  }
  return extent;
}

}  // namespace

double CurveExtent(const CurveParams& params) {
  if (IsTrackCurve(params)) return TrackExtent(TrackRolling(params, 1.0));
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

namespace {

// The circle's rolling at `scale`, or unscaled without one.
CurveGeometry CircleGeometry(const CurveParams& params, std::optional<double> scale) {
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
  g.rolling = RollingCircle{baseR, r, d, b, k, sweep, n, std::gcd(params.valueP, params.valueQ), 1.0, 0.0, nullptr};
  return g;
}

}  // namespace

namespace {

// The curve's rolling, turned, without its points (and a track's extent).
CurveGeometry TurnedRolling(const CurveParams& params, std::optional<double> scale, double turnDegrees) {
  CurveGeometry g = IsTrackCurve(params)
                        ? CurveGeometry{{}, 0, RollingRadius(params), TrackRolling(params, scale.value_or(1.0))}
                        : CircleGeometry(params, scale);
  if (turnDegrees != 0.0) {
    const double a = turnDegrees * (kTwoPi / 360.0);
    g.rolling.turnCos = std::cos(a);
    g.rolling.turnSin = std::sin(a);
  }
  return g;
}

}  // namespace

double TurnedCurveExtent(const CurveParams& params, std::optional<double> scale, double turnDegrees) {
  const CurveGeometry g = TurnedRolling(params, scale, turnDegrees);
  if (!IsTrackCurve(params)) return g.extent;
  // The same samples GenerateTurnedCurve makes, none kept.
  double extent = 0;
  for (int32_t i = 0; i < g.rolling.samples; ++i) {
    const Pointf p = g.rolling.SamplePen(i);
    extent = std::max(extent, std::hypot(p.x, p.y));
  }
  return extent;
}

CurveGeometry GenerateTurnedCurve(const CurveParams& params, std::optional<double> scale, double turnDegrees) {
  const bool onTrack = IsTrackCurve(params);
  CurveGeometry g = TurnedRolling(params, scale, turnDegrees);
  const int32_t n = g.rolling.samples;
  g.points.resize(size_t(n) + 1);
  // Each point depends on its index alone, so a dense curve's halves are
  // worked out on two of the pool's threads (the window rebuilds on its UI
  // thread, which does one of them).
  Pointf* points = g.points.data();
  auto sample = [&rolling = g.rolling, points](int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) points[i] = rolling.SamplePen(i);
  };
  constexpr int32_t kSplitPoints = 65536;
  ThreadPool& pool = ThreadPool::Process();
  if (n >= kSplitPoints && pool.Threads() > 1) {
    pool.Run(2, [&](int half) { half == 0 ? sample(0, n / 2) : sample(n / 2, n); });
  } else {
    sample(0, n);
  }
  points[n] = points[0];
  // On a track the extent is its farthest point; a turn moves none nearer
  // the centre or further from it.
  if (onTrack)
    for (int32_t i = 0; i < n; ++i) g.extent = std::max(g.extent, std::hypot(points[i].x, points[i].y));
  return g;
}

std::optional<CurveGeometry> TryGenerateCurve(const CurveParams& params, int viewWidth, int viewHeight) {
  try {
    return GenerateCurve(params, viewWidth, viewHeight);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}
