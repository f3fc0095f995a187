#include "plot/band_renderer.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "paint/buffer_painter.h"
#include "plot/render_plot.h"

namespace {

// Every band renders the whole path for its rows, so a band below this
// height costs more in path work than it saves; a few bands per thread let a
// thread that finishes early help with the heavy middle of the disc.
constexpr int kMinBandRows = 24;
constexpr int kBandsPerThread = 4;
// A curve of this many points costs each band milliseconds of path work
// before it draws a pixel: it gets one band per thread (the plot is
// symmetric about its middle row, so halves cost the same).
constexpr size_t kDensePoints = 20000;

bool Dense(const PlotModel& model) {
  size_t points = 0;
  for (const PlotCurve& curve : model.curves) points += curve.points.size();
  return points >= kDensePoints;
}

}  // namespace

struct BandRenderer::Job {
  ImageBuffer& target;
  double scale;
  const PlotModel& model;
  int width, height;
  const std::function<bool()>& abandon;
  const std::atomic<bool>* cancel;
  int bands;
  int bandRows;
  std::atomic<int> next{0};
  std::atomic<bool> abandoned{false};
  std::exception_ptr error;  // the first failure, under the mutex
  SharedShapes& shapes;  // the bands' painters work out each shape once
};

BandRenderer::BandRenderer(int threads) {
  if (threads <= 0) threads = int(std::max(1u, std::thread::hardware_concurrency()));
  for (int i = 1; i < threads; ++i) helpers_.emplace_back([this] { HelperLoop(); });
}

BandRenderer::~BandRenderer() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : helpers_) t.join();
}

void BandRenderer::HelperLoop() {
  unsigned seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || (job_ && jobSerial_ != seen); });
    if (stop_) return;
    seen = jobSerial_;
    Job& job = *job_;
    ++busy_;
    lock.unlock();
    RunBands(job);
    lock.lock();
    --busy_;
    idle_.notify_all();
  }
}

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

void BandRenderer::RunBands(Job& job) {
  std::unique_ptr<PaintWorkspace> workspace;
  try {
    workspace = TakeWorkspace();
    for (;;) {
      if (job.abandoned.load(std::memory_order_relaxed)) break;
      const int band = job.next.fetch_add(1, std::memory_order_relaxed);
      if (band >= job.bands) break;
      if ((job.cancel && job.cancel->load()) || (job.abandon && job.abandon())) {
        job.abandoned.store(true, std::memory_order_relaxed);
        break;
      }
      const int top = band * job.bandRows;
      BufferPainter painter(job.target, job.scale, workspace.get());
      painter.SetRows(top, std::min(job.target.Height(), top + job.bandRows));
      if (job.bands > 1) painter.ShareShapes(&job.shapes);
      if (job.cancel) {
        painter.SetCancel([cancel = job.cancel] { return cancel->load(std::memory_order_relaxed); });
      }
      RenderPlot(painter, job.model, job.width, job.height);
      if (painter.Cut()) {
        job.abandoned.store(true, std::memory_order_relaxed);
        break;
      }
    }
  } catch (...) {
    std::lock_guard lock(mutex_);
    if (!job.error) job.error = std::current_exception();
    job.abandoned.store(true, std::memory_order_relaxed);
  }
  if (workspace) GiveBack(std::move(workspace));
}

bool BandRenderer::Render(ImageBuffer& target, double scale, const PlotModel& model, int width,
                          int height, const std::function<bool()>& abandon,
                          const std::atomic<bool>* cancel) {
  const int rows = target.Height();
  const int threads = Threads();
  // A dense curve needs no more bands than threads, unless only the check
  // before each band could stop it part way.
  const int perThread = Dense(model) && (cancel || !abandon) ? 1 : kBandsPerThread;
  int bandRows = rows;
  // With one thread, bands only serve to let a frame be abandoned part way.
  if (threads > 1 || abandon) {
    bandRows = std::max(kMinBandRows, (rows + threads * perThread - 1) / (threads * perThread));
  }
  bandRows = std::max(bandRows, 1);
  Job job{target, scale, model, width, height, abandon, cancel, (rows + bandRows - 1) / bandRows, bandRows, {}, {}, {}, shapes_};
  shapes_.Clear();
  if (job.bands <= 1 || threads == 1) {
    RunBands(job);
  } else {
    {
      std::lock_guard lock(mutex_);
      job_ = &job;
      ++jobSerial_;
    }
    wake_.notify_all();
    RunBands(job);
    std::unique_lock lock(mutex_);
    // Helpers that have not yet woken for this job must not pick it up
    // once it is gone; the ones inside it are waited for.
    job_ = nullptr;
    idle_.wait(lock, [&] { return busy_ == 0; });
  }
  if (job.error) std::rethrow_exception(job.error);
  return !job.abandoned.load();
}
