#pragma once

#include "plot/curve.h"
#include "settings/settings_record.h"

// The inputs of a first start: what the window shows before any settings
// are read, and what the command line starts from without a settings file.
SettingsRecord DefaultSettings();

// The plot's inputs, before correction, as the window reads them from its
// controls: the Draw Radius only for the trochoids.
CurveParams ParamsOfSettings(const SettingsRecord& settings);

// The same as a layer keeps them: the Draw Radius whatever the family, so
// that it is there when the family changes back; one that is no number in
// range keeps `layer`'s.
CurveParams LayerParamsOfSettings(const SettingsRecord& settings, const CurveParams& layer);

// The inputs that show `params` (Zoom to Fit off).
SettingsRecord SettingsOfParams(const CurveParams& params);
