#pragma once

#include <cstdint>
#include <vector>

#include "plot/curve.h"

// A ready-made curve of the Curves menu: its inputs at a size that fits the
// window's first plot view without zoom, with colours of its own.
struct CurvePreset {
  const char* title;  // the menu's text
  bool named;         // a curve with a name of its own; otherwise an ornament
  CurveParams params;
};

const std::vector<CurvePreset>& CurvePresets();

// A curve worth looking at, the same for the same seed: coprime P and Q that
// close within a few turns, a Draw Radius well clear of the cusps that gives
// loops or lobes, an extent that fits the first plot view, and colours of a
// harmonious scheme picked in the OKLCH colour space. Zoom to Fit is off.
CurveParams SurpriseCurve(uint64_t seed);

// An sRGB colour of the given OKLCH lightness (0-1), chroma and hue (degrees),
// its chroma reduced until it lies inside the sRGB gamut.
Color ColorFromOklch(double lightness, double chroma, double hueDegrees);
