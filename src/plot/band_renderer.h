#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "base/thread_pool.h"
#include "paint/buffer_painter.h"
#include "paint/image_buffer.h"
#include "plot/plot_model.h"

// RenderPlot on several threads: the frame is cut into bands of rows, which
// the calling thread and the pool's helpers paint as a batch of the pool.
// The pixels are exactly those of one RenderPlot over the whole buffer.
//
// The bands of a frame share one SharedShapes: a wide stroke's edges are
// worked out once, by the first band's painter that needs them, and replayed
// by the others. That is sound only under these rules, which Render keeps:
// - every band of a frame stops on the same cancel flag, and the flag stays
//   set for the rest of the frame once raised: a painter cut short may have
//   recorded a shape only in part, and the bands that replay it must be cut
//   too, so that no such band is ever shown;
// - a frame with a band cut, abandoned or failed is never reported finished;
// - the shapes are cleared only between frames, when the pool's batch has
//   returned and so no band of the last frame runs any more;
// - a band whose recording threw (out of memory) leaves the shape to be
//   worked out again by the next painter that asks.
class BandRenderer {
 public:
  explicit BandRenderer(ThreadPool& pool = ThreadPool::Process());
  BandRenderer(const BandRenderer&) = delete;
  BandRenderer& operator=(const BandRenderer&) = delete;

  int Threads() const { return pool_.Threads(); }

  // Renders `layers` into `target` (already sized) at `scale` pixels per plot
  // unit over an area of width x height plot units. `abandon` is asked
  // before each band; once it answers true no further band is started and
  // Render returns false, leaving the target partly painted. Once *cancel
  // is true, the bands being painted stop too, within milliseconds, and
  // Render returns false. One Render at a time.
  bool Render(ImageBuffer& target, double scale, PlotLayers layers, int width, int height,
              const std::function<bool()>& abandon = {}, const std::atomic<bool>* cancel = nullptr);

 private:
  std::unique_ptr<PaintWorkspace> TakeWorkspace();
  void GiveBack(std::unique_ptr<PaintWorkspace> workspace);

  ThreadPool& pool_;
  SharedShapes shapes_;
  // The painters' working memory, one for each band painted at the same
  // time, kept for the next frame and freed with the renderer.
  std::mutex mutex_;
  std::vector<std::unique_ptr<PaintWorkspace>> workspaces_;  // under mutex_
};
