#pragma once

#include <optional>

#include "paint/buffer_painter.h"
#include "paint/painter.h"
#include "paint/image_buffer.h"
#include "plot/plot_model.h"

// Side of the square export image: trunc(extent * 2 + 20), the extent the
// largest layer's, wider by what a pen of more than 18 pixels needs on each
// side (PenMargin), and wide enough that the widest line's ink stays a whole
// pixel clear of the edge.
int ExportImageSide(PlotLayers layers);

// Largest side RenderPlotImage makes; past it the image would not fit in memory.
inline constexpr int kMaxExportSide = 16384;

// Paints the layers into an area of width x height plot units: a white
// background, then each layer bottom to top, each its back disc, then each
// of its curves stroked and filled.
void RenderPlot(Painter& painter, PlotLayers layers, int width, int height);

// The plot as a square image at one pixel per plot unit; nothing when the
// side is above kMaxExportSide or the pixels cannot be allocated.
std::optional<ImageBuffer> RenderPlotImage(PlotLayers layers);
