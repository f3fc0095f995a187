#pragma once

#include <cmath>

#include "paint/buffer_painter.h"
#include "paint/image_buffer.h"
#include "plot/plot_model.h"
#include "plot/render_plot.h"

// The buffer of a plot view of width x height plot units at `scale` pixels
// a unit: whole pixels, rounded up, as the window sizes its view's buffer.
inline ImageBuffer ViewBuffer(int width, int height, double scale = 1.0) {
  return ImageBuffer(int(std::ceil(width * scale)), int(std::ceil(height * scale)));
}

// The picture one painter draws over the whole buffer: what the band
// renderer, the render worker and the painter's own shortcuts must match.
inline ImageBuffer WholePicture(PlotLayers layers, int width, int height, double scale = 1.0) {
  ImageBuffer image = ViewBuffer(width, height, scale);
  BufferPainter painter(image, scale);
  RenderPlot(painter, layers, width, height);
  return image;
}
