#include "plot/design.h"

#include <algorithm>
#include <new>
#include <utility>

#include "plot/render_plot.h"
#include "plot/rosette.h"

namespace {

std::string CurveName(int n) { return "Curve " + std::to_string(n); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

Design::Design() { layers_.push_back(Layer{CurveName(1), true, CurveParams()}); }

bool Design::Select(int index) {
  if (index < 0 || index >= Count()) return false;
  selected_ = index;
  return true;
}

std::string Design::NextName() const {
  for (int n = Count() + 1;; ++n) {
    const std::string name = CurveName(n);
    if (std::none_of(layers_.begin(), layers_.end(), [&](const Layer& l) { return l.name == name; }))
      return name;
  }
}

bool Design::Add() {
  if (Count() >= kMaxLayers) return false;
  Layer copy = SelectedLayer();
  copy.name = NextName();
  copy.visible = true;
  copy.params.fillBack1 = Color::Null();
  copy.params.fillBack2 = Color::Null();
  layers_.insert(layers_.begin() + selected_ + 1, std::move(copy));
  ++selected_;
  return true;
}

bool Design::Remove(int index) {
  if (Count() <= 1 || index < 0 || index >= Count()) return false;
  layers_.erase(layers_.begin() + index);
  if (selected_ > index || selected_ >= Count()) --selected_;
  return true;
}

bool Design::MoveUp(int index) {
  if (index < 0 || index + 1 >= Count()) return false;
  std::swap(layers_[size_t(index)], layers_[size_t(index) + 1]);
  if (selected_ == index) ++selected_;
  else if (selected_ == index + 1) --selected_;
  return true;
}

bool Design::MoveDown(int index) { return index >= 1 && MoveUp(index - 1); }

bool Design::SetVisible(int index, bool visible) {
  if (index < 0 || index >= Count()) return false;
  layers_[size_t(index)].visible = visible;
  return true;
}

std::string TrimmedName(const std::string& name) {
  size_t first = 0, last = name.size();
  while (first < last && IsBlank(name[first])) ++first;
  while (last > first && IsBlank(name[last - 1])) --last;
  return name.substr(first, last - first);
}

bool Design::Rename(int index, const std::string& name) {
  if (index < 0 || index >= Count()) return false;
  std::string trimmed = TrimmedName(name);
  if (trimmed.empty()) return false;
  layers_[size_t(index)].name = std::move(trimmed);
  return true;
}

ParamCorrections Design::SetParams(int index, const CurveParams& raw) {
  NormalisedParams n = NormaliseParams(raw);
  if (index >= 0 && index < Count()) layers_[size_t(index)].params = n.params;
  return n.corrections;
}

void Design::Assign(std::vector<Layer> layers, int selected) {
  if (layers.empty()) return;
  for (Layer& l : layers) l.params = NormaliseParams(l.params).params;
  layers_ = std::move(layers);
  selected_ = std::clamp(selected, 0, Count() - 1);
}

int Design::AnimatedIndex() const {
  const int selected = DrawnIndex(selected_);
  if (selected >= 0) return selected;
  return int(std::count_if(layers_.begin(), layers_.end(), [](const Layer& l) { return l.visible; })) - 1;
}

int Design::DrawnIndex(int index) const {
  if (index < 0 || index >= Count() || !layers_[size_t(index)].visible) return -1;
  int drawn = 0;
  for (int i = 0; i < index; ++i) drawn += layers_[size_t(i)].visible;
  return drawn;
}

namespace {

// The mechanisms of the drawn layers, bottom to top. The layers' params are
// normalised already.
std::vector<LayerMechanisms> DrawnMechanisms(const Design& design) {
  std::vector<LayerMechanisms> drawn;
  for (const Layer& layer : design.Layers())
    if (layer.visible) drawn.emplace_back(layer.params);
  return drawn;
}

std::optional<double> FitScaleOf(const Design& design, std::vector<LayerMechanisms>& drawn, int viewWidth,
                                 int viewHeight) {
  if (!design.zoomToFit) return std::nullopt;
  // One factor for all: the largest disc, with room for the widest pen, fits the view.
  double extent = 0;
  int32_t pen = 1;
  size_t i = 0;
  for (const Layer& layer : design.Layers()) {
    if (!layer.visible) continue;
    extent = std::max(extent, drawn[i++].LayerExtent());
    pen = std::max(pen, layer.params.penWidth);
  }
  return FitScale(extent, pen, viewWidth, viewHeight);
}

}  // namespace

std::optional<double> DesignFitScale(const Design& design, int viewWidth, int viewHeight) {
  if (!design.zoomToFit) return std::nullopt;
  std::vector<LayerMechanisms> drawn = DrawnMechanisms(design);
  return FitScaleOf(design, drawn, viewWidth, viewHeight);
}

namespace {

// A layer's plot: its back disc, then its copies bottom to top (copy 0 is
// the layer alone), in a disc that holds them all. The copies share the
// layer's base where they are drawn at the same size.
void BuildLayer(PlotModel& model, const CurveParams& params, LayerMechanisms& mechanisms,
                std::optional<double> scale) {
  model.Replace(params, TraceCurve(mechanisms.Copy(0, scale), mechanisms.RollingRadius()));
  const bool onlyTurned = params.drawRadiusStep == 0.0 && params.scaleStep == 0.0;
  for (int32_t k = 1; k < params.copies; ++k) {
    CurveGeometry g = TraceCurve(mechanisms.Copy(k, scale), mechanisms.RollingRadius());
    model.extent = std::max(model.extent, g.extent);
    PlotCurve& curve = model.curves.emplace_back(model.curves.front().CopyWithout());
    curve.points = std::move(g.points);
    curve.rolling = g.rolling;
    curve.lineColor = CopyLineColor(params, k);
    curve.copy = k;
    if (onlyTurned) curve.turnOfFirst = CopyTurn(params, k);
  }
}

}  // namespace

DesignPlot BuildDesignPlot(const Design& design, int viewWidth, int viewHeight) {
  std::vector<const Layer*> shown;
  std::vector<LayerMechanisms> mechanisms = DrawnMechanisms(design);
  int64_t points = 0;
  for (const Layer& layer : design.Layers()) {
    if (!layer.visible) continue;
    points += mechanisms[shown.size()].LayerPoints();
    shown.push_back(&layer);
  }
  // Refused before anything is made: past this the plot would not fit in
  // memory, or take minutes to draw.
  if (points > kMaxPlotPoints) throw std::bad_alloc();
  const std::optional<double> scale = FitScaleOf(design, mechanisms, viewWidth, viewHeight);

  DesignPlot plot;
  plot.reserve(shown.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    const Layer* layer = shown[i];
    PlotModel& model = plot.emplace_back();
    BuildLayer(model, layer->params, mechanisms[i], scale);
    model.name = layer->name;
  }
  return plot;
}

int LargestFitWithin(const Design& design, int side) {
  Design fitted = design;
  fitted.zoomToFit = true;
  const auto fits = [&](int fit) { return ExportImageSide(BuildDesignPlot(fitted, fit, fit)) <= side; };
  int low = kMinFitView, high = side;
  if (high < low || !fits(low)) return 0;
  while (low < high) {
    const int mid = low + (high - low + 1) / 2;
    if (fits(mid))
      low = mid;
    else
      high = mid - 1;
  }
  return low;
}

std::optional<DesignPlot> TryBuildDesignPlot(const Design& design, int viewWidth, int viewHeight) {
  try {
    return BuildDesignPlot(design, viewWidth, viewHeight);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}
