#pragma once

#include <limits>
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

// ExportImageSide of the layers with every point scaled by a factor, as
// Zoom to Fit scales a picture (its pens stay as they are), worked out from
// the layers as they are, without making the scaled ones. The layers must
// outlive it.
class ScaledExportSide {
 public:
  // One look at every line.
  explicit ScaledExportSide(PlotLayers layers);
  // The side at `scale` is at least Least and at most Most: the pens move
  // the ink only so far from the points. Quick.
  int Least(double scale) const { return Bound(scale, -1.0); }
  int Most(double scale) const { return Bound(scale, 1.0); }
  // The side at `scale` of the layers whose extent is then `extent`
  // (the scaled extent, which the caller may know to the last bit): a look
  // at every line.
  int At(double scale, double extent) const;

 private:
  // What the ink reaches one way at a scale s: the largest s * a + b over
  // its points, a the point's coordinate that way, b the pen's part.
  struct Way {
    double most = -std::numeric_limits<double>::infinity();  // the largest a
    double offset = 0;                                        // the largest |b|
  };
  int Bound(double scale, double sign) const;

  PlotLayers layers_;
  double extent_;
  double margin_;
  bool inked_ = false;
  Way ways_[4];  // left, right, up, down
};

// Largest side RenderPlotImage makes; past it the image would not fit in memory.
inline constexpr int kMaxExportSide = 16384;

// Paints the layers into an area of width x height plot units: a white
// background, then each layer bottom to top, each its back disc, then each
// of its curves stroked and filled.
void RenderPlot(Painter& painter, PlotLayers layers, int width, int height);

// The plot as a square image at one pixel per plot unit; nothing when the
// side is above kMaxExportSide or the pixels cannot be allocated.
std::optional<ImageBuffer> RenderPlotImage(PlotLayers layers);
