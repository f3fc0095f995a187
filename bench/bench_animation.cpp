#include <benchmark/benchmark.h>

#include <string>

#include "bench_models.h"
#include "export/webp_animation.h"
#include "paint/buffer_painter.h"
#include "paint/image_buffer.h"
#include "plot/animation.h"
#include "plot/curve.h"
#include "plot/plot_model.h"
#include "plot/render_plot.h"

namespace {

// Frames of the animation in the plot view at 1000 x 800, on one core: the
// frame's plot at the position `position(i)` gives the i-th, then its
// picture. P 5 draws the first start's curve, other P over Q = P + 7.
template <typename Position>
void PaintFrames(benchmark::State& state, Position position) {
  const int p = int(state.range(0));
  const PlotModel model = FirstStartModel(p, p == 5 ? 12 : p + 7);
  constexpr int kWidth = 1000, kHeight = 800;
  ImageBuffer buffer(kWidth, kHeight);
  int i = 0;
  for (auto _ : state) {
    const DesignPlot frame = AnimationFrameDesign(model, 0, position(i++));
    BufferPainter painter(buffer);
    RenderPlot(painter, frame, kWidth, kHeight);
    benchmark::DoNotOptimize(buffer.Data());
    benchmark::ClobberMemory();
  }
}

// The positions run through the whole drawing, so the time is a frame's on
// average; the frames near the end, with most of the curve traced, cost the
// most.
void BM_AnimationFrame(benchmark::State& state) {
  constexpr int kPositions = 60;
  PaintFrames(state, [](int i) { return (i % kPositions + 0.5) / kPositions; });
}

BENCHMARK(BM_AnimationFrame)->ArgName("P")->Arg(5)->Arg(1000)->Unit(benchmark::kMillisecond);

// The last frame, the most of the curve traced but not yet filled.
void BM_AnimationLastFrame(benchmark::State& state) {
  PaintFrames(state, [](int) { return 0.999; });
}

BENCHMARK(BM_AnimationLastFrame)->ArgName("P")->Arg(5)->Arg(1000)->Unit(benchmark::kMillisecond);

// `orbiloq --export spin.webp` with the defaults: 120 frames of 654 x 654
// pixels, drawn and encoded into memory, on one thread and on the process's
// pool (threads:0), which draws frames while the encoder takes the ones
// before.
void BM_AnimationExport(benchmark::State& state) {
  const PlotModel model = FirstStartModel(5, 12);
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
