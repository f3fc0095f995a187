#pragma once

#include <cstdint>

#include "base/error.h"
#include "base/text_sink.h"
#include "export/plotter_options.h"
#include "lines/sand_path.h"
#include "plot/plot_model.h"

// Files for sand tables, whose ball never lifts: every line of every
// visible layer (copies and hatch included) in the machine's order, joined
// into one path around the table's centre at the design's centre.

// The one path of the layers as the options ask (margin, start, tolerance,
// hatch), its farthest point at rho 1 less the margin. Refused as the
// machine files are: not finite, no size, a hatch past its limits.
Result<SandPath> SandPathOf(PlotLayers layers, const PlotterOptions& options);

// Theta-rho: `#` comment lines naming Orbiloq and the layers, then one
// point a line, "theta rho", theta in radians, unwrapped, rho from 0 to 1.
void WriteThetaRho(const SandPath& path, PlotLayers layers, TextSink& sink);

// G-code for a sand table: millimetres (G21), absolute (G90), (0, 0) the
// table's centre, rho 1 at half of options.sizeMm (the table's diameter),
// one G1 move after another at the feed, nothing that lifts.
void WriteSandGcode(const SandPath& path, const PlotterOptions& options, TextSink& sink);

// What the ball does for the file: its way in radii and in millimetres
// (for the table the options size), the hops and the points.
struct SandMotion {
  double travelRadii = 0;
  double travelMm = 0;
  int64_t rimHops = 0, centreHops = 0;
  int64_t points = 0;
};
Result<SandMotion> MeasureSandTravel(PlotLayers layers, const PlotterOptions& options);
