#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/color.h"
#include "base/pointf.h"
#include "plot/curve.h"
#include "plot/line_colors.h"

struct PlotCurve {
  std::vector<Pointf> points;  // closed polyline in plot units
  Color lineColor;
  Color fillMain1;
  Color fillMain2;
  int32_t penWidth = 1;
  RollingCircle rolling;  // the circles that draw it, for the animation
  // A rosette's copy k of its layer (0: the layer's own curve), and where
  // only its turn sets it apart, copy 0 turned this many degrees
  // (counter-clockwise on screen); a blend's line k > 0 that is line 0
  // turned has the turn alone (its copy stays 0: it is no mirrored copy).
  int32_t copy = 0;
  std::optional<double> turnOfFirst;
  // Where its colour runs along the line; null: lineColor throughout.
  std::shared_ptr<const LineShade> shade;

  // The colours and the pen, without the points.
  PlotCurve CopyWithout() const {
    return {{}, lineColor, fillMain1, fillMain2, penWidth, rolling, copy, turnOfFirst, shade};
  }
};

// A line that goes round itself several times (P and Q share a factor,
// RollingCircle::tracings) once round: the samples up to the angle where
// it closes, then its first point again, where the next round would start;
// `closed` holds them. Any other line as it is.
std::span<const Pointf> OnceRound(const PlotCurve& curve, std::vector<Pointf>& closed);

// The plot of one layer: its back disc and its curve. BuildPlot replaces
// the program's plots; painting and the commands read them.
struct PlotModel {
  std::vector<PlotCurve> curves;
  std::string name;  // the layer's, for the files that keep layers apart
  double extent = 0;
  bool gradientFill = false;
  Color fillBack1;
  Color fillBack2;
  // The least side of the picture (ExportImageSide), where a side asked
  // for falls between two a view can give; 0: none.
  int leastSide = 0;
  // The wheel's radius before zoom, signed, and the factor Zoom to Fit drew
  // it at (none: unzoomed): the read-outs take them from the plot drawn.
  double rollingRadius = 0;
  std::optional<double> scale;
  // The layer's own palette (CurveParams::lineColors): a machine's file
  // splits its line into pens by it.
  LinePalette palette;

  void Clear() { *this = PlotModel(); }
  // Whether the extent and every point of every curve are finite numbers;
  // a plot that is not cannot be drawn or written.
  bool IsFinite() const;
  // The whole content of one rebuild: its single curve and the back disc.
  void Replace(const CurveParams& params, CurveGeometry geometry);
};

// A picture of several layers: one plot model each, bottom to top.
using DesignPlot = std::vector<PlotModel>;

// The layers a picture is drawn from, without owning them: a design's
// plots, or a single plot as a picture of one layer.
class PlotLayers {
 public:
  PlotLayers(const PlotModel& one) : first_(&one), count_(1) {}
  PlotLayers(const DesignPlot& all) : first_(all.data()), count_(all.size()) {}

  const PlotModel* begin() const { return first_; }
  const PlotModel* end() const { return first_ + count_; }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const PlotModel& operator[](size_t i) const { return first_[i]; }

  // Whether every layer is finite (PlotModel::IsFinite).
  bool IsFinite() const;
  // The largest layer's extent: the disc that holds the whole picture; 0
  // for no layer, and the first not finite if one is not.
  double Extent() const;

 private:
  const PlotModel* first_;
  size_t count_;
};
