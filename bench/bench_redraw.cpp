#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include <array>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "paint/agg_reference_painter.h"
#include "paint/buffer_painter.h"
#include "paint/image_buffer.h"
#include "base/thread_pool.h"
#include "plot/band_renderer.h"
#include "plot/curve.h"
#include "plot/curve_facts.h"
#include "plot/design.h"
#include "plot/plot_model.h"
#include "plot/render_plot.h"
#include "plot/render_worker.h"
#include "bench_models.h"
#include "plot_models.h"

namespace {

// The first start's inputs with the benchmark's P and Q (its arguments 0
// and 1): the epitrochoid of R 145, d 112, pen 5, gradient.
CurveParams FirstStartPQ(const benchmark::State& state) {
  CurveParams raw;
  raw.valueP = int(state.range(0));
  raw.valueQ = int(state.range(1));
  return raw;
}

// The same with the pen and Zoom to Fit of arguments 2 and 3, and as a
// rosette of the copies of argument `copiesArg` (each turned 10 degrees
// more) when given.
CurveParams Inputs(const benchmark::State& state, int copiesArg = -1) {
  CurveParams raw = FirstStartPQ(state);
  raw.penWidth = int(state.range(2));
  raw.zoomToFit = state.range(3) != 0;
  if (copiesArg >= 0) {
    raw.copies = int(state.range(copiesArg));
    raw.turnStep = 10;
  }
  return raw;
}

// Redraws as the window does them, one an iteration: the rebuild for the
// input change (Rebuild: normalise the inputs, generate the curve, refill
// the plot model), then `paint(buffer, model)` into the view's buffer of
// width x height.
template <typename Paint>
void Redraws(benchmark::State& state, const CurveParams& raw, int width, int height, Paint paint) {
  ImageBuffer buffer(width, height);
  PlotModel model;
  for (auto _ : state) {
    Rebuild(model, raw, width, height);
    paint(buffer, model);
    benchmark::DoNotOptimize(buffer.Data());
    benchmark::ClobberMemory();
  }
}

// The same painted on the calling thread by our painter, with a workspace
// kept across redraws as the render worker keeps one per thread.
void OurRedraws(benchmark::State& state, const CurveParams& raw, int width, int height) {
  PaintWorkspace workspace;
  Redraws(state, raw, width, height, [&](ImageBuffer& buffer, const PlotModel& model) {
    BufferPainter painter(buffer, 1.0, &workspace);
    RenderPlot(painter, model, width, height);
  });
}

// `count` more arms, shorter the faster they turn (up to 250 times either
// way), as an outline's Fourier arms are.
std::vector<Arm> BenchArms(int count) {
  std::vector<Arm> arms;
  for (int k = 1; k <= count; ++k)
    arms.push_back({60.0 / k, (k % 2 ? 1 : -1) * (1 + (k * 7) % 250), double((k * 37) % 360) - 180});
  return arms;
}

// One redraw of the first start's curve with other P and Q, w x h pixels,
// rolling around the circle (track 0), an oval (2) or a polygon of that
// many sides, of straight length 100, with `arms` more arms (BenchArms).
// Track 500: a closed path of 500 points (a heart), the wheel rolling
// outside it, rounded where the outline's notch is narrower than the wheel.
void BM_Redraw(benchmark::State& state) {
  CurveParams raw = FirstStartPQ(state);
  const int track = int(state.range(4));
  raw.track = track == 0 ? TrackCircle : track == 2 ? TrackOval : track == 500 ? TrackClosedPath : TrackPolygon;
  raw.trackSides = track;
  raw.trackStraight = 100;
  raw.arms = BenchArms(int(state.range(5)));
  if (track == 500) {
    raw.trackOutline = TrackOutline({HeartPoints(500)});
  }
  OurRedraws(state, raw, int(state.range(2)), int(state.range(3)));
}

// One redraw of a design of N layers as the window does it: every layer
// the first start's curve, each added layer a copy (its back fill off) with
// its own P, so that the layers differ; at 1000 x 800.
void BM_RedrawLayers(benchmark::State& state) {
  const int layers = int(state.range(0));
  constexpr int kWidth = 1000, kHeight = 800;
  Design design;
  for (int i = 1; i < layers; ++i) {
    design.Add();
    CurveParams p = design.SelectedLayer().params;
    p.valueP = 5 + i;
    p.valueQ = 12 + 2 * i;
    design.SetParams(design.Selected(), p);
  }
  ImageBuffer buffer(kWidth, kHeight);
  for (auto _ : state) {
    const DesignPlot plot = BuildDesignPlot(design, kWidth, kHeight);
    BufferPainter painter(buffer);
    RenderPlot(painter, plot, kWidth, kHeight);
    benchmark::DoNotOptimize(buffer.Data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_RedrawLayers)->ArgName("layers")->Arg(1)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond);

// A rosette redrawn as the window does it on one core (the design's plot
// built, then painted on the calling thread): `copies` copies of the first
// start's curve, each turned 10 degrees more, fills off, pen 1, at
// 1000 x 800. One copy is the single curve drawn alone the same way, the
// measure the rosette is held to (at most `copies` times it).
void BM_Rosette(benchmark::State& state) {
  constexpr int kWidth = 1000, kHeight = 800;
  CurveParams raw;
  raw.penWidth = 1;
  raw.gradientFill = false;
  raw.fillMain1 = raw.fillMain2 = raw.fillBack1 = raw.fillBack2 = Color::Null();
  raw.copies = int(state.range(0));
  raw.turnStep = 10;
  const Design design = [&] {
    Design d;
    d.SetParams(0, raw);
    return d;
  }();
  DesignRedraws(state, design, kWidth, kHeight);
}

BENCHMARK(BM_Rosette)->ArgName("copies")->Arg(1)->Arg(36)->Unit(benchmark::kMillisecond);

// A rosette of the first start's look (pen 5, gradient fills) with other P
// and Q, built and painted on the calling thread as BM_Rosette is: the
// copies against one copy, on one core.
void BM_RosetteOneCore(benchmark::State& state) {
  constexpr int kWidth = 1000, kHeight = 800;
  CurveParams raw = FirstStartPQ(state);
  raw.copies = int(state.range(2));
  raw.turnStep = 10;
  Design design;
  design.SetParams(0, raw);
  DesignRedraws(state, design, kWidth, kHeight);
}

// The same painted in bands of `rows` rows one after another on the calling
// thread, as the band renderer's threads would paint them: what the bands
// cost beyond the whole picture.
void BM_RosetteBands(benchmark::State& state) {
  constexpr int kWidth = 1000, kHeight = 800;
  CurveParams raw = FirstStartPQ(state);
  raw.copies = int(state.range(2));
  raw.turnStep = 10;
  const int rows = int(state.range(3));
  Design design;
  design.SetParams(0, raw);
  ImageBuffer buffer(kWidth, kHeight);
  PaintWorkspace workspace;
  SharedShapes shared;
  const DesignPlot plot = BuildDesignPlot(design, kWidth, kHeight);
  for (auto _ : state) {
    shared.Clear();
    for (int top = 0; top < kHeight; top += rows) {
      BufferPainter painter(buffer, 1.0, &workspace);
      painter.SetRows(top, top + rows);
      painter.ShareShapes(&shared);
      RenderPlot(painter, plot, kWidth, kHeight);
    }
    benchmark::DoNotOptimize(buffer.Data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_RosetteBands)
    ->ArgNames({"P", "Q", "copies", "rows"})
    ->Args({200, 201, 72, 800})
    ->Args({200, 201, 72, 54})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_RosetteOneCore)
    ->ArgNames({"P", "Q", "copies"})
    ->Args({200, 201, 1})
    ->Args({200, 201, 72})
    ->Unit(benchmark::kMillisecond);

// The costliest setting: P=1000, Q=1007 with Zoom to Fit, at pen width 100
// or 1000.
void BM_RedrawWide(benchmark::State& state) {
  CurveParams raw = FirstStartPQ(state);
  raw.penWidth = int(state.range(2));
  raw.zoomToFit = true;
  OurRedraws(state, raw, int(state.range(3)), int(state.range(4)));
}

// BM_Redraw painted by plain AGG: its own rasterizer_scanline_aa (cells
// stored and sorted) under the same stroker and spans, for the ratio to our
// rasterizer. (No wide pens: at P=1000 a 100-pixel pen makes AGG store over
// a gigabyte of cells, a 1000-pixel pen 6 GB.)
void BM_RedrawPlainAgg(benchmark::State& state) {
  const int width = int(state.range(2));
  const int height = int(state.range(3));
  Redraws(state, FirstStartPQ(state), width, height, [&](ImageBuffer& buffer, const PlotModel& model) {
    AggReferencePainter painter(buffer, 1.0);
    RenderPlot(painter, model, width, height);
  });
}

// What BM_Redraw and BM_RedrawPlainAgg share: the rebuild without the
// painting, to tell the painters' own ratio.
void BM_Rebuild(benchmark::State& state) {
  const CurveParams raw = FirstStartPQ(state);
  const int width = int(state.range(2));
  const int height = int(state.range(3));
  PlotModel model;
  for (auto _ : state) {
    Rebuild(model, raw, width, height);
    benchmark::DoNotOptimize(model.curves.data());
    benchmark::ClobberMemory();
  }
}

// P, Q and the view of BM_Rebuild, BM_RedrawPlainAgg and BM_Redraw: the
// first start in its window's view, then in 1000 x 800 with ever more loops.
void RedrawCases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"P", "Q", "w", "h"})
      ->Args({5, 12, 654, 654})
      ->Args({5, 12, 1000, 800})
      ->Args({100, 107, 1000, 800})
      ->Args({1000, 1007, 1000, 800})
      ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Rebuild)->Apply(RedrawCases);

