#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "paint/buffer_painter.h"
#include "paint/image_buffer.h"
#include "plot/plot_model.h"

// RenderPlot on several threads: the frame is cut into bands of rows, and
// the calling thread and a few helper threads, kept for the next frame, take
// bands from a queue until none is left. The pixels are exactly those of
// one RenderPlot over the whole buffer.
class BandRenderer {
 public:
  // `threads` in all, the caller's included; 0 means one per core.
  explicit BandRenderer(int threads = 0);
  ~BandRenderer();
  BandRenderer(const BandRenderer&) = delete;
  BandRenderer& operator=(const BandRenderer&) = delete;

  int Threads() const { return int(helpers_.size()) + 1; }

  // Renders `model` into `target` (already sized) at `scale` pixels per plot
  // unit over an area of width x height plot units. `abandon` is asked
  // before each band; once it answers true no further band is started and
  // Render returns false, leaving the target partly painted. Once *cancel
  // is true, the bands being painted stop too, within milliseconds, and
  // Render returns false. One Render at a time.
  bool Render(ImageBuffer& target, double scale, const PlotModel& model, int width, int height,
              const std::function<bool()>& abandon = {}, const std::atomic<bool>* cancel = nullptr);

 private:
  struct Job;
  void HelperLoop();
  void RunBands(Job& job);
  std::unique_ptr<PaintWorkspace> TakeWorkspace();
  void GiveBack(std::unique_ptr<PaintWorkspace> workspace);

  SharedShapes shapes_;
  // The painters' working memory, one for each thread that painted at the
  // same time, kept for the next frame and freed with the renderer.
  std::vector<std::unique_ptr<PaintWorkspace>> workspaces_;  // under mutex_
  std::vector<std::thread> helpers_;
  std::mutex mutex_;
  std::condition_variable wake_;  // a job was posted, or the helpers stop
  std::condition_variable idle_;  // a helper left the job
  Job* job_ = nullptr;
  unsigned jobSerial_ = 0;
  int busy_ = 0;  // helpers inside the current job
  bool stop_ = false;
};
