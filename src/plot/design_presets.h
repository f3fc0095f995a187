#pragma once

#include <vector>

#include "plot/design.h"

// A ready-made design of the Curves menu, drawn with blends: guide curves
// (hidden) and the bands of lines between them, at a size that fits the
// window's first plot view without zoom. It takes the whole design's place.
struct DesignPreset {
  const char* title;  // the menu's text, translated in the context "Curves"
  Design design;
};

const std::vector<DesignPreset>& DesignPresets();
