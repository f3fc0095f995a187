#pragma once

#include <string>

#include "base/error.h"
#include "export/plotter_options.h"

// The size and pen dialog's last answer for each plotter format, kept
// between runs in the recent file beside the settings file
// (settings/recent_file.h), never in the settings file itself:
//
//   "sizeAndPen": {"gcode": {"sizeMm": 150, "linesOnly": false, "penMm": 0.3,
//     "toleranceMm": 0.01, "penUp": "M5", "penDown": "M3 S1000", "feed": 3000,
//     "origin": "lower-left", "pauseForPens": false}, "svg": {...}, ...}
//
// "sizeMm" and "toleranceMm" are null when not given.

// The answer kept for `format`. A missing or damaged file or entry gives
// the defaults; a value of the wrong kind or out of range gives that
// value's default.
PlotterOptions ReadPlotterChoice(const std::string& recentPath, PlotterFormat format);
// Keeps `options` for `format`, atomically; the file's other members stay.
Error WritePlotterChoice(const std::string& recentPath, PlotterFormat format, const PlotterOptions& options);
