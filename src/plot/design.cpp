#include "plot/design.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "base/thread_pool.h"
#include "plot/curve_facts.h"
#include "plot/line_colors.h"
#include "plot/blend_layer.h"
#include "plot/render_plot.h"
#include "plot/rosette.h"

namespace {

std::string CurveName(int n) { return "Curve " + std::to_string(n); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Every blend's guides renumbered by `renumber`.
template <typename F>
void RenumberGuides(std::vector<Layer>& layers, F renumber) {
  for (Layer& layer : layers)
    if (layer.blend) {
      layer.blend->from = renumber(layer.blend->from);
      layer.blend->to = renumber(layer.blend->to);
    }
}

}  // namespace

Design::Design() { layers_.push_back(Layer{CurveName(1), true, CurveParams(), std::nullopt}); }

bool Design::Select(int index) {
  if (index < 0 || index >= Count()) return false;
  selected_ = index;
  return true;
}

// Ends because the layers are finitely many: with two layers, one of them named "Curve 3", the
// search starts at 3 and returns "Curve 4".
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
  const int at = selected_ + 1;
  layers_.insert(layers_.begin() + at, std::move(copy));
  RenumberGuides(layers_, [at](int i) { return i >= at ? i + 1 : i; });
  ++selected_;
  return true;
}

bool Design::AddBlend(int from, int to) {
  if (Count() >= kMaxLayers || from < 0 || to < 0 || from >= Count() || to >= Count() || from == to) return false;
  Layer blend = SelectedLayer();
  for (int n = 1;; ++n) {
    blend.name = "Blend " + std::to_string(n);
    if (std::none_of(layers_.begin(), layers_.end(), [&](const Layer& l) { return l.name == blend.name; })) break;
  }
  blend.visible = true;
  blend.params.fillBack1 = Color::Null();
  blend.params.fillBack2 = Color::Null();
  blend.params.copies = 1;
  const int at = selected_ + 1;
  const auto renumber = [at](int i) { return i >= at ? i + 1 : i; };
  blend.blend = Blend();
  layers_.insert(layers_.begin() + at, std::move(blend));
  RenumberGuides(layers_, renumber);
  layers_[size_t(at)].blend->from = renumber(from);
  layers_[size_t(at)].blend->to = renumber(to);
  selected_ = at;
  return true;
}

bool Design::SetBlend(int index, const Blend& blend) {
  if (index < 0 || index >= Count()) return false;
  std::vector<Layer> changed = layers_;
  changed[size_t(index)].blend = NormalisedBlend(blend);
  if (BlendReferenceFault(changed)) return false;
  layers_ = std::move(changed);
  return true;
}

bool Design::Remove(int index) {
  if (Count() <= 1 || index < 0 || index >= Count()) return false;
  if (!BlendsUsing(layers_, index).empty()) return false;
  layers_.erase(layers_.begin() + index);
  RenumberGuides(layers_, [index](int i) { return i > index ? i - 1 : i; });
  if (selected_ > index || selected_ >= Count()) --selected_;
  return true;
}

bool Design::MoveUp(int index) {
  if (index < 0 || index + 1 >= Count()) return false;
  std::swap(layers_[size_t(index)], layers_[size_t(index) + 1]);
  RenumberGuides(layers_, [index](int i) { return i == index ? index + 1 : i == index + 1 ? index : i; });
  if (selected_ == index) ++selected_;
  else if (selected_ == index + 1) --selected_;
  return true;
}

// Swapping a pair is the same from either side; MoveUp rejects an index past the top.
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

// An index out of range stores nothing, yet the corrections for `raw` are still returned.
ParamCorrections Design::SetParams(int index, const CurveParams& raw) {
  NormalisedParams n = NormaliseParams(raw);
  if (index >= 0 && index < Count()) layers_[size_t(index)].params = n.params;
  return n.corrections;
}

void Design::Assign(std::vector<Layer> layers, int selected) {
  if (layers.empty()) return;
  for (Layer& l : layers) {
    l.params = NormaliseParams(l.params).params;
    if (l.blend) l.blend = NormalisedBlend(*l.blend);
  }
  // Never a blend that dangles: the document's reader refuses one first.
  while (const std::optional<BlendFault> fault = BlendReferenceFault(layers)) layers[size_t(fault->layer)].blend.reset();
  layers_ = std::move(layers);
  selected_ = std::clamp(selected, 0, Count() - 1);
}

