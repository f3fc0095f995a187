#include "plot/curve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numeric>
#include <optional>

#include "base/thread_pool.h"

CurveGeometry GenerateCurve(const CurveParams& params, int viewWidth, int viewHeight) {
  // One mechanism for the measure and the points: a track is built once for
  // its size 1 and once for the zoomed size.
  LayerMechanisms mechanisms(params);
  const double scale =
      params.zoomToFit ? FitScale(mechanisms.CurveExtent(), params.penWidth, viewWidth, viewHeight) : 1.0;
  return TraceCurve(mechanisms.Make(params.drawRadius, scale, 0.0), mechanisms.RollingRadius());
}

bool IsTrackCurve(const CurveParams& params) {
  if (params.track == TrackClosedPath) return !params.trackOutline.Empty();
  return params.track != TrackCircle && params.trackStraight > 0;
}

double RollingRadius(const CurveParams& params) { return LayerMechanisms(params).RollingRadius(); }

int64_t CurvePoints(const CurveParams& params) { return LayerMechanisms(params).CurvePoints(); }

double CurveExtent(const CurveParams& params) { return LayerMechanisms(params).CurveExtent(); }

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
  LayerMechanisms mechanisms(params);
  return TraceCurve(mechanisms.Make(params.drawRadius, scale.value_or(1.0), turnDegrees), mechanisms.RollingRadius());
}

CurveGeometry TraceCurve(const Mechanism& mechanism, double rollingRadius) {
  CurveGeometry g;
  g.rollingRadius = rollingRadius;
  g.rolling = mechanism;
  const int32_t n = g.rolling.samples;
  g.points.resize(size_t(n) + 1);
  // A dense curve's ranges are worked out on the pool's threads (the
  // window rebuilds on its UI thread, which does one of them).
  Pointf* points = g.points.data();
  g.rolling.SamplePensOnPool(n, points);
  points[n] = points[0];
  // Without a closed form the extent is the farthest point; a turn moves
  // none nearer the centre or further from it.
  if (const std::optional<double> closed = g.rolling.ClosedExtent()) {
    g.extent = *closed;
  } else {
    for (int32_t i = 0; i < n; ++i) g.extent = std::max(g.extent, std::hypot(points[i].x, points[i].y));
  }
  return g;
}

std::optional<CurveGeometry> TryGenerateCurve(const CurveParams& params, int viewWidth, int viewHeight) {
  try {
    return GenerateCurve(params, viewWidth, viewHeight);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}
