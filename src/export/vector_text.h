#pragma once

#include <optional>
#include <string>

#include "plot/plot_model.h"

// The plot as an SVG document of exactly the picture RenderPlotImage paints:
// a x a user units (a = ExportImageSide), one unit a pixel. Nothing when the
// extent or a point is not finite, or the side does not fit the image range.
std::optional<std::string> BuildSvg(const PlotModel& model);

// The plot's curves as an ASCII DXF (R12): a header with the drawing's
// extents, then per curve one POLYLINE of VERTEX entities through the
// script's points, in plot units, on layer 0. A curve whose last point
// repeats its first is written without the repeat and marked closed.
// Numbers in the script's format; line feeds only. Nothing when a
// coordinate is not finite.
std::optional<std::string> BuildDxf(const PlotModel& model);