int Design::AnimatedIndex() const {
  const int selected = DrawnIndex(selected_);
  if (selected >= 0) return selected;
  // The top drawn layer's place is the number of visible layers less one, which gives -1 when none
  // is visible.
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
  for (int l = 0; l < design.Count(); ++l) {
    const Layer& layer = design.At(l);
    if (!layer.visible) continue;
    extent = std::max(extent, layer.blend ? BlendLayerExtent(design, l, std::nullopt) : drawn[i].LayerExtent());
    ++i;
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
  const LinePalette palette = EffectivePalette(params);
  int32_t loops = 0;
  double loopOffset = 0.5;
  if (palette.Along() && palette.mode == LineColorMode::Loop) {
    const CurveFacts facts = ComputeCurveFacts(params, scale.value_or(1.0));
    loops = facts.features;
    loopOffset = LoopOffsetOf(params.family, int(facts.featureKind));
  }
  model.palette = params.lineColors;
  model.curves.front().lineColor = CopyLineColor(params, 0);
  model.curves.front().shade = MakeLineShade(palette, model.curves.front(), loops, loopOffset);
  const bool onlyTurned = params.drawRadiusStep == 0.0 && params.scaleStep == 0.0;
  // Each curve's points depend on its mechanism alone: the copies (and a
  // path's other contours, each with its copies, drawn as copies are) are
  // traced on the pool's threads, as a heavy rosette is most of a
  // keystroke's wait; their mechanisms made here first, as LayerMechanisms
  // shares bases.
  std::vector<Mechanism> curves;
  for (int32_t j = 1; j < mechanisms.Curves(); ++j) curves.push_back(mechanisms.Curve(j, scale));
  std::vector<CurveGeometry> traced(curves.size());
  ThreadPool::Process().Run(int(curves.size()), [&](int i) {
    traced[size_t(i)] = TraceCurve(curves[size_t(i)], mechanisms.RollingRadius(mechanisms.ContourOf(i + 1)));
  });
  for (int32_t j = 1; j < mechanisms.Curves(); ++j) {
    const int32_t k = mechanisms.CopyOf(j);
    CurveGeometry& g = traced[size_t(j - 1)];
    model.extent = std::max(model.extent, g.extent);
    PlotCurve& curve = model.curves.emplace_back(model.curves.front().CopyWithout());
    curve.points = std::move(g.points);
    curve.rolling = g.rolling;
    curve.lineColor = CopyLineColor(params, k);
    curve.copy = j;
    // Only the first contour's copies are copy 0 turned.
    if (onlyTurned && j < params.copies) curve.turnOfFirst = CopyTurn(params, k);
    curve.shade = MakeLineShade(palette, curve, loops, loopOffset);
  }
}

}  // namespace

PlotPoints CountPlotPoints(const Design& design) {
  PlotPoints count;
  int64_t most = -1;
  for (int i = 0; i < design.Count(); ++i) {
    const Layer& layer = design.At(i);
    if (!layer.visible) continue;
    const int64_t points = layer.blend ? BlendLayerPoints(design, i) : LayerPoints(layer.params);
    count.total += points;
    if (points > most) {
      most = points;
      count.largest = i;
    }
  }
  return count;
}

DesignPlot BuildDesignPlot(const Design& design, int viewWidth, int viewHeight) {
  std::vector<int> shown;
  std::vector<LayerMechanisms> mechanisms = DrawnMechanisms(design);
  int64_t points = 0;
  for (int l = 0; l < design.Count(); ++l) {
    const Layer& layer = design.At(l);
    if (!layer.visible) continue;
    points += layer.blend ? BlendLayerPoints(design, l) : mechanisms[shown.size()].LayerPoints();
    shown.push_back(l);
  }
  // Refused before anything is made: past this the plot would not fit in
  // memory, or take minutes to draw.
  if (points > kMaxPlotPoints) throw std::bad_alloc();
  const std::optional<double> scale = FitScaleOf(design, mechanisms, viewWidth, viewHeight);

  DesignPlot plot;
  plot.reserve(shown.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    const Layer* layer = &design.At(shown[i]);
    PlotModel& model = plot.emplace_back();
    if (layer->blend)
      BuildBlendLayer(model, design, shown[i], scale);
    else
      BuildLayer(model, layer->params, mechanisms[i], scale);
    model.name = layer->name;
    model.scale = scale;
  }
  return plot;
}

int LargestFitWithin(const Design& design, int side) {
  if (side < kMinFitView) return 0;
  Design fitted = design;
  fitted.zoomToFit = true;
  const DesignPlot plot = BuildDesignPlot(fitted, side, side);
  return LargestFitWithin(design, side, plot, side);
}

