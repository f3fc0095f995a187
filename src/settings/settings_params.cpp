#include "settings/settings_params.h"

#include "plot/layer_inputs.h"

namespace {

using In = SettingsRecord;

// A value that converts to the integer null counts as off, not as nonzero.
bool IsOn(const Value& v) { return v.ToInt() != kIntNull && v.ToInt() != 0; }

}  // namespace

SettingsRecord DefaultSettings() { return SettingsOfParams(CurveParams()); }

SettingsRecord SettingsOfParams(const CurveParams& d) {
  SettingsRecord s;
  s.inputs[In::kDrawRadius] = Value::FromDouble(d.drawRadius);
  s.inputs[In::kBaseRadius] = Value::FromDouble(d.baseRadius);
  s.inputs[In::kPenWidth] = Value::FromInt(d.penWidth);
  s.inputs[In::kValueP] = Value::FromInt(d.valueP);
  s.inputs[In::kValueQ] = Value::FromInt(d.valueQ);
  s.inputs[In::kLineColor] = Value::FromColor(d.lineColor);
  s.inputs[In::kFillMain1] = Value::FromColor(d.fillMain1);
  s.inputs[In::kFillMain2] = Value::FromColor(d.fillMain2);
  s.inputs[In::kFillBack1] = Value::FromColor(d.fillBack1);
  s.inputs[In::kFillBack2] = Value::FromColor(d.fillBack2);
  s.inputs[In::kGradient] = Value::FromInt(d.gradientFill ? 1 : 0);
  s.inputs[In::kFamily] = Value::FromInt(d.family);
  s.inputs[In::kZoomToFit] = Value::FromInt(d.zoomToFit ? 1 : 0);
  return s;
}

CurveParams LayerParamsOfSettings(const SettingsRecord& settings, const CurveParams& layer) {
  // The settings keep the panel's inputs alone: the repeat and the track
  // stay the layer's.
  const auto& in = settings.inputs;
  CurveParams raw = layer;
  raw.valueP = in[In::kValueP].ToInt();
  raw.valueQ = in[In::kValueQ].ToInt();
  raw.penWidth = in[In::kPenWidth].ToInt();
  raw.family = HeldValue(In::kFamily, in[In::kFamily]).ToInt();
  raw.baseRadius = in[In::kBaseRadius].ToDouble();
  raw.drawRadius = in[In::kDrawRadius].ToDouble();
  raw.gradientFill = IsOn(in[In::kGradient]);
  raw.lineColor = in[In::kLineColor].ToColor();
  raw.fillMain1 = in[In::kFillMain1].ToColor();
  raw.fillMain2 = in[In::kFillMain2].ToColor();
  raw.fillBack1 = in[In::kFillBack1].ToColor();
  raw.fillBack2 = in[In::kFillBack2].ToColor();
  return KeptUnused(raw, layer);
}

bool ZoomToFitOfSettings(const SettingsRecord& settings) { return IsOn(settings.inputs[In::kZoomToFit]); }
