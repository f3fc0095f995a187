#include <benchmark/benchmark.h>

#include "paint/buffer_painter.h"
#include "paint/image_buffer.h"
#include "plot/curve.h"
#include "plot/plot_model.h"
#include "plot/render_plot.h"

namespace {

// One redraw as the window does it: normalise the inputs, generate the
// curve, fill the plot model, render it into the view's buffer.
void BM_Redraw(benchmark::State& state) {
  const int p = int(state.range(0));
  const int q = int(state.range(1));
  const int width = int(state.range(2));
  const int height = int(state.range(3));

  CurveParams raw;  // the first-start epitrochoid: R 145, d 112, width 5, gradient
  raw.valueP = p;
  raw.valueQ = q;

  ImageBuffer buffer(width, height);
  PlotModel model;
  for (auto _ : state) {
    const CurveParams params = NormaliseParams(raw).params;
    CurveGeometry geometry = GenerateCurve(params, width, height);
    model.Replace(params, std::move(geometry));

    BufferPainter painter(buffer);
    RenderPlot(painter, model, width, height);
    benchmark::DoNotOptimize(buffer.Data());
    benchmark::ClobberMemory();
  }
}

// The costliest setting: P=1000, Q=1007 with Zoom to Fit, at pen width 100
// or 1000.
void BM_RedrawWide(benchmark::State& state) {
  CurveParams raw;
  raw.valueP = int(state.range(0));
  raw.valueQ = int(state.range(1));
  raw.penWidth = int(state.range(2));
  raw.zoomToFit = true;
  const int width = int(state.range(3));
  const int height = int(state.range(4));

  ImageBuffer buffer(width, height);
  PlotModel model;
  for (auto _ : state) {
    const CurveParams params = NormaliseParams(raw).params;
    model.Replace(params, GenerateCurve(params, width, height));
    BufferPainter painter(buffer);
    RenderPlot(painter, model, width, height);
    benchmark::DoNotOptimize(buffer.Data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_RedrawWide)
    ->ArgNames({"P", "Q", "pen", "w", "h"})
    ->Args({1000, 1007, 100, 1000, 800})
    ->Args({1000, 1007, 1000, 1000, 800})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Redraw)
    ->ArgNames({"P", "Q", "w", "h"})
    ->Args({5, 12, 654, 654})
    ->Args({5, 12, 1000, 800})
    ->Args({100, 107, 1000, 800})
    ->Args({1000, 1007, 1000, 800})
    ->Unit(benchmark::kMillisecond);

}  // namespace