int LargestFitWithin(const Design& design, int side, PlotLayers plot, std::optional<int> builtFit) {
  Design fitted = design;
  fitted.zoomToFit = true;
  const auto scaleOf = [&](int fit) { return DesignFitScale(fitted, fit, fit).value_or(1.0); };
  const double built = builtFit ? scaleOf(*builtFit) : 1.0;
  // Zoom to Fit scales every point by one factor: the plot at another fit
  // is this one scaled, and its side is worked out from this one.
  const auto ratio = [&](int fit) { return scaleOf(fit) / built; };
  const ScaledExportSide sides(plot);
  // The extent a plot built for the fit has, to the last bit: the side
  // follows it across a whole pixel there, as Zoom to Fit fills the view.
  const auto extentAt = [&](int fit) {
    const std::optional<double> scale = DesignFitScale(fitted, fit, fit);
    double extent = 0;
    for (int l = 0; l < fitted.Count(); ++l) {
      const Layer& layer = fitted.At(l);
      if (!layer.visible) continue;
      if (layer.blend) {
        extent = std::max(extent, BlendLayerExtent(fitted, l, scale));
        continue;
      }
      LayerMechanisms mechanisms(layer.params);
      for (int32_t j = 0; j < mechanisms.Curves(); ++j)
        extent = std::max(extent, mechanisms.Curve(j, scale).TracedExtent());
    }
    return extent;
  };
  const auto sideAt = [&](int fit) { return sides.At(ratio(fit), extentAt(fit)); };
  const auto fits = [&](int fit) { return sideAt(fit) <= side; };
  // The largest fit from low to high whose side, as `bound` puts it at a
  // scale, is at most `side`; low - 1 when there is none. The side grows
  // with the fit.
  const auto largest = [&](int low, int high, const auto& bound) {
    if (high < low || bound(ratio(low)) > side) return low - 1;
    while (low < high) {
      const int mid = low + (high - low + 1) / 2;
      if (bound(ratio(mid)) <= side)
        low = mid;
      else
        high = mid - 1;
    }
    return low;
  };
  // The pens' bounds put the answer between two fits, at once; then each
  // look at the lines steps by what the side lacks or has too much, about
  // a pixel a fit, until a fit that fits lies next to one that does not.
  const int most = largest(kMinFitView, side, [&](double r) { return sides.Least(r); });
  if (most < kMinFitView) return 0;
  const int least = largest(kMinFitView, most, [&](double r) { return sides.Most(r); });
  int good = kMinFitView - 1, bad = std::min(side, most + 1) + 1;  // the fits known to fit, and not to
  int fit = std::clamp(least + (most - least) / 2, kMinFitView, bad - 1);
  for (int step = 0; step < 8 && bad - good > 1; ++step) {
    const int got = sideAt(fit);
    if (got <= side)
      good = std::max(good, fit);
    else
      bad = std::min(bad, fit);
    if (bad - good <= 1) break;
    int next = fit + (side - got);
    if (got <= side) next = std::max(next, fit + 1);
    if (got > side) next = std::min(next, fit - 1);
    fit = std::clamp(next, good + 1, bad - 1);
  }
  // Halves what is left, should the steps not have met.
  while (bad - good > 1) {
    const int mid = good + (bad - good) / 2;
    (fits(mid) ? good : bad) = mid;
  }
  return good < kMinFitView ? 0 : good;
}

SidedPlot BuildDesignPlotOfSide(const Design& design, int side) {
  Design fitted = design;
  fitted.zoomToFit = true;
  int32_t pen = 1;
  for (const Layer& layer : design.Layers())
    if (layer.visible) pen = std::max(pen, layer.params.penWidth);
  // The picture's margins less the view's: a thin pen's picture is its view
  // and 10 pixels. A wide pen's joins may reach further; the steps below
  // take that back.
  int view = side - int(2.0 * (PenMargin(pen, 10.0) - PenMargin(pen, 5.0)));
  SidedPlot built;     // the last plot built: one at a time in memory
  int bestView = 0;    // the largest picture that fits, else the smallest
  int bestSide = 0;
  std::vector<int> tried;
  for (int step = 0; step < 8; ++step) {
    view = std::max(view, kMinFitView);
    if (std::find(tried.begin(), tried.end(), view) != tried.end()) break;
    tried.push_back(view);
    built = SidedPlot();
    built.plot = BuildDesignPlot(fitted, view, view);
    built.view = view;
    built.side = ExportImageSide(built.plot);
    const int got = built.side;
    const bool better = bestView == 0 || (got <= side ? bestSide > side || got > bestSide
                                                      : bestSide > side && got < bestSide);
    if (better) {
      bestView = view;
      bestSide = got;
    }
    if (got == side || (got > side && view == kMinFitView)) break;
    view += side - got;
  }
  if (built.view != bestView) {
    built = SidedPlot();
    built.plot = BuildDesignPlot(fitted, bestView, bestView);
    built.view = bestView;
    built.side = ExportImageSide(built.plot);
  }
  // Between two sides: the one below, widened to the side asked for. The
  // centre stays where that side puts it, so the ink keeps its clearance.
  if (built.side < side && !built.plot.empty()) {
    built.plot.front().leastSide = side;
    built.side = ExportImageSide(built.plot);
  }
  return built;
}

// Covers both the point limit and a real failed allocation; other exceptions pass through.
std::optional<DesignPlot> TryBuildDesignPlot(const Design& design, int viewWidth, int viewHeight) {
  try {
    return BuildDesignPlot(design, viewWidth, viewHeight);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}
