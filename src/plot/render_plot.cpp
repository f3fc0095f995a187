#include "plot/render_plot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numbers>

int ExportImageSide(PlotLayers layers) {
  // 10 pixels around the disc, or room for the widest line.
  double margin = 10.0;
  for (const PlotModel& layer : layers)
    for (const PlotCurve& curve : layer.curves) margin = std::max(margin, PenMargin(curve.penWidth, 10.0));
  const double side = std::trunc(layers.Extent() * 2.0 + 2.0 * margin);
  // Out of the int range the side is meaningless; callers refuse it anyway.
  if (!std::isfinite(side)) return 0;
  constexpr double kLow = std::numeric_limits<int>::min();
  constexpr double kHigh = std::numeric_limits<int>::max();
  return side < kLow ? std::numeric_limits<int>::min()
                     : side > kHigh ? std::numeric_limits<int>::max() : int(side);
}

namespace {

void RenderLayer(Painter& painter, const PlotModel& model, double cx, double cy) {
  const double extent = model.extent;

  if (std::isfinite(extent)) {
    painter.Move(cx + extent, cy);
    painter.Arc(cx, cy, extent, extent, 0.0, 2.0 * std::numbers::pi);
    painter.Close();
    if (model.gradientFill) {
      painter.FillRadial(cx, cy, extent, model.fillBack1, model.fillBack2, GradientStyle::Pad);
    } else {
      painter.Fill(model.fillBack1);
    }
  }

  for (const PlotCurve& curve : model.curves) {
    if (curve.points.empty()) continue;
    // The last point lies on the first: no Close.
    painter.Polyline(curve.points, cx, cy);
    painter.Stroke(double(curve.penWidth), curve.lineColor);
    painter.EvenOdd(true);
    if (model.gradientFill) {
      painter.FillRadial(cx, cy, extent, curve.fillMain1, curve.fillMain2, GradientStyle::Reflect);
    } else {
      painter.Fill(curve.fillMain1);
    }
  }
}

}  // namespace

void RenderPlot(Painter& painter, PlotLayers layers, int width, int height) {
  painter.Clear(Color(255, 255, 255));
  const double cx = double(width / 2);
  const double cy = double(height / 2);
  for (const PlotModel& layer : layers) {
    // A plot without a name is no layer of a design: nothing to keep apart.
    const bool named = !layer.name.empty();
    if (named) painter.BeginLayer(layer.name);
    RenderLayer(painter, layer, cx, cy);
    if (named) painter.EndLayer();
  }
}

std::optional<ImageBuffer> RenderPlotImage(PlotLayers layers) {
  if (!std::isfinite(layers.Extent())) return std::nullopt;
  const int side = ExportImageSide(layers);
  if (side < 1 || side > kMaxExportSide) return std::nullopt;
  try {
    std::optional<ImageBuffer> image(std::in_place, side, side);
    BufferPainter painter(*image, 1.0);
    RenderPlot(painter, layers, side, side);
    return image;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}