BENCHMARK(BM_RedrawPlainAgg)->Apply(RedrawCases);

BENCHMARK(BM_RedrawWide)
    ->ArgNames({"P", "Q", "pen", "w", "h"})
    ->Args({1000, 1007, 100, 1000, 800})
    ->Args({1000, 1007, 1000, 1000, 800})
    ->Unit(benchmark::kMillisecond);

// RedrawCases around the circle, then the oval and the pentagon beside it;
// the first start's at 1000 x 800 with 3, 200 and 500 more arms beside the
// plain.
void RedrawTrackCases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"P", "Q", "w", "h", "track", "arms"});
  for (const auto& [p, q, w, h] : {std::array{5, 12, 654, 654}, {5, 12, 1000, 800}, {100, 107, 1000, 800},
                                   {1000, 1007, 1000, 800}}) {
    b->Args({p, q, w, h, 0, 0});
    if (p == 5 && w == 1000) b->Args({p, q, w, h, 0, 3})->Args({p, q, w, h, 0, 200})->Args({p, q, w, h, 0, 500});
    if (w == 1000) b->Args({p, q, w, h, 2, 0})->Args({p, q, w, h, 5, 0})->Args({p, q, w, h, 500, 0});
  }
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Redraw)->Apply(RedrawTrackCases);

