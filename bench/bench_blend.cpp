#include <benchmark/benchmark.h>

#include <new>

#include "bench_models.h"
#include "paint/buffer_painter.h"
#include "paint/image_buffer.h"
#include "plot/design.h"
#include "plot/render_plot.h"

namespace {

constexpr int kWidth = 1000, kHeight = 800;

// Two hidden guides of P = `p` (a wheel with a short arm: gently waving
// rings) and a blend of them above; `alone`, the inner guide alone, the
// one curve the band is measured beside.
Design Band(int p, const Blend& blend, bool alone) {
  Design d;
  CurveParams inner;
  inner.valueP = p;
  inner.valueQ = 40 * p + 1;
  inner.baseRadius = 150;
  inner.drawRadius = 2;
  inner.penWidth = 1;
  inner.gradientFill = false;
  inner.fillMain1 = inner.fillMain2 = inner.fillBack1 = inner.fillBack2 = Color::Null();
  CurveParams outer = inner;
  outer.baseRadius = 220;
  outer.valueQ = 60 * p + 1;
  d.SetParams(0, inner);
  d.Add();
  d.SetParams(1, outer);
  d.Add();
  std::vector<Layer> layers = d.Layers();
  if (alone) {
    layers.resize(1);
  } else {
    layers[0].visible = layers[1].visible = false;
    layers[2].blend = blend;
  }
  d.Assign(layers, int(layers.size()) - 1);
  return d;
}

// The window's redraw of the design on one core: its plot built, then
// painted into the view.
void Redraws(benchmark::State& state, const Design& design) {
  DesignRedraws(state, design, kWidth, kHeight);
  state.counters["points"] = double(CountPlotPoints(design).total);
}

// BM_Redraw of a wave band of `lines` lines (100 waves a round, sine), and
// of one of its guides alone (lines 0), in one run.
void BM_RedrawBlend(benchmark::State& state) {
  const int lines = int(state.range(0));
  Blend b;
  b.wave = true;
  b.waves = 100;
  b.lines = std::max(1, lines);
  Redraws(state, Band(1, b, lines == 0));
}

BENCHMARK(BM_RedrawBlend)->ArgName("lines")->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

// `steps` steps between two curves of P = `p`, built (not painted): the
// time, and the points and bytes the plot holds. Past the picture's limit
// on points the build is refused at once, before any point is made.
void BM_BlendSteps(benchmark::State& state) {
  const int p = int(state.range(0));
  Blend b;
  b.steps = int(state.range(1));
  const Design design = Band(p, b, false);
  int64_t points = 0;
  bool refused = false;
  for (auto _ : state) {
    try {
      const DesignPlot plot = BuildDesignPlot(design, kWidth, kHeight);
      points = 0;
      for (const PlotCurve& c : plot.front().curves) points += int64_t(c.points.size());
      benchmark::DoNotOptimize(plot.data());
    } catch (const std::bad_alloc&) {
      refused = true;
    }
  }
  state.counters["points"] = double(refused ? CountPlotPoints(design).total : points);
  state.counters["MiB"] = refused ? 0.0 : double(points) * double(sizeof(Pointf)) / (1 << 20);
  state.counters["refused"] = refused ? 1 : 0;
}

BENCHMARK(BM_BlendSteps)
    ->ArgNames({"P", "steps"})
    ->Args({100, 400})
    ->Args({1000, 40})
    ->Args({1000, 400})
    ->Unit(benchmark::kMillisecond);

}  // namespace
