#include "plot/render_worker.h"

#include <cmath>
#include <exception>
#include <new>

RenderWorker::RenderWorker(FrameReady onFrame, PixelOrder order, ThreadPool& pool,
                           const ThreadPool::StartThread& start)
    : onFrame_(std::move(onFrame)), order_(order), bands_(pool) {
  try {
    thread_ = start ? start([this] { Loop(); }) : std::thread([this] { Loop(); });
  } catch (const std::exception&) {
    // No thread of its own to be had: each request is rendered before
    // Request returns, which is slower to answer but still right.
  }
}

RenderWorker::~RenderWorker() {
  Stop();
  if (thread_.joinable()) thread_.join();
}

void RenderWorker::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    cancel_.store(true);
  }
  wake_.notify_all();
}

uint64_t RenderWorker::Request(std::shared_ptr<const DesignPlot> plot, int width, int height,
                               double scale) {
  uint64_t serial;
  std::unique_lock lock(mutex_);
  serial = ++nextSerial_;
  pending_ = Pending{serial, std::move(plot), width, height, scale};
  newest_.store(serial);
  cancel_.store(true);  // the frame in progress, if any, is stale
  if (!thread_.joinable()) {
    // A request made meanwhile on another thread is rendered here next.
    if (!rendering_) {
      while (pending_ && !stop_) RenderPending(lock);
    }
    return serial;
  }
  lock.unlock();
  wake_.notify_all();
  return serial;
}

bool RenderWorker::Busy() const {
  std::lock_guard lock(mutex_);
  return rendering_ || pending_;
}

void RenderWorker::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || pending_; });
    if (stop_) return;
    RenderPending(lock);
  }
}

void RenderWorker::RenderPending(std::unique_lock<std::mutex>& lock) {
  Pending job = std::move(*pending_);
  pending_.reset();
  cancel_.store(false);
  rendering_ = true;
  lock.unlock();

  auto frame = std::make_shared<RenderedFrame>();
  frame->image = ImageBuffer(order_);
  frame->serial = job.serial;
  frame->width = std::max(job.width, 0);
  frame->height = std::max(job.height, 0);
  frame->scale = std::isfinite(job.scale) && job.scale > 0 ? job.scale : 1.0;
  bool finished = false;
  try {
    frame->image.Resize(int(std::ceil(frame->width * frame->scale)),
                        int(std::ceil(frame->height * frame->scale)));
    finished = bands_.Render(frame->image, frame->scale, *job.plot, frame->width, frame->height,
                             [&] {
                               if (bandHook_) bandHook_(job.serial);
                               return stop_.load() || newest_.load() != job.serial;
                             },
                             &cancel_);
  } catch (const std::bad_alloc&) {
    // No memory for this frame: said, and the last one stays shown.
    frame->image = ImageBuffer(order_);
    frame->outOfMemory = true;
    finished = true;
  }
  job.plot.reset();
  if (finished && !stop_.load()) onFrame_(std::move(frame));

  lock.lock();
  rendering_ = false;
}
