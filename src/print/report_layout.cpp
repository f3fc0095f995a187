#include "print/report_layout.h"

#include <cmath>
#include <new>

#include "export/script_text.h"
#include "paint/buffer_painter.h"
#include "plot/render_plot.h"

PageOrigin CenterOnPrintable(double printableWidth, double printableHeight, double pageWidth,
                             double pageHeight) {
  return {(printableWidth - pageWidth) / 2.0, (printableHeight - pageHeight) / 2.0};
}

std::optional<ImageBuffer> RenderReportPlot(const PlotModel& model, int pixels) {
  if (pixels < 1 || !std::isfinite(model.extent) || !HasFinitePoints(model)) return std::nullopt;
  // The square the export image would have; painted here at pixels / side.
  const int side = ExportImageSide(model);
  if (side < 1) return std::nullopt;
  try {
    std::optional<ImageBuffer> image(std::in_place, pixels, pixels);
    BufferPainter painter(*image, double(pixels) / double(side));
    RenderPlot(painter, model, side, side);
    return image;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}
