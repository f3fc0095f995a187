#include <benchmark/benchmark.h>

#include <string>

#include "export/webp_animation.h"
#include "paint/buffer_painter.h"
#include "paint/image_buffer.h"
#include "plot/animation.h"
#include "plot/curve.h"
#include "plot/plot_model.h"
#include "plot/render_plot.h"

namespace {

PlotModel Model(int p, int q) {
  CurveParams raw;  // the first-start epitrochoid otherwise
  raw.valueP = p;
  raw.valueQ = q;
  const CurveParams params = NormaliseParams(raw).params;
  PlotModel model;
  model.Replace(params, GenerateCurve(params, 0, 0));
  return model;
}

// One frame of the animation in the plot view, on one core: the frame's
// plot at its position, then its picture. The positions run through the
// whole drawing, so the time is a frame's on average; the frames near the
// end, with most of the curve traced, cost the most.
void BM_AnimationFrame(benchmark::State& state) {
  const int p = int(state.range(0));
  const PlotModel model = Model(p, p == 5 ? 12 : p + 7);
  constexpr int kWidth = 1000, kHeight = 800, kPositions = 60;
  ImageBuffer buffer(kWidth, kHeight);
  int i = 0;
  for (auto _ : state) {
    const double position = (i++ % kPositions + 0.5) / kPositions;
    const DesignPlot frame = AnimationFrameDesign(model, 0, position);
    BufferPainter painter(buffer);
    RenderPlot(painter, frame, kWidth, kHeight);
    benchmark::DoNotOptimize(buffer.Data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_AnimationFrame)->ArgName("P")->Arg(5)->Arg(1000)->Unit(benchmark::kMillisecond);

// The last frame, the most of the curve traced but not yet filled.
void BM_AnimationLastFrame(benchmark::State& state) {
  const int p = int(state.range(0));
  const PlotModel model = Model(p, p == 5 ? 12 : p + 7);
  constexpr int kWidth = 1000, kHeight = 800;
  ImageBuffer buffer(kWidth, kHeight);
  for (auto _ : state) {
    const DesignPlot frame = AnimationFrameDesign(model, 0, 0.999);
    BufferPainter painter(buffer);
    RenderPlot(painter, frame, kWidth, kHeight);
    benchmark::DoNotOptimize(buffer.Data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_AnimationLastFrame)->ArgName("P")->Arg(5)->Arg(1000)->Unit(benchmark::kMillisecond);

// `orbiloq --export spin.webp` with the defaults: 120 frames of 654 x 654
// pixels, drawn and encoded into memory, on one thread and on the process's
// pool (threads:0), which draws frames while the encoder takes the ones
// before.
void BM_AnimationExport(benchmark::State& state) {
  const PlotModel model = Model(5, 12);
  ThreadPool one(1);
  ThreadPool& pool = state.range(0) == 1 ? one : ThreadPool::Process();
  for (auto _ : state) {
    std::string file;
    EncodePlotAnimation(model, {kDefaultAnimationFrames, kDefaultAnimationFps}, file, pool);
    benchmark::DoNotOptimize(file.data());
    state.counters["bytes"] = double(file.size());
  }
}

BENCHMARK(BM_AnimationExport)->ArgName("threads")->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
