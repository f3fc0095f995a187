#include "plot/layer_inputs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

double LayerInput::Number(const CurveParams& p) const {
  if (const auto* whole = std::get_if<WholeInput>(&value)) return double(p.*whole->member);
  return p.*std::get<RealInput>(value).member;
}

void LayerInput::SetNumber(CurveParams& p, double v) const {
  if (const auto* whole = std::get_if<WholeInput>(&value))
    p.*whole->member = int32_t(v);
  else
    p.*std::get<RealInput>(value).member = v;
}

bool LayerInput::Clamp(double& v, double low, double high) {
  // NaN compares false both ways: it becomes the minimum like any unreadable value.
  if (std::isnan(v) || v < low) {
    v = low;
    return true;
  }
  if (v > high) {
    v = high;
    return true;
  }
  return false;
}

bool LayerInput::ClampFor(double& v, const CurveParams& p) const {
  double lo = low, hi = high;
  if (narrow) narrow(p, lo, hi);
  return Clamp(v, lo, hi);
}

// Copy k is k steps away from the layer, so the last is copies - 1 away: with 5 copies and a Draw
// Radius 100 below kMaxRadius, the step may be at most 25.
void NarrowDrawRadiusStep(const CurveParams& p, double& low, double& high) {
  if (p.copies <= 1) return;
  const double steps = double(p.copies - 1);
  low = std::max(low, (kMinDrawRadius - p.drawRadius) / steps);
  high = std::min(high, (kMaxRadius - p.drawRadius) / steps);
}

void NarrowScaleStep(const CurveParams& p, double& low, double& /*high*/) {
  if (p.copies <= 1) return;
  low = std::max(low, (kMinCopyScale - 100.0) / double(p.copies - 1));
}

void NarrowTrackStraight(const CurveParams& p, double& low, double& high) {
  if (!IsInner(p.family) || p.track == TrackCircle || p.track == TrackClosedPath) return;
  // r = (2 pi R + c L) P / (2 pi Q) <= R, with c straight sides.
  const double sides = p.track == TrackOval ? 2.0 : double(std::clamp(p.trackSides, kMinTrackSides, kMaxTrackSides));
  const double room = 2.0 * std::numbers::pi * p.baseRadius * double(p.valueQ - p.valueP) / (sides * double(p.valueP));
  high = std::max(low, std::min(high, room));
}

std::string LayerInput::NumberText(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  // Whatever the C locale says, a full stop.
  for (char& c : buf)
    if (c == ',') c = '.';
  return buf;
}

bool ParamCorrections::Any() const {
  for (const auto& v : values)
    if (v) return true;
  return false;
}

CurveParams KeptUnused(CurveParams raw, const CurveParams& layer) {
  for (const LayerInput& input : kLayerInputs) {
    if (!input.IsNumber() || input.UsedBy(raw.family)) continue;
    double v = input.Number(raw);
    // Only a test of the table's range: the clamped v is dropped and the layer's own value taken
    // instead.
    if (input.Clamp(v)) input.SetNumber(raw, input.Number(layer));
  }
  return raw;
}

NormalisedParams NormaliseParams(const CurveParams& raw, bool everyInput) {
  NormalisedParams out{raw, {}};
  if (out.params.track < 0 || out.params.track >= kTrackCount) out.params.track = TrackCircle;
  for (size_t i = 0; i < kLayerInputs.size(); ++i) {
    const LayerInput& input = kLayerInputs[i];
    if (!input.IsNumber() || !(everyInput || input.UsedBy(raw.family))) continue;
    double v = input.Number(out.params);
    if (!input.ClampFor(v, out.params)) continue;
    input.SetNumber(out.params, v);
    out.corrections.values[i] = v;
  }
  NormaliseArms(out.params.arms);
  if (out.params.arms.empty()) out.params.armsAlone = false;
  return out;
}