// BM_Redraw of the design's layer (the window's rebuild, BuildDesignPlot)
// with its line in one colour (colours 0) beside the same line along the
// length through three stops (1), or a colour a loop (2): the cost of the
// runs of one colour each stroked on its own.
void BM_RedrawLineColors(benchmark::State& state) {
  CurveParams raw = FirstStartPQ(state);
  const int width = int(state.range(2)), height = int(state.range(3));
  const int colors = int(state.range(4));
  if (colors > 0) {
    raw.lineColors.mode = colors == 1 ? LineColorMode::Length : LineColorMode::Loop;
    raw.lineColors.stops = {Color(228, 26, 28), Color(77, 175, 74), Color(55, 126, 184)};
  }
  Design design;
  design.SetParams(0, raw);
  DesignRedraws(state, design, width, height);
}

BENCHMARK(BM_RedrawLineColors)
    ->ArgNames({"P", "Q", "w", "h", "colors"})
    ->Args({5, 12, 1000, 800, 0})
    ->Args({5, 12, 1000, 800, 1})
    ->Args({5, 12, 1000, 800, 2})
    ->Args({1000, 1007, 1000, 800, 0})
    ->Args({1000, 1007, 1000, 800, 1})
    ->Args({1000, 1007, 1000, 800, 2})
    ->Unit(benchmark::kMillisecond);

