#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plot/blend.h"
#include "plot/curve.h"
#include "plot/plot_model.h"

// One curve of a design: what the input panel shows for it, a name and
// whether it is drawn. Its params hold normalised inputs; their zoomToFit is
// not the layer's (Zoom to Fit belongs to the view, Design::zoomToFit).
struct Layer {
  std::string name;
  bool visible = true;
  CurveParams params;
  // A band of lines between two other layers (plot/blend_layer.h) in place
  // of its own curve; its pen, colours and fills are still the params'.
  std::optional<Blend> blend;

  friend bool operator==(const Layer&, const Layer&) = default;
};

// A composition: an ordered list of layers, drawn bottom (index 0) to top,
// one of them selected for the input panel. Never empty.
class Design {
 public:
  // Largest number of layers; a design document with more is refused.
  static constexpr int kMaxLayers = 1000;

  // One layer, "Curve 1", with the inputs of a first start.
  Design();

  int Count() const { return int(layers_.size()); }
  const std::vector<Layer>& Layers() const { return layers_; }
  const Layer& At(int index) const { return layers_.at(size_t(index)); }
  int Selected() const { return selected_; }
  const Layer& SelectedLayer() const { return layers_[size_t(selected_)]; }

  // Index out of range: nothing happens and false is returned.
  bool Select(int index);
  // A copy of the selected layer with its back fill off (so the layers
  // beneath show through), named anew, put just above it and selected.
  // False at kMaxLayers.
  bool Add();
  // Never the last layer, nor one a blend uses as a guide
  // (BlendsUsing). The selection stays on the same place, or on the new top
  // layer when the top one went. The blends' guides follow every change.
  bool Remove(int index);
  // Swaps the layer with the one above (Up) or below (Down); the selection
  // follows the layer it was on.
  bool MoveUp(int index);
  bool MoveDown(int index);
  bool SetVisible(int index, bool visible);
  // Blank names are refused; the name is trimmed of surrounding blanks.
  bool Rename(int index, const std::string& name);
  // A blend of layers `from` and `to` (plot/blend_layer.h), with the
  // selected layer's pen and colours and no back fill, put just above the
  // selected layer and selected, named "Blend N". False at kMaxLayers, or
  // for guides that are not two layers of the design.
  bool AddBlend(int from, int to);
  // The layer's blend, normalised; one whose guides do not check is
  // refused, and nothing changes. False then, or for a layer out of range.
  bool SetBlend(int index, const Blend& blend);
  // Normalises `raw` into the layer and returns what was corrected.
  ParamCorrections SetParams(int index, const CurveParams& raw);

  // Replaces the whole content; `layers` must not be empty, `selected` is
  // clamped into range. Params are normalised, the corrections dropped; a
  // blend whose guides do not check (BlendReferenceFault) is dropped.
  void Assign(std::vector<Layer> layers, int selected);

  bool zoomToFit = false;

  // The place of a layer among the drawn (visible) ones; -1 when hidden.
  int DrawnIndex(int index) const;
  // The drawn layer an animation draws: the selected one, or the top drawn
  // one while the selected is hidden; -1 when none is drawn.
  int AnimatedIndex() const;
  // The same as an index into the design's picture; 0 when none is drawn
  // (the picture is then empty).
  size_t AnimatedLayer() const { return size_t(std::max(0, AnimatedIndex())); }

  // "Curve N" for the lowest N from Count() + 1 up that no layer is named.
  std::string NextName() const;

  friend bool operator==(const Design&, const Design&) = default;

 private:
  std::vector<Layer> layers_;
  int selected_ = 0;
};

// The name without surrounding blanks; empty for a blank name.
std::string TrimmedName(const std::string& name);

// The most points a picture's layers may hold together, their copies
// counted: a gibibyte of points. A design past it is refused as one that
// finds no memory.
inline constexpr int64_t kMaxPlotPoints = int64_t(1) << 26;

// The points of the design's visible layers together, their copies
// counted, and the visible layer that holds the most (its index in the
// design; -1 when none is visible).
struct PlotPoints {
  int64_t total = 0;
  int largest = -1;
};
PlotPoints CountPlotPoints(const Design& design);

// Zoom to Fit's one factor for the design's visible layers in a view of
// viewWidth x viewHeight; nothing when Zoom to Fit is off.
std::optional<double> DesignFitScale(const Design& design, int viewWidth, int viewHeight);

// The smallest view Zoom to Fit scales for (the command line's --fit, the
// animation's size): it keeps a 5-pixel margin on each side, and a view with
// no room left would scale the curve to nothing.
inline constexpr int kMinFitView = 11;
// The largest square view, from kMinFitView up to `side`, whose picture
// (ExportImageSide) is at most `side` pixels wide when the design is scaled
// as Zoom to Fit does for it; 0 when none is. May throw std::bad_alloc.
int LargestFitWithin(const Design& design, int side);
// The same from `plot`, the design's visible layers already built, scaled
// as Zoom to Fit does for a view of builtFit (unscaled without one): no
// plot is built again.
int LargestFitWithin(const Design& design, int side, PlotLayers plot, std::optional<int> builtFit);

// The design scaled as Zoom to Fit does, for the view whose picture
// (ExportImageSide) is `side` pixels wide: the plot, that view and the
// picture's side. Where no view gives exactly `side` (the pen's mitred
// joins grow the picture two pixels at a time), the largest picture below
// it, widened to `side` (PlotModel::leastSide); where even the smallest
// view gives a larger picture, that one. At most one plot is held at a
// time. May throw std::bad_alloc.
struct SidedPlot {
  DesignPlot plot;
  int view = 0;
  int side = 0;
};
SidedPlot BuildDesignPlotOfSide(const Design& design, int side);

// The design's visible layers as plots, bottom to top, each named after its
// layer. Zoom to Fit scales them all by one factor, so that the union of
// their discs fits a view of viewWidth x viewHeight.
DesignPlot BuildDesignPlot(const Design& design, int viewWidth, int viewHeight);
// The same, or nothing when the points cannot be allocated.
std::optional<DesignPlot> TryBuildDesignPlot(const Design& design, int viewWidth, int viewHeight);
