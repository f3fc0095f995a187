#pragma once

#include "plot/curve.h"
#include "settings/settings_record.h"

// The inputs of a first start: what the window shows before any settings
// are read, and what the command line starts from without a settings file.
SettingsRecord DefaultSettings();

// The plot's inputs, before correction, as the window reads them from its
// controls: the Draw Radius only for the trochoids.
CurveParams ParamsOfSettings(const SettingsRecord& settings);
