#include <benchmark/benchmark.h>

#include "plot/curve.h"
#include "plot/plot_model.h"
#include "print/report_layout.h"

namespace {

// The print's part before the preview opens: the plot at 600 dpi, 4200
// pixels square, for the first-start curve with the given P.
void BM_ReportPlot(benchmark::State& state) {
  CurveParams raw;
  raw.valueP = int(state.range(0));
  const CurveParams params = NormaliseParams(raw).params;
  PlotModel model;
  model.Replace(params, GenerateCurve(params, 0, 0));
  for (auto _ : state) {
    std::optional<ImageBuffer> plot = RenderReportPlot(model);
    benchmark::DoNotOptimize(plot->Data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_ReportPlot)->ArgName("P")->Arg(5)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
