#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "plot/curve.h"
#include "plot/line_colors.h"
#include "plot/plot_model.h"

// The first start's inputs with another family, P, Q and radii.
inline CurveParams Params(int32_t family, int32_t p, int32_t q, double baseR, double drawR = 0) {
  CurveParams c;
  c.family = family;
  c.valueP = p;
  c.valueQ = q;
  c.baseRadius = baseR;
  c.drawRadius = drawR;
  return c;
}

// The same rolling around a track: an oval, or a polygon of `sides`.
inline CurveParams TrackParams(int32_t family, int32_t p, int32_t q, double baseR, double drawR, int32_t shape,
                               double straight, int32_t sides = 3) {
  CurveParams c = Params(family, p, q, baseR, drawR);
  c.track = shape;
  c.trackStraight = straight;
  c.trackSides = sides;
  return c;
}

// One rebuild as the window makes it for these inputs, into a model kept
// from the last (so its memory is reused); the view size matters only to
// Zoom to Fit.
inline void Rebuild(PlotModel& model, const CurveParams& raw, int viewW = 0, int viewH = 0) {
  const CurveParams params = NormaliseParams(raw).params;
  model.Replace(params, GenerateCurve(params, viewW, viewH));
}

// The plot one rebuild makes of these inputs.
inline PlotModel RebuiltModel(const CurveParams& raw, int viewW = 0, int viewH = 0) {
  PlotModel model;
  Rebuild(model, raw, viewW, viewH);
  return model;
}

// The same (the first start's by default), with Zoom to Fit on exactly when
// a view size is given.
inline PlotModel BuiltModel(const CurveParams& raw = CurveParams(), int viewW = 0, int viewH = 0) {
  CurveParams p = raw;
  p.zoomToFit = viewW > 0;
  return RebuiltModel(p, viewW, viewH);
}

// A palette of these stops, run along the line as `mode` says.
inline LinePalette Palette(LineColorMode mode, std::vector<Color> stops, int32_t repeat = 1, bool steps = false) {
  LinePalette p;
  p.mode = mode;
  p.stops = std::move(stops);
  p.repeat = repeat;
  p.steps = steps;
  return p;
}

// The heart x = 16 sin^3 t, y = -(13 cos t - 5 cos 2t - 2 cos 3t - cos 4t)
// at n even steps of t, `scale` times as large, its tip down on screen;
// with `closed` its first point again at the end.
inline std::vector<Pointf> HeartPoints(int n, double scale = 1.0, bool closed = false) {
  std::vector<Pointf> heart;
  for (int i = 0; i < n + (closed ? 1 : 0); ++i) {
    const double t = 2 * std::numbers::pi * i / n;
    heart.push_back({16 * std::pow(std::sin(t), 3) * scale,
                     -(13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t)) * scale});
  }
  return heart;
}