// The rebuild of BM_Redraw alone, without the painting: the mechanism built
// (a track once) and the points sampled.
void BM_RebuildOnTrack(benchmark::State& state) {
  CurveParams raw = FirstStartPQ(state);
  const int track = int(state.range(4));
  raw.track = track == 0 ? TrackCircle : track == 2 ? TrackOval : TrackPolygon;
  raw.trackSides = track;
  raw.trackStraight = 100;
  raw.arms = BenchArms(int(state.range(5)));
  PlotModel model;
  for (auto _ : state) {
    Rebuild(model, raw, int(state.range(2)), int(state.range(3)));
    benchmark::DoNotOptimize(model.curves.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_RebuildOnTrack)->Apply(RedrawTrackCases);

// The facts the window shows after each change of the first start's curve
// with `arms` more arms (BenchArms), around the circle (track 0) or a
// polygon of that many sides (its length and area from the drawn line).
void BM_ArmsFacts(benchmark::State& state) {
  CurveParams raw;
  raw.valueP = 5;
  raw.valueQ = 12;
  const int track = int(state.range(0));
  raw.track = track == 0 ? TrackCircle : TrackPolygon;
  raw.trackSides = track;
  raw.trackStraight = 100;
  raw.arms = BenchArms(int(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(ComputeCurveFacts(raw).length);
}

BENCHMARK(BM_ArmsFacts)
    ->ArgNames({"track", "arms"})
    ->Args({0, 3})
    ->Args({0, 200})
    ->Args({0, 500})
    ->Args({5, 3})
    ->Args({5, 200})
    ->Unit(benchmark::kMillisecond);

// The band-parallel render of one frame, `threads` threads in all.
void BM_RedrawThreads(benchmark::State& state) {
  const CurveParams raw = Inputs(state);
  ThreadPool pool(int(state.range(4)));
  BandRenderer renderer(pool);
  const int width = int(state.range(5));
  const int height = int(state.range(6));
  Redraws(state, raw, width, height, [&](ImageBuffer& buffer, const PlotModel& model) {
    renderer.Render(buffer, 1.0, model, width, height);
  });
}

BENCHMARK(BM_RedrawThreads)
    ->ArgNames({"P", "Q", "pen", "zoom", "threads", "w", "h"})
    ->Args({5, 12, 5, 0, 1, 1000, 800})
    ->Args({5, 12, 5, 0, 2, 1000, 800})
    ->Args({1000, 1007, 5, 0, 1, 1000, 800})
    ->Args({1000, 1007, 5, 0, 2, 1000, 800})
    ->Args({1000, 1007, 1000, 1, 1, 1000, 800})
    ->Args({1000, 1007, 1000, 1, 2, 1000, 800})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A design of one layer with these inputs, Zoom to Fit as they ask.
Design OneLayer(const CurveParams& raw) {
  Design design;
  design.SetParams(0, raw);
  design.zoomToFit = raw.zoomToFit;
  return design;
}

// From an input change to its frame being ready to show, as the window does
// it: the rebuild on the caller's thread, its picture handed to the worker
// without a copy, the render on the worker, on every core.
void BM_RedrawLatency(benchmark::State& state) {
  const Design design = OneLayer(Inputs(state, 6));
  const int width = int(state.range(4));
  const int height = int(state.range(5));
  std::mutex mutex;
  std::condition_variable arrived;
  uint64_t done = 0;
  RenderWorker worker([&](std::shared_ptr<RenderedFrame> frame) {
    std::lock_guard lock(mutex);
    done = frame->serial;
    arrived.notify_all();
  });
  for (auto _ : state) {
    const uint64_t serial = worker.Request(
        std::make_shared<const DesignPlot>(BuildDesignPlot(design, width, height)), width, height, 1.0);
    std::unique_lock lock(mutex);
    arrived.wait(lock, [&] { return done == serial; });
  }
}

// The input changes of BM_RedrawLatency and BM_InputUiThread: the first
// start, many loops, many loops under a 1000-pixel pen zoomed to the view,
// and the first start as a rosette of 36 copies.
void InputChangeCases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"P", "Q", "pen", "zoom", "w", "h", "copies"})
      ->Args({5, 12, 5, 0, 1000, 800, 1})
      ->Args({1000, 1007, 5, 0, 1000, 800, 1})
      ->Args({1000, 1007, 1000, 1, 1000, 800, 1})
      ->Args({5, 12, 5, 0, 1000, 800, 36})
      ->Args({200, 201, 5, 0, 1000, 800, 1})
      ->Args({200, 201, 5, 0, 1000, 800, 72})
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_RedrawLatency)->Apply(InputChangeCases);

// What one input change keeps the caller's (the UI) thread busy: the
// rebuild and the request, with the worker rendering the previous requests
// meanwhile.
void BM_InputUiThread(benchmark::State& state) {
  const Design design = OneLayer(Inputs(state, 6));
  const int width = int(state.range(4));
  const int height = int(state.range(5));
  RenderWorker worker([](std::shared_ptr<RenderedFrame>) {});
  for (auto _ : state) {
    worker.Request(std::make_shared<const DesignPlot>(BuildDesignPlot(design, width, height)), width,
                   height, 1.0);
  }
}

BENCHMARK(BM_InputUiThread)->Apply(InputChangeCases);

// The goals as ratios within one run: each iteration times the two sides
// of a ratio back to back, so that load from elsewhere on the machine
// falls on both alike; the counter `ratio` is slower side / faster side.
template <typename Slow, typename Fast>
void TimeRatio(benchmark::State& state, Slow slow, Fast fast) {
  using Clock = std::chrono::steady_clock;
  double slowTime = 0, fastTime = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    slow();
    const Clock::time_point t1 = Clock::now();
    fast();
    const Clock::time_point t2 = Clock::now();
    slowTime += std::chrono::duration<double>(t1 - t0).count();
    fastTime += std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = double(state.iterations());
  state.counters["slow_ms"] = slowTime / n * 1e3;
  state.counters["fast_ms"] = fastTime / n * 1e3;
  state.counters["ratio"] = fastTime > 0 ? slowTime / fastTime : 0;
}

// BM_RedrawPlainAgg over BM_Redraw (the rebuild in both), at 1000 x 800.
void BM_GoalAggOverOurs(benchmark::State& state) {
  constexpr int kWidth = 1000, kHeight = 800;
  const CurveParams raw = FirstStartPQ(state);
  ImageBuffer buffer(kWidth, kHeight);
  PlotModel model;
  PaintWorkspace workspace;
  TimeRatio(
      state,
      [&] {
        Rebuild(model, raw, kWidth, kHeight);
        AggReferencePainter painter(buffer, 1.0);
        RenderPlot(painter, model, kWidth, kHeight);
        benchmark::DoNotOptimize(buffer.Data());
      },
      [&] {
        Rebuild(model, raw, kWidth, kHeight);
        BufferPainter painter(buffer, 1.0, &workspace);
        RenderPlot(painter, model, kWidth, kHeight);
        benchmark::DoNotOptimize(buffer.Data());
      });
}

BENCHMARK(BM_GoalAggOverOurs)
    ->ArgNames({"P", "Q"})
    ->Args({5, 12})
    ->Args({100, 107})
    ->Args({1000, 1007})
    ->Unit(benchmark::kMillisecond);

// One thread over two for BM_RedrawThreads' frame (pen 5, 1000 x 800).
void BM_GoalOneOverTwoThreads(benchmark::State& state) {
  constexpr int kWidth = 1000, kHeight = 800;
  const CurveParams raw = FirstStartPQ(state);
  ThreadPool one(1), two(2);
  BandRenderer alone(one), paired(two);
  ImageBuffer buffer(kWidth, kHeight);
  PlotModel model;
  Rebuild(model, raw, kWidth, kHeight);
  TimeRatio(
      state, [&] { alone.Render(buffer, 1.0, model, kWidth, kHeight); },
      [&] { paired.Render(buffer, 1.0, model, kWidth, kHeight); });
}

BENCHMARK(BM_GoalOneOverTwoThreads)
    ->ArgNames({"P", "Q"})
    ->Args({1000, 1007})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The rosette of `copies` over its one copy (the first start's look), built
// and painted on the calling thread.
void BM_GoalRosetteOverOneCopy(benchmark::State& state) {
  constexpr int kWidth = 1000, kHeight = 800;
  CurveParams raw = FirstStartPQ(state);
  raw.turnStep = 10;
  Design single, rosette;
  single.SetParams(0, raw);
  raw.copies = int(state.range(2));
  rosette.SetParams(0, raw);
  ImageBuffer buffer(kWidth, kHeight);
  PaintWorkspace workspace;
  auto draw = [&](const Design& design) {
    const DesignPlot plot = BuildDesignPlot(design, kWidth, kHeight);
    BufferPainter painter(buffer, 1.0, &workspace);
    RenderPlot(painter, plot, kWidth, kHeight);
    benchmark::DoNotOptimize(buffer.Data());
  };
  TimeRatio(state, [&] { draw(rosette); }, [&] { draw(single); });
}

BENCHMARK(BM_GoalRosetteOverOneCopy)
    ->ArgNames({"P", "Q", "copies"})
    ->Args({200, 201, 72})
    ->Unit(benchmark::kMillisecond);

}  // namespace
