#include "plot/band_renderer.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "paint/buffer_painter.h"
#include "plot/render_plot.h"

namespace {

// A band strokes only the runs of a curve that reach its rows, but still
// walks every run's bounds and a strip a stroke wide on each side, so a
// band below this height costs more than it saves; a few bands per thread
// let a thread that finishes early help with the heavy middle of the disc.
constexpr int kMinBandRows = 24;
constexpr int kBandsPerThread = 4;
// A curve of this many points costs each band milliseconds of path work
// before it draws a pixel (more bands were measured slower): it gets one
// band per thread (the plot is symmetric about its middle row, so halves
// cost the same).
constexpr size_t kDensePoints = 20000;

bool Dense(PlotLayers layers) {
  size_t points = 0;
  for (const PlotModel& layer : layers)
    for (const PlotCurve& curve : layer.curves) points += curve.points.size();
  return points >= kDensePoints;
}

}  // namespace

BandRenderer::BandRenderer(ThreadPool& pool) : pool_(pool) {}

std::unique_ptr<PaintWorkspace> BandRenderer::TakeWorkspace() {
  {
    std::lock_guard lock(mutex_);
    if (!workspaces_.empty()) {
      std::unique_ptr<PaintWorkspace> workspace = std::move(workspaces_.back());
      workspaces_.pop_back();
      return workspace;
    }
  }
  return std::make_unique<PaintWorkspace>();
}

void BandRenderer::GiveBack(std::unique_ptr<PaintWorkspace> workspace) {
  std::lock_guard lock(mutex_);
  try {
    workspaces_.push_back(std::move(workspace));
  } catch (const std::bad_alloc&) {
    // Not kept: the next frame makes another.
  }
}

bool BandRenderer::Render(ImageBuffer& target, double scale, PlotLayers layers, int width,
                          int height, const std::function<bool()>& abandon,
                          const std::atomic<bool>* cancel) {
  const int rows = target.Height();
  const int threads = Threads();
  // A dense curve needs no more bands than threads, unless only the check
  // before each band could stop it part way.
  const int perThread = Dense(layers) && (cancel || !abandon) ? 1 : kBandsPerThread;
  int bandRows = rows;
  // With one thread, bands only serve to let a frame be abandoned part way.
  if (threads > 1 || abandon) {
    bandRows = std::max(kMinBandRows, (rows + threads * perThread - 1) / (threads * perThread));
  }
  bandRows = std::max(bandRows, 1);
  const int bands = (rows + bandRows - 1) / bandRows;
  // The pool has returned from the last frame's batch: no band of it runs.
  shapes_.Clear();
  std::atomic<bool> abandoned{false};
  pool_.Run(bands, [&](int band) {
    if (abandoned.load(std::memory_order_relaxed)) return;
    if ((cancel && cancel->load()) || (abandon && abandon())) {
      abandoned.store(true, std::memory_order_relaxed);
      return;
    }
    std::unique_ptr<PaintWorkspace> workspace = TakeWorkspace();
    {
      const int top = band * bandRows;
      BufferPainter painter(target, scale, workspace.get());
      painter.SetRows(top, std::min(rows, top + bandRows));
      if (bands > 1) painter.ShareShapes(&shapes_);
      // One flag for every band (see the header): the bands that replay a
      // shape recorded by a band cut short are cut as well.
      if (cancel) painter.SetCancel([cancel] { return cancel->load(std::memory_order_relaxed); });
      RenderPlot(painter, layers, width, height);
      if (painter.Cut()) abandoned.store(true, std::memory_order_relaxed);
    }
    GiveBack(std::move(workspace));
  });
  return !abandoned.load();
}
