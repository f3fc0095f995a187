#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "export/output_formats.h"
#include "plot/design.h"
#include "plot/render_plot.h"

namespace {

// A rosette of `copies` copies of the first start's curve, each turned a
// little further, of Base Radius `radius`.
Design RosetteDesign(int copies, double radius) {
  CurveParams p;
  p.copies = copies;
  p.turnStep = 0.5;
  p.baseRadius = radius;
  Design design;
  design.SetParams(0, p);
  return design;
}

// The hint for an image too large to save: the largest fit, from the plot
// the refusal had built (argument: the copies).
void BM_LargestFitFromPlot(benchmark::State& state) {
  const Design design = RosetteDesign(int(state.range(0)), 1e6);
  const DesignPlot plot = BuildDesignPlot(design, 0, 0);
  int fit = 0;
  for (auto _ : state) {
    fit = LargestFitWithin(design, kMaxExportSide, plot, std::nullopt);
    benchmark::DoNotOptimize(fit);
  }
  state.counters["fit"] = fit;
}
BENCHMARK(BM_LargestFitFromPlot)->ArgName("copies")->Arg(1)->Arg(72)->Arg(720)->Unit(benchmark::kMillisecond);

// A large file written to its temporary as it is made, then put in place
// (argument 0: the copies; argument 1: 0 SVG, 1 DXF, 2 G-code).
void BM_WriteOutput(benchmark::State& state) {
  Design design = RosetteDesign(int(state.range(0)), 145);
  // Each copy larger: a path of its own in the SVG.
  CurveParams p = design.At(0).params;
  p.scaleStep = 0.1;
  design.SetParams(0, p);
  const DesignPlot plot = BuildDesignPlot(design, 0, 0);
  const char* extensions[] = {".svg", ".dxf", ".gcode"};
  const std::string path = "/tmp/orbiloq-bench-" + std::to_string(::getpid()) + extensions[state.range(1)];
  PlotterOptions options;
  if (state.range(1) == 2) options.sizeMm = 150;
  for (auto _ : state) benchmark::DoNotOptimize(WriteOutput(plot, path, options).IsError());
  std::FILE* file = std::fopen(path.c_str(), "rb");
  long bytes = 0;
  if (file && std::fseek(file, 0, SEEK_END) == 0) bytes = std::ftell(file);
  if (file) std::fclose(file);
  std::remove(path.c_str());
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
BENCHMARK(BM_WriteOutput)
    ->ArgNames({"copies", "format"})
    ->Args({72, 0})
    ->Args({72, 1})
    ->Args({72, 2})
    ->Args({720, 0})
    ->Unit(benchmark::kMillisecond);

// A sand table's one path of a rosette, hops and all, written as theta-rho
// (argument: the copies).
void BM_WriteThetaRho(benchmark::State& state) {
  const DesignPlot plot = BuildDesignPlot(RosetteDesign(int(state.range(0)), 145), 0, 0);
  const std::string path = "/tmp/orbiloq-bench-" + std::to_string(::getpid()) + ".thr";
  for (auto _ : state) benchmark::DoNotOptimize(WriteOutput(plot, path, PlotterOptions()).IsError());
  std::remove(path.c_str());
}
BENCHMARK(BM_WriteThetaRho)->ArgName("copies")->Arg(72)->Arg(720)->Unit(benchmark::kMillisecond);

}  // namespace
