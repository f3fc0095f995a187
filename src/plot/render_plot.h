#pragma once

#include <optional>

#include "paint/buffer_painter.h"
#include "paint/painter.h"
#include "paint/image_buffer.h"
#include "plot/plot_model.h"

// Side of the square export image: trunc(extent * 2 + 20), wider by what a
// pen of more than 18 pixels needs on each side (PenMargin).
int ExportImageSide(const PlotModel& model);

// Largest side RenderPlotImage makes; past it the image would not fit in memory.
inline constexpr int kMaxExportSide = 16384;

// Paints the model into an area of width x height plot units: white
// background, back disc, then each curve stroked and filled.
void RenderPlot(Painter& painter, const PlotModel& model, int width, int height);

// The plot as a square image at one pixel per plot unit; nothing when the
// side is above kMaxExportSide or the pixels cannot be allocated.
std::optional<ImageBuffer> RenderPlotImage(const PlotModel& model);
