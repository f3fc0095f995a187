#pragma once

#include <optional>

#include "paint/image_buffer.h"
#include "plot/plot_model.h"

// The printed report: one square page measured in dots of 1/600 inch, the
// plot 7 inches square at its top, centred across.
inline constexpr int kReportDpi = 600;
inline constexpr int kReportPageDots = 4400;
inline constexpr int kReportPlotDots = 4200;
inline constexpr int kReportPlotLeft = (kReportPageDots - kReportPlotDots) / 2;
inline constexpr int kReportPlotTop = 0;

struct PageOrigin {
  double x = 0;
  double y = 0;
};

// Top-left of a page centred on a printable area, both in the same unit and
// relative to the area's top-left: half the difference in each direction.
// Negative where the area is smaller; what lies beyond it is cut off.
PageOrigin CenterOnPrintable(double printableWidth, double printableHeight, double pageWidth,
                             double pageHeight);

// The picture of RenderPlotImage drawn again at `pixels` x `pixels`, one
// pixel per dot on the page, so the printout is as sharp as the printer and
// the plot's size on paper does not depend on the model's extent. Nothing
// when the extent or a point is not finite or the pixels cannot be allocated.
std::optional<ImageBuffer> RenderReportPlot(PlotLayers layers, int pixels = kReportPlotDots);
// The same into `target`, resized in place (its allocation reused, its byte
// order kept) and painted on every core. False when there is nothing to
// draw, or, with `target` emptied, no memory for the pixels.
bool RenderReportPlot(PlotLayers layers, ImageBuffer& target, int pixels = kReportPlotDots);
