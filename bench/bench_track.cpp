// Reading a large SVG path, and building the base of a large outline.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "export/svg_outline.h"
#include "plot/curve.h"
#include "plot/curve_facts.h"
#include "plot/layer_inputs.h"
#include "plot/track_outline.h"
#include "plot_models.h"

namespace {

// A heart of n points as SVG path data, a transform on its group.
std::string HeartSvg(int n) {
  std::string d = "M";
  char buf[64];
  for (int i = 0; i < n; ++i) {
    const double t = 2 * std::numbers::pi * i / n;
    std::snprintf(buf, sizeof buf, "%s%.6f %.6f", i ? " L" : "", 16 * std::pow(std::sin(t), 3),
                  -(13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t)));
    d += buf;
  }
  return "<svg xmlns='http://www.w3.org/2000/svg'><g transform='translate(20 20) scale(3)'><path d='" + d +
         " Z'/></g></svg>";
}

// ReadSvgOutline of a path of N points (about 24 bytes each).
void BM_ReadSvgPath(benchmark::State& state) {
  const std::string svg = HeartSvg(int(state.range(0)));
  for (auto _ : state) {
    const Result<std::vector<SvgContour>> read = ReadSvgOutline(svg, {.id = {}, .tolerance = 0.01, .toleranceOfRadius = 0});
    benchmark::DoNotOptimize(read->front().data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(svg.size()));
}
BENCHMARK(BM_ReadSvgPath)->ArgName("points")->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The mechanism of a layer on an outline of N points: placing, thinning,
// the rounding by the wheel and the contact path, then the line's points.
void BM_PathCurve(benchmark::State& state) {
  const std::vector<Pointf> heart = HeartPoints(int(state.range(0)));
  CurveParams c;
  c.track = TrackClosedPath;
  c.trackOutline = TrackOutline({heart});
  for (auto _ : state) {
    const CurveGeometry g = GenerateScaledCurve(c, std::nullopt);
    benchmark::DoNotOptimize(g.points.data());
  }
}
BENCHMARK(BM_PathCurve)->ArgName("points")->Arg(500)->Arg(100000)->Unit(benchmark::kMillisecond);

// The facts of a layer on a 500-point heart with P teeth on the wheel (the
// line's length and area over P rounds), as each rebuild works them out.
void BM_PathFacts(benchmark::State& state) {
  const std::vector<Pointf> heart = HeartPoints(500);
  CurveParams c;
  c.family = Epitrochoid;
  c.valueP = int32_t(state.range(0));
  c.valueQ = c.valueP + 237;
  c.drawRadius = 30;
  c.track = TrackClosedPath;
  c.trackOutline = TrackOutline({heart});
  c = NormaliseParams(c).params;
  for (auto _ : state) {
    const CurveFacts f = ComputeCurveFacts(c);
    benchmark::DoNotOptimize(f.length);
  }
}
BENCHMARK(BM_PathFacts)->ArgName("P")->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

// Normalising a layer with a wheel inside a 500-point heart, which checks
// that the wheel fits (0) or raises Q until it does (1).
void BM_NormaliseInsidePath(benchmark::State& state) {
  const std::vector<Pointf> heart = HeartPoints(500);
  CurveParams c;
  c.family = Hypotrochoid;
  c.valueP = state.range(0) ? 9 : 3;
  c.valueQ = 10;
  c.drawRadius = 30;
  c.track = TrackClosedPath;
  c.trackOutline = TrackOutline({heart});
  for (auto _ : state) {
    const NormalisedParams n = NormaliseParams(c);
    benchmark::DoNotOptimize(n.params.valueQ);
  }
}
BENCHMARK(BM_NormaliseInsidePath)->ArgName("tooLarge")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
