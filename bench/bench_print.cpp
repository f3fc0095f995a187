#include <benchmark/benchmark.h>

#include "bench_models.h"
#include "plot/curve.h"
#include "plot/plot_model.h"
#include "print/report_layout.h"

namespace {

// The print's part before the preview opens: the plot at 600 dpi, 4200
// pixels square, for the first-start curve with the given P, as the print
// command paints it (on every core, in Qt's byte order). The first print
// gets new memory; later ones paint over the last image. Process CPU time
// counts the helper threads too.
void BM_ReportPlotFirstPrint(benchmark::State& state) {
  const PlotModel model = FirstStartModel(int(state.range(0)));
  for (auto _ : state) {
    ImageBuffer plot(PixelOrder::Bgra);
    benchmark::DoNotOptimize(RenderReportPlot(model, plot));
    benchmark::ClobberMemory();
  }
}

void BM_ReportPlotLaterPrint(benchmark::State& state) {
  const PlotModel model = FirstStartModel(int(state.range(0)));
  ImageBuffer plot(PixelOrder::Bgra);
  RenderReportPlot(model, plot);
  for (auto _ : state) {
    benchmark::DoNotOptimize(RenderReportPlot(model, plot));
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_ReportPlotFirstPrint)->ArgName("P")->Arg(5)->Arg(1000)->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_ReportPlotLaterPrint)->ArgName("P")->Arg(5)->Arg(1000)->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
