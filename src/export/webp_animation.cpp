#include "export/webp_animation.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <vector>
#include <new>

#include "paint/buffer_painter.h"
#include "plot/animation.h"
#include "plot/render_plot.h"

uint64_t AnimationBytes(int side, int frames) {
  if (side <= 0 || frames <= 0) return 0;
  return uint64_t(side) * uint64_t(side) * 4 * uint64_t(frames);
}

// One frame more than the intervals, since the last frame marks the end: 4 s at 30 fps gives 121,
// which AnimationSeconds turns back into 4.
int AnimationFramesFor(double seconds, double fps) {
  const double frames = seconds * fps + 1;
  // Written as a negation so that NaN also lands here, before the conversion to int.
  if (!(frames < kMaxAnimationFrames)) return kMaxAnimationFrames;
  return std::max(kMinAnimationFrames, int(std::lround(frames)));
}

double AnimationSeconds(int frames, double fps) { return double(std::max(frames - 1, 0)) / fps; }

// Rounding the product, not adding up rounded durations, keeps errors from accumulating: at 30 fps
// frames 1, 2 and 3 start at 33, 67 and 100.
int FrameStartMs(int i, double fps) { return int(std::lround(double(i) * 1000.0 / fps)); }

struct AnimatedWebPEncoder::Impl {
  WebPAnimEncoder* encoder = nullptr;
  WebPConfig config;
  WebPPicture picture;
  int width, height;
  ~Impl() {
    WebPPictureFree(&picture);
    if (encoder) WebPAnimEncoderDelete(encoder);
  }
};

AnimatedWebPEncoder::AnimatedWebPEncoder(int width, int height) : impl_(new Impl) {
  Impl& m = *impl_;
  m.width = width;
  m.height = height;
  // Comes before the early return below, because the destructor frees the picture in every case.
  WebPPictureInit(&m.picture);
  WebPConfigInit(&m.config);
  m.config.lossless = 1;
  // Effort: method 1 of 0-6 costs a fraction of the default's time for
  // files a few percent larger.
  m.config.quality = 25;
  m.config.method = 1;
  WebPAnimEncoderOptions options;
  // Leaving here, like a side out of range, keeps the encoder null, which Add and Finish report as
  // an error.
  if (!WebPAnimEncoderOptionsInit(&options)) return;
  options.anim_params.loop_count = 0;       // forever
  options.anim_params.bgcolor = 0xFFFFFFFF;  // white, as the plot's margin
  if (width > 0 && height > 0 && width <= kMaxWebPSide && height <= kMaxWebPSide)
    m.encoder = WebPAnimEncoderNew(width, height, &options);
}

AnimatedWebPEncoder::~AnimatedWebPEncoder() = default;

namespace {

Error Fail(const char* text) { return Error::WithDetail(ErrorCode::kEncoder, text); }

Error EncoderError(const WebPAnimEncoder* encoder) {
  // The cast is needed because libwebp's getter takes a non-const pointer though it only reads the
  // message.
  const char* why = WebPAnimEncoderGetError(const_cast<WebPAnimEncoder*>(encoder));
  return Fail(why && *why ? why : "The WebP encoder failed");
}

}  // namespace

Error AnimatedWebPEncoder::Add(const ImageBuffer& frame, int startMs) {
  Impl& m = *impl_;
  if (!m.encoder) return Fail("The WebP encoder could not be started");
  if (frame.Width() != m.width || frame.Height() != m.height) return Fail("A frame of another size");
  // The picture is reused: each import releases the previous frame's pixels before allocating its
  // own.
  WebPPicture& pic = m.picture;
  pic.use_argb = 1;
  pic.width = m.width;
  pic.height = m.height;
  // Opaque pixels: premultiplied and straight bytes are the same.
  const int ok = frame.Order() == PixelOrder::Bgra
                     ? WebPPictureImportBGRA(&pic, frame.Data(), frame.Stride())
                     : WebPPictureImportRGBA(&pic, frame.Data(), frame.Stride());
  if (!ok) return Fail("Out of memory");
  if (!WebPAnimEncoderAdd(m.encoder, &pic, startMs, &m.config)) return EncoderError(m.encoder);
  return {};
}

Error AnimatedWebPEncoder::Finish(int endMs, std::string& out) {
  Impl& m = *impl_;
  if (!m.encoder) return Fail("The WebP encoder could not be started");
  WebPData data;
  WebPDataInit(&data);
  // A null picture adds no frame; it tells libwebp when the last one ends, and must come before
  // assembling.
  if (!WebPAnimEncoderAdd(m.encoder, nullptr, endMs, nullptr) ||
      !WebPAnimEncoderAssemble(m.encoder, &data))
    return EncoderError(m.encoder);
  // The assembled bytes belong to libwebp's allocator, so they are released on the failing path
  // too; a failed append leaves `out` as it was.
  try {
    out.append(reinterpret_cast<const char*>(data.bytes), data.size);
  } catch (const std::bad_alloc&) {
    WebPDataClear(&data);
    return Fail("Out of memory");
  }
  WebPDataClear(&data);
  return {};
}

