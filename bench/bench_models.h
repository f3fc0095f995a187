#pragma once

#include <benchmark/benchmark.h>

#include "paint/buffer_painter.h"
#include "paint/image_buffer.h"
#include "plot/curve.h"
#include "plot/design.h"
#include "plot/render_plot.h"
#include "plot/plot_model.h"
#include "plot_models.h"

// The first start's curve with another P (and Q), as one rebuild makes it
// at no particular view size.
inline PlotModel FirstStartModel(int valueP, int valueQ = CurveParams().valueQ) {
  CurveParams raw;
  raw.valueP = valueP;
  raw.valueQ = valueQ;
  return RebuiltModel(raw);
}

// The window's redraw of `design` on the calling thread, each time: its
// plot built for a view of width x height, then painted into it.
inline void DesignRedraws(benchmark::State& state, const Design& design, int width, int height) {
  ImageBuffer buffer(width, height);
  PaintWorkspace workspace;
  for (auto _ : state) {
    const DesignPlot plot = BuildDesignPlot(design, width, height);
    BufferPainter painter(buffer, 1.0, &workspace);
    RenderPlot(painter, plot, width, height);
    benchmark::DoNotOptimize(buffer.Data());
    benchmark::ClobberMemory();
  }
}
