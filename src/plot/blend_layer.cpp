#include "plot/blend_layer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "plot/line_colors.h"
#include "plot/rosette.h"

namespace {

std::string LayerNumber(int index) { return "layer " + std::to_string(index + 1); }

bool Refers(const std::vector<Layer>& layers, int index, int guide) {
  return guide >= 0 && guide < int(layers.size()) && index >= 0 && index < int(layers.size());
}

// The segments of copy 0's line once round: OnceRound's count, from the
// mechanism alone.
int64_t OnceRoundSegments(const Mechanism& m) {
  if (m.tracings <= 1 || m.samples <= 1) return m.samples;
  const double closes = m.sweep / double(m.tracings);
  int32_t count = m.samples / m.tracings + 1;
  while (count > 1 && m.SampleAngle(count - 1) >= closes) --count;
  return count;
}

// The guides of one design at one scale, each worked out once however many
// blends lead to it (a chain of blends of blends would else be walked
// again for every path through it). References checked: `depth` only
// guards against a design that was not.
class GuideWalk {
 public:
  GuideWalk(const Design& design, std::optional<double> scale) : design_(design), scale_(scale) {}

  // The segments of the guide's first line.
  int64_t Segments(int index, int depth = 0) {
    if (const auto it = segments_.find(index); it != segments_.end()) return it->second;
    const Layer& layer = design_.At(index);
    int64_t n = 0;
    if (!layer.blend || depth > design_.Count()) {
      LayerMechanisms mechanisms(layer.params);
      n = OnceRoundSegments(mechanisms.Copy(0, std::nullopt));
    } else {
      const Blend& b = *layer.blend;
      n = BlendSamples(b, Segments(b.from, depth + 1), Segments(b.to, depth + 1));
    }
    return segments_[index] = n;
  }

  // The guide's first line, once round and closed.
  const std::vector<Pointf>& Line(int index, int depth = 0) {
    if (const auto it = lines_.find(index); it != lines_.end()) return it->second;
    const Layer& layer = design_.At(index);
    std::vector<Pointf> line;
    if (layer.blend && depth <= design_.Count()) {
      line = BlendLineOf(index, 0, depth);
    } else {
      LayerMechanisms mechanisms(layer.params);
      CurveGeometry g = TraceCurve(mechanisms.Copy(0, scale_), mechanisms.RollingRadius());
      PlotCurve curve;
      curve.points = std::move(g.points);
      curve.rolling = g.rolling;
      std::vector<Pointf> closed;
      const std::span<const Pointf> once = OnceRound(curve, closed);
      line = once.size() == curve.points.size() ? std::move(curve.points)
                                                : std::vector<Pointf>(once.begin(), once.end());
    }
    return lines_[index] = std::move(line);
  }

  // Line k of the blend layer `index`.
  std::vector<Pointf> BlendLineOf(int index, int32_t k, int depth = 0) {
    const Blend& b = *design_.At(index).blend;
    // The map's values stay where they are as it grows.
    const std::vector<Pointf>& from = Line(b.from, depth + 1);
    const std::vector<Pointf>& to = Line(b.to, depth + 1);
    return BlendLine(b, GuideSampler(from, b.by), GuideSampler(to, b.by),
                     BlendSamples(b, int64_t(from.size()) - 1, int64_t(to.size()) - 1), k);
  }

  // The radius of the disc holding the curves the guide comes from.
  double Extent(int index, int depth = 0) {
    if (const auto it = extents_.find(index); it != extents_.end()) return it->second;
    const Layer& layer = design_.At(index);
    double extent = 0;
    if (!layer.blend || depth > design_.Count()) {
      LayerMechanisms mechanisms(layer.params);
      extent = mechanisms.Copy(0, scale_).TracedExtent();
    } else {
      extent = std::max(Extent(layer.blend->from, depth + 1), Extent(layer.blend->to, depth + 1));
    }
    return extents_[index] = extent;
  }

 private:
  const Design& design_;
  std::optional<double> scale_;
  std::unordered_map<int, int64_t> segments_;
  std::unordered_map<int, std::vector<Pointf>> lines_;
  std::unordered_map<int, double> extents_;
};

}  // namespace

std::optional<BlendFault> BlendReferenceFault(const std::vector<Layer>& layers) {
  const int count = int(layers.size());
  for (int i = 0; i < count; ++i) {
    const std::optional<Blend>& b = layers[size_t(i)].blend;
    if (!b) continue;
    for (const int guide : {b->from, b->to}) {
      if (guide == i) return BlendFault{i, LayerNumber(i) + " blends itself: a blend's guides are other layers"};
      if (!Refers(layers, i, guide))
        return BlendFault{i, LayerNumber(i) + " blends the layer of index " + std::to_string(guide) +
                                 ", which the design does not have (its indices run from 0 to " +
                                 std::to_string(count - 1) + ")"};
    }
  }
  // A circle: following the guides from a blend comes back to it. Each
  // layer is walked once: 0 unseen, 1 on the way, 2 done.
  std::vector<int> state(size_t(count), 0);
  const auto walk = [&](auto& self, int i) -> bool {
    if (state[size_t(i)] == 2) return false;
    if (state[size_t(i)] == 1) return true;
    state[size_t(i)] = 1;
    if (const std::optional<Blend>& b = layers[size_t(i)].blend)
      for (const int guide : {b->from, b->to})
        if (self(self, guide)) return true;
    state[size_t(i)] = 2;
    return false;
  };
  for (int i = 0; i < count; ++i)
    if (layers[size_t(i)].blend && walk(walk, i))
      return BlendFault{i, LayerNumber(i) +
                               "'s blend comes back to itself through its guides: blends may not go round in a circle"};
  return std::nullopt;
}