namespace {

// Frames drawn ahead of the encoder stay within this, so that drawing ahead
// never costs much memory.
constexpr uint64_t kFramesAheadBytes = uint64_t(256) << 20;

struct FrameSlot {
  ImageBuffer image;
  PaintWorkspace workspace;  // kept from frame to frame
  int frame = -1;            // the frame drawn in it, under the mutex
  FrameSlot(int side) : image(side, side) {}
};

// Frame f is drawn into slot f % slots once frame f - slots is encoded, by
// whichever thread claims it first: a helper drawing ahead, or the encoder
// when no helper has. So the encoder never waits for a frame nobody draws,
// and at most `slots` frames are ahead of the progress report.
class FramePipeline {
 public:
  FramePipeline(PlotLayers layers, size_t rolling, int frames, int side, int slotCount)
      : layers_(layers), rolling_(rolling), frames_(frames) {
    for (int i = 0; i < slotCount; ++i) slots_.push_back(std::make_unique<FrameSlot>(side));
  }

  // On a helper: draws the frames ahead of the encoder while there is a
  // free slot, until every frame is claimed or the encoder stops.
  void DrawAhead() {
    for (;;) {
      int frame;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || claimed_ >= frames_ || claimed_ < encoded_ + SlotCount(); });
        if (stop_ || claimed_ >= frames_) return;
        frame = claimed_++;
      }
      try {
        Draw(frame);
      } catch (...) {
        Stop();  // the encoder waits for this frame no more
        throw;   // and the pool hands this to the caller
      }
    }
  }

  // On the caller's thread, frame by frame in order, telling progress
  // after each frame encoded.
  Error EncodeAll(AnimatedWebPEncoder& encoder, const AnimationRequest& request) {
    struct Stopping {
      FramePipeline& pipe;
      ~Stopping() { pipe.Stop(); }  // the helpers drawing ahead stop too
    } stopping{*this};
    for (int frame = 0; frame < frames_; ++frame) {
      if (!Await(frame)) return {};  // a helper failed; the pool says why
      const Error added = encoder.Add(Slot(frame).image, FrameStartMs(frame, request.fps));
      if (added.IsError()) return added;
      {
        std::lock_guard lock(mutex_);
        encoded_ = frame + 1;
        changed_.notify_all();
      }
      if (request.progress && !request.progress(frame + 1, frames_)) return Error(ErrorCode::kStopped);
    }
    return {};
  }

 private:
  int SlotCount() const { return int(slots_.size()); }
  FrameSlot& Slot(int frame) { return *slots_[size_t(frame) % slots_.size()]; }

  void Stop() {
    std::lock_guard lock(mutex_);
    stop_ = true;
    changed_.notify_all();
  }

  // Draws `frame`, claimed by this thread; cut short once stopped.
  void Draw(int frame) {
    FrameSlot& slot = Slot(frame);
    const double position = frames_ == 1 ? 1.0 : double(frame) / double(frames_ - 1);
    {
      // Gone before the frame is handed on: the painter gives the slot's
      // workspace back as it ends, and the slot's next frame may start at once.
      BufferPainter painter(slot.image, 1.0, &slot.workspace);
      painter.SetCancel([this] { return stop_.load(); });
      RenderPlot(painter, AnimationFrameDesign(layers_, rolling_, position), slot.image.Width(), slot.image.Height());
    }
    std::lock_guard lock(mutex_);
    slot.frame = frame;
    changed_.notify_all();
  }

  // The encoder's next frame drawn: by itself when no helper has taken it,
  // else by the helper it waits for. False once stopped.
  bool Await(int frame) {
    {
      std::unique_lock lock(mutex_);
      if (claimed_ != frame) {
        changed_.wait(lock, [&] { return stop_ || Slot(frame).frame == frame; });
        return !stop_;
      }
      claimed_++;
    }
    Draw(frame);
    return !stop_;
  }

  PlotLayers layers_;
  size_t rolling_;
  int frames_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<FrameSlot>> slots_;
  int claimed_ = 0;  // frames [0, claimed_) are drawn or being drawn
  int encoded_ = 0;  // frames [0, encoded_) are encoded: their slots are free
  std::atomic<bool> stop_{false};  // the encoder stopped: drawing stops too
};

}  // namespace

Error EncodePlotAnimation(PlotLayers layers, const AnimationRequest& request, std::string& out,
                          ThreadPool& pool) {
  if (layers.empty() || !layers.IsFinite()) return Error(ErrorCode::kNotFinite);
  const int side = ExportImageSide(layers);
  const int frames = request.frames;
  if (side > kMaxWebPSide) return Error::WithNumber(ErrorCode::kAnimationTooLarge, side, kMaxWebPSide);
  if (AnimationBytes(side, frames) > kMaxAnimationBytes)
    return Error::WithNumber(ErrorCode::kAnimationMemory, frames, side);
  if (frames < 1 || side < 1 || !(request.fps > 0)) return Fail("Nothing to encode");
  const size_t rolling = std::min(request.layer, layers.size() - 1);

  // One slot a thread: while the caller encodes a frame, each helper draws
  // one of the next. Without the memory for them, fewer helpers draw.
  const uint64_t frameBytes = AnimationBytes(side, 1);
  const int slotCount = int(std::clamp<uint64_t>(kFramesAheadBytes / frameBytes, 1,
                                                 uint64_t(std::min(frames, pool.Threads()))));
  try {
    AnimatedWebPEncoder encoder(side, side);
    FramePipeline pipe(layers, rolling, frames, side, slotCount);
    Error result;
    pool.Run(slotCount, [&](int job) {
      if (job == 0) {
        result = pipe.EncodeAll(encoder, request);
      } else {
        pipe.DrawAhead();
      }
    });
    if (result.IsError()) return result;
    return encoder.Finish(FrameStartMs(frames - 1, request.fps) + kAnimationHoldMs, out);
  } catch (const std::bad_alloc&) {
    return Error::OutOfMemory("animation");
  }
}
