#pragma once

#include <string>
#include <vector>

#include "base/color.h"

// The AutoCAD colour index (1 to 255) whose standard colour lies nearest to
// `c` (the lowest index among equals); 7 for the Null colour.
int NearestAci(Color c);

// DXF layer names for these names, in order: what a layer name may not hold
// (anything but letters, digits, "_", "-" and "$") becomes "_", at most 31
// characters, and each unique without regard to case, "0" included (the
// layer every drawing has) by a suffix "_2", "_3", ...
std::vector<std::string> DxfLayerNames(const std::vector<std::string>& names);