std::vector<int> BlendsUsing(const std::vector<Layer>& layers, int index) {
  std::vector<int> using_;
  for (int i = 0; i < int(layers.size()); ++i)
    if (const std::optional<Blend>& b = layers[size_t(i)].blend)
      if (b->from == index || b->to == index) using_.push_back(i);
  return using_;
}

std::vector<Pointf> GuideLine(const Design& design, int index, std::optional<double> scale) {
  return GuideWalk(design, scale).Line(index);
}

int64_t BlendLayerPoints(const Design& design, int index) {
  const Blend& b = *design.At(index).blend;
  GuideWalk walk(design, std::nullopt);
  const int64_t samples = BlendSamples(b, walk.Segments(b.from, 1), walk.Segments(b.to, 1));
  return int64_t(BlendLineCount(b)) * (samples + 1);
}

double BlendLayerExtent(const Design& design, int index, std::optional<double> scale) {
  return GuideWalk(design, scale).Extent(index);
}

void BuildBlendLayer(PlotModel& model, const Design& design, int index, std::optional<double> scale) {
  const Layer& layer = design.At(index);
  const Blend& b = *layer.blend;
  const CurveParams& params = layer.params;
  GuideWalk walk(design, scale);
  model.curves.clear();
  model.extent = walk.Extent(index);
  model.rollingRadius = 0;
  model.gradientFill = params.gradientFill;
  model.fillBack1 = params.fillBack1;
  model.fillBack2 = params.fillBack2;
  const std::vector<Pointf>& from = walk.Line(b.from, 1);
  const std::vector<Pointf>& to = walk.Line(b.to, 1);
  const GuideSampler fromSampler(from, b.by), toSampler(to, b.by);
  const int32_t samples = BlendSamples(b, int64_t(from.size()) - 1, int64_t(to.size()) - 1);
  const int32_t lines = BlendLineCount(b);
  // The layer's palette as a rosette's: its own, else the ramp from its
  // line colour to the blend's last line's, a colour a line.
  LinePalette palette = params.lineColors;
  if (palette.IsOne() && lines > 1 && !params.lineColor.IsNull() && !b.lastLineColor.IsNull()) {
    palette.mode = LineColorMode::Copy;
    palette.stops = {params.lineColor, b.lastLineColor};
  }
  model.palette = params.lineColors;
  // By loop, a wave's swing is a loop.
  const int32_t loops = b.wave ? b.waves : 0;
  // On one guide line twice every share lands on it: F + f (F - F) is F
  // to the last bit, and without a loop each line takes its points at the
  // same u, so that line k is line 0 turned k T exactly. The SVG then
  // draws them as a rosette's turned copies, from one path.
  const bool onlyTurned = from == to && (!b.wave || b.loop == 0.0);
  model.curves.reserve(size_t(lines));
  for (int32_t k = 0; k < lines; ++k) {
    PlotCurve& curve = model.curves.emplace_back();
    curve.points = BlendLine(b, fromSampler, toSampler, samples, k);
    if (onlyTurned && k > 0) curve.turnOfFirst = double(k) * b.turnStep;
    curve.lineColor = PaletteCopyColor(palette, params.lineColor, k, lines);
    curve.fillMain1 = params.fillMain1;
    curve.fillMain2 = params.fillMain2;
    curve.penWidth = params.penWidth;
    curve.shade = MakeLineShade(palette, curve, loops, 0.0);
  }
}

bool BlendGuidesCoincide(const Design& design, int index) {
  const Blend& b = *design.At(index).blend;
  GuideWalk walk(design, std::nullopt);
  return b.from == b.to || walk.Line(b.from) == walk.Line(b.to);
}

BlendFacts ComputeBlendFacts(const Design& design, int index, std::optional<double> scale, const PlotModel* built) {
  PlotModel own;
  if (!built) {
    BuildBlendLayer(own, design, index, scale);
    built = &own;
  }
  BlendFacts facts;
  facts.lines = int32_t(built->curves.size());
  for (const PlotCurve& curve : built->curves)
    for (size_t i = 1; i < curve.points.size(); ++i)
      facts.length += std::hypot(curve.points[i].x - curve.points[i - 1].x, curve.points[i].y - curve.points[i - 1].y);
  facts.coincide = BlendGuidesCoincide(design, index);
  return facts;
}
