#include <benchmark/benchmark.h>

#include "export/plotter_drawing.h"
#include "export/plotter_options.h"
#include "plot/design.h"

namespace {

// A rosette of `copies` copies of the first start's curve, each turned
// `turn` degrees more, as its machine lines at the printed width.
DesignPlot Rosette(int copies, double turn) {
  CurveParams p;
  p.copies = copies;
  p.turnStep = turn;
  Design design;
  design.SetParams(0, p);
  return BuildDesignPlot(design, 0, 0);
}

// What a G-code file adds to the lines: its strokes ordered from the
// origin, and the fills hatched (argument 1: the spacing in micrometres,
// 0 for none), for a rosette of argument 0's copies.
void BM_ArrangeForMachine(benchmark::State& state) {
  const DesignPlot plot = Rosette(int(state.range(0)), 360.0 / double(state.range(0)));
  PlotterOptions options;
  if (state.range(1) > 0) options.hatchMm = double(state.range(1)) / 1000.0;
  const std::optional<LineDocument> drawing = MachineLines(plot, kPrintedWidthMm, kPlotterToleranceMm, true, false);
  size_t strokes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    LineDocument d = *drawing;
    state.ResumeTiming();
    ArrangeForMachine(d, options, {0, 0});
    strokes = 0;
    d.ForEachPen([&strokes](const LinePen& pen) { strokes += pen.lines.size(); });
    benchmark::DoNotOptimize(d.layers.data());
  }
  state.counters["strokes"] = double(strokes);
}

BENCHMARK(BM_ArrangeForMachine)
    ->ArgNames({"copies", "hatch_um"})
    ->Args({1, 0})
    ->Args({36, 0})
    ->Args({36, 500})
    ->Args({720, 0})
    ->Args({720, 100})
    ->Unit(benchmark::kMillisecond);

// What refusing a hatch past its limit costs: the crossings counted from
// the points of a rosette of 720 copies at argument 0 metres wide, 50 um
// apart (at 100 m the hatch itself would take ten minutes and 10 GB).
void BM_HatchRefused(benchmark::State& state) {
  const DesignPlot plot = Rosette(720, 0.5);
  PlotterOptions options;
  options.sizeMm = double(state.range(0)) * 1000.0;
  options.hatchMm = 0.05;
  const std::optional<LineDocument> drawing = MachineLines(plot, *options.sizeMm, kPlotterToleranceMm, true, false);
  int64_t crossings = 0;
  for (auto _ : state) {
    state.PauseTiming();
    LineDocument d = *drawing;
    state.ResumeTiming();
    const Result<PlotMotion> refused = ArrangeWithinBounds(d, options, {0, 0}, {"G-code", 0.001});
    if (refused) state.SkipWithError("not refused");
    crossings = refused.GetError().Number();
  }
  state.counters["crossings"] = double(crossings);
}

BENCHMARK(BM_HatchRefused)->ArgNames({"metres"})->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
