#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "export/plotter_drawing.h"
#include "export/plotter_options.h"
#include "lines/machine_order.h"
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

// Three overlapping layers, each filled: the lower ones' lines partly
// under the upper ones' fills.
DesignPlot ThreeLayers() {
  Design design;
  CurveParams p;
  design.SetParams(0, p);
  design.Add();
  p.family = Hypotrochoid;
  p.baseRadius = 120;
  p.drawRadius = 60;
  p.valueP = 3;
  p.valueQ = 7;
  p.gradientFill = false;
  p.fillMain1 = p.fillMain2 = Color(255, 128, 0);
  p.fillBack1 = p.fillBack2 = Color::Null();
  design.SetParams(1, p);
  design.Add();
  p.family = Epicycloid;
  p.baseRadius = 40;
  p.drawRadius = 20;
  p.valueP = 1;
  p.valueQ = 6;
  p.fillMain1 = p.fillMain2 = Color(255, 255, 255);
  design.SetParams(2, p);
  return BuildDesignPlot(design, 0, 0);
}

// A plain 2-opt and Or-opt over every pair and every place (no
// neighbour lists, no budget), until no move shortens the pen-up travel:
// the reference ImproveOrder is judged by. Closed strokes keep the entry
// greedy chose.
double FullTwoOptOrOpt(const LinePen& pen, Pointf start, std::optional<Pointf> end) {
  struct Ends {
    Pointf b, e;
  };
  std::vector<Ends> s;
  for (const Polyline& l : pen.lines) s.push_back({l.points.front(), l.points.back()});
  const size_t n = s.size();
  auto d = [](Pointf a, Pointf b) { return std::hypot(a.x - b.x, a.y - b.y); };
  auto before = [&](size_t i) { return i == 0 ? start : s[i - 1].e; };
  auto hop = [&](Pointf p, size_t i) { return i < n ? d(p, s[i].b) : end ? d(p, *end) : 0.0; };
  auto flip = [&](size_t lo, size_t hi) {
    std::reverse(s.begin() + lo, s.begin() + hi + 1);
    for (size_t k = lo; k <= hi; ++k) std::swap(s[k].b, s[k].e);
  };
  for (bool better = true; better;) {
    better = false;
    for (size_t lo = 0; lo < n; ++lo)
      for (size_t hi = lo; hi < n; ++hi) {
        const double old = hop(before(lo), lo) + hop(s[hi].e, hi + 1);
        const double now = d(before(lo), s[hi].e) + hop(s[lo].b, hi + 1);
        if (now < old - 1e-9) flip(lo, hi), better = true;
      }
    for (size_t length = 1; length <= 3; ++length)
      for (size_t i = 0; i + length <= n; ++i) {
        const size_t last = i + length - 1;
        const double removed = hop(before(i), i) + hop(s[last].e, last + 1) - hop(before(i), last + 1);
        double best = removed - 1e-9;
        size_t at = SIZE_MAX;
        bool reversed = false;
        for (size_t gap = 0; gap <= n; ++gap) {
          if (gap >= i && gap <= last + 1) continue;
          const double base = hop(before(gap), gap);
          const double forward = d(before(gap), s[i].b) + hop(s[last].e, gap) - base;
          const double backward = d(before(gap), s[last].e) + hop(s[i].b, gap) - base;
          if (forward < best) best = forward, at = gap, reversed = false;
          if (backward < best) best = backward, at = gap, reversed = true;
        }
        if (at == SIZE_MAX) continue;
        if (reversed) flip(i, last);
        if (at < i) std::rotate(s.begin() + at, s.begin() + i, s.begin() + last + 1);
        else std::rotate(s.begin() + i, s.begin() + last + 1, s.begin() + at);
        better = true;
      }
  }
  double length = 0;
  for (size_t i = 0; i <= n; ++i) length += hop(before(i), i);
  return length;
}

// The order alone, from the greedy one, on the strokes a G-code file of
// 200 mm orders (argument 0: three layers hatched at 1 mm, a rosette of 36
// hatched at 0.3 mm, 720 copies with a Draw Radius step): the time of
// ImproveOrder within kOrderWork, and as counters the pen-up travel of the
// greedy order, of the budget's and of 2-opt with Or-opt run until no
// move shortens it (the reference the budget is judged by).
void BM_ImproveOrder(benchmark::State& state) {
  PlotterOptions options;
  options.sizeMm = 200;
  DesignPlot plot;
  if (state.range(0) == 0) plot = ThreeLayers(), options.hatchMm = 1;
  if (state.range(0) == 1) plot = Rosette(36, 10), options.hatchMm = 0.3;
  if (state.range(0) == 2) {
    CurveParams p;
    p.copies = 720;
    p.turnStep = 0.5;
    p.drawRadiusStep = 0.1;
    Design design;
    design.SetParams(0, p);
    plot = BuildDesignPlot(design, 0, 0);
  }
  std::optional<LineDocument> drawing = MachineLines(plot, 200, kPlotterToleranceMm, true, plot.size() > 1);
  PrepareForOrder(*drawing, options);
  // Each pen from where the last one ended, greedy first.
  std::vector<std::pair<LinePen, Pointf>> pens;
  Pointf at{0, 0};
  drawing->ForEachPen([&](const LinePen& pen) {
    LinePen greedy = pen;
    const Pointf from = at;
    at = OrderLines(greedy, at);
    pens.push_back({std::move(greedy), from});
  });
  auto travel = [&](int64_t work) {
    double length = 0;
    for (size_t i = 0; i < pens.size(); ++i) {
      LinePen pen = pens[i].first;
      const std::optional<Pointf> end = i + 1 == pens.size() ? std::optional<Pointf>(Pointf{0, 0}) : std::nullopt;
      if (work > 0) ImproveOrder(pen, pens[i].second, end, work);
      length += PenUpLength(pen, pens[i].second, end);
    }
    return length;
  };
  for (auto _ : state) {
    for (size_t i = 0; i < pens.size(); ++i) {
      state.PauseTiming();
      LinePen pen = pens[i].first;
      state.ResumeTiming();
      ImproveOrder(pen, pens[i].second, std::nullopt, kOrderWork);
      benchmark::DoNotOptimize(pen.lines.data());
    }
  }
  size_t strokes = 0;
  for (const auto& [pen, from] : pens) strokes += pen.lines.size();
  state.counters["strokes"] = double(strokes);
  state.counters["penUpGreedy"] = travel(0);
  state.counters["penUpBudget"] = travel(kOrderWork);
  state.counters["penUpConverged"] = travel(int64_t(1) << 40);
  double full = 0;
  for (size_t i = 0; i < pens.size(); ++i)
    full += FullTwoOptOrOpt(pens[i].first, pens[i].second,
                            i + 1 == pens.size() ? std::optional<Pointf>(Pointf{0, 0}) : std::nullopt);
  state.counters["penUpFullTwoOptOrOpt"] = full;
}

BENCHMARK(BM_ImproveOrder)->ArgNames({"plot"})->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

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
