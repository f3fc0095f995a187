#include "print/report_layout.h"

#include <new>

#include "plot/band_renderer.h"
#include "plot/render_plot.h"

PageOrigin CenterOnPrintable(double printableWidth, double printableHeight, double pageWidth,
                             double pageHeight) {
  return {(printableWidth - pageWidth) / 2.0, (printableHeight - pageHeight) / 2.0};
}

bool RenderReportPlot(PlotLayers layers, ImageBuffer& target, int pixels) {
  if (pixels < 1 || !layers.IsFinite()) return false;
  // The square the export image would have; painted here at pixels / side.
  const int side = ExportImageSide(layers);
  if (side < 1) return false;
  try {
    target.Resize(pixels, pixels);
    // The print waits for it: every thread of the pool paints its share.
    BandRenderer bands;
    bands.Render(target, double(pixels) / double(side), layers, side, side);
    return true;
  } catch (const std::bad_alloc&) {
    target = ImageBuffer(target.Order());
    return false;
  }
}

std::optional<ImageBuffer> RenderReportPlot(PlotLayers layers, int pixels) {
  std::optional<ImageBuffer> image(std::in_place);
  if (!RenderReportPlot(layers, *image, pixels)) return std::nullopt;
  return image;
}
