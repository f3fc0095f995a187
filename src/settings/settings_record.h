#pragma once

#include <array>

#include "settings/settings_stream.h"
#include "settings/value.h"
#include "settings/window_placement.h"

// The main window's settings without the window: its thirteen inputs, as
// the settings file keeps them and in its order, and its placement. The
// window (de)serializes through it, and the command line reads it alone.
struct SettingsRecord {
  enum Input : int {
    kDrawRadius,
    kBaseRadius,
    kPenWidth,
    kValueP,
    kValueQ,
    kLineColor,
    kFillMain1,
    kFillMain2,
    kFillBack1,
    kFillBack2,
    kGradient,
    kFamily,
    kZoomToFit,
    kInputCount
  };
  // Each as its control holds it (see HeldValue).
  std::array<Value, kInputCount> inputs;
  WindowPlacement placement;
};

// What an input's control holds once set to `v`: a number field the number
// of its kind (the Null when it is none or out of the field's range), a
// colour button the colour, the option 0 or 1, the family its index or the
// int Null.
Value HeldValue(SettingsRecord::Input input, const Value& v);

// The value entries of the controls in the file's order (each number field
// followed by the void entries of its two spin buttons), then the placement
// record. Read values are converted by HeldValue.
void SerializeSettingsRecord(SettingsStream& stream, SettingsRecord& record);
