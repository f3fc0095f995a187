#pragma once

#include "plot/curve.h"
#include "settings/settings_record.h"

// The inputs of a first start: what the window shows before any settings
// are read, and what the command line starts from without a settings file.
SettingsRecord DefaultSettings();

// The settings' inputs over `layer`, before correction, as the window's
// panel puts them on its selected layer: the inputs the settings do not
// keep (the repeat, the track) stay `layer`'s, and so does an input the
// family does not use whose value is no number in its range, so that it is
// there when the family changes back.
CurveParams LayerParamsOfSettings(const SettingsRecord& settings, const CurveParams& layer);

// Zoom to Fit as the settings keep it: the view's, not a layer's.
bool ZoomToFitOfSettings(const SettingsRecord& settings);

// The inputs that show `params` (Zoom to Fit off).
SettingsRecord SettingsOfParams(const CurveParams& params);
