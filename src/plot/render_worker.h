#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "paint/image_buffer.h"
#include "plot/band_renderer.h"
#include "plot/plot_model.h"

// One finished picture of the plot.
struct RenderedFrame {
  uint64_t serial = 0;  // of the request it answers
  int width = 0;        // the area in plot units
  int height = 0;
  double scale = 1;  // pixels per plot unit
  ImageBuffer image;
  // The frame's pixels could not be allocated: the image is empty, and the
  // one shown before should stay.
  bool outOfMemory = false;
};

// Renders the plot on a thread of its own (and the bands of each frame on
// the pool's threads), so that whoever asks never waits for a picture. A request
// supersedes all earlier ones: a render in progress stops within
// milliseconds and is never delivered, and only the newest request is
// rendered next, so frames come out in request order and never for older
// inputs than a frame before them.
class RenderWorker {
 public:
  // Runs on the worker thread for each finished frame (on the caller of
  // Request when the worker has no thread), and for one that ran out of
  // memory (`outOfMemory`).
  using FrameReady = std::function<void(std::shared_ptr<RenderedFrame>)>;

  // Frames come in `order`, so that whoever shows them need not convert
  // them; their bands are painted by `pool`'s threads. The worker's own
  // thread is started by `start` (std::thread by default); when it cannot
  // be, Request renders and delivers each frame itself before it returns.
  explicit RenderWorker(FrameReady onFrame, PixelOrder order = PixelOrder::Rgba,
                        ThreadPool& pool = ThreadPool::Process(),
                        const ThreadPool::StartThread& start = {});
  // Stops (see Stop) and ends the thread.
  ~RenderWorker();
  RenderWorker(const RenderWorker&) = delete;
  RenderWorker& operator=(const RenderWorker&) = delete;

  // Asks for a frame of `plot` over width x height plot units at `scale`
  // pixels per unit; returns the request's serial, counting from 1. The model
  // must not change afterwards: it is read on the worker's threads.
  uint64_t Request(std::shared_ptr<const DesignPlot> plot, int width, int height, double scale);
  // The same for a picture of one layer.
  uint64_t Request(const std::shared_ptr<const PlotModel>& model, int width, int height,
                   double scale) {
    return Request(std::make_shared<const DesignPlot>(DesignPlot{*model}), width, height, scale);
  }

  // Stops for good without waiting: the render in progress stops within
  // milliseconds, no band more starts and no frame more is delivered.
  void Stop();

  // Whether a request is waiting or being rendered.
  bool Busy() const;

  // Runs on a rendering thread before each band, with the serial of the
  // frame; lets a test hold a render at a known point. Set before the first
  // request.
  void SetBandHook(std::function<void(uint64_t serial)> hook) { bandHook_ = std::move(hook); }

 private:
  struct Pending {
    uint64_t serial;
    std::shared_ptr<const DesignPlot> plot;
    int width, height;
    double scale;
  };

  void Loop();
  // Renders and delivers the pending request; `lock` holds the mutex and
  // does again on return.
  void RenderPending(std::unique_lock<std::mutex>& lock);

  FrameReady onFrame_;
  PixelOrder order_;
  std::function<void(uint64_t)> bandHook_;
  BandRenderer bands_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Pending> pending_;
  bool rendering_ = false;
  uint64_t nextSerial_ = 0;
  std::atomic<uint64_t> newest_{0};  // serial of the newest request
  std::atomic<bool> stop_{false};
  // Set under the mutex by a newer request or the end: the frame being
  // painted stops at once, not at its next band.
  std::atomic<bool> cancel_{false};
  std::thread thread_;  // started once everything above exists
};
