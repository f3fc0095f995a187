/*
 * Turns a plot into an animated, lossless WebP file held in memory. The request is checked first,
 * then frames are painted into a ring of reusable slots and passed in frame order to a wrapper
 * around libwebp's animation encoder. Where memory allows, a thread pool paints one group of
 * frames while a single job encodes the group before it. The encoder needs its frames in rising
 * time order and one finishing call, which supplies the end time and appends the file to the
 * caller's string.
 */
#include "export/webp_animation.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cmath>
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

// Frames being drawn or waiting for the encoder; together they stay within
// this, so that drawing ahead never costs much memory.
constexpr uint64_t kFramesAheadBytes = uint64_t(256) << 20;

struct FrameSlot {
  ImageBuffer image;
  PaintWorkspace workspace;  // kept from frame to frame
  FrameSlot(int side) : image(side, side) {}
};

}  // namespace

Error EncodePlotAnimation(PlotLayers layers, const AnimationRequest& request, std::string& out,
                          ThreadPool& pool) {
  if (layers.empty() || !layers.IsFinite()) return Error(ErrorCode::kNotFinite);
  const int side = ExportImageSide(layers);
  const int frames = request.frames;
  // Tested before the byte count, whose 64-bit product cannot overflow for sides this small.
  if (side > kMaxWebPSide) return Error::WithNumber(ErrorCode::kAnimationTooLarge, side, kMaxWebPSide);
  if (AnimationBytes(side, frames) > kMaxAnimationBytes)
    return Error::WithNumber(ErrorCode::kAnimationMemory, frames, side);
  // Also what keeps the later divisions by the frame rate and by the bytes of a frame away from
  // zero.
  if (frames < 1 || side < 1 || !(request.fps > 0)) return Fail("Nothing to encode");
  const size_t rolling = std::min(request.layer, layers.size() - 1);

  // Each step draws the next `group` frames on the pool's threads while one
  // of them encodes the group before: two sets of slots take turns. Without
  // the memory for two sets, one frame at a time, drawn then encoded.
  const uint64_t frameBytes = AnimationBytes(side, 1);
  int group = std::max(1, pool.Threads() - 1);
  // At side 1000 a frame takes 4,000,000 bytes, so up to 33 fit in each set; at side 6000 the
  // quotient is 0 and frames go one at a time.
  group = int(std::min<uint64_t>(uint64_t(group), kFramesAheadBytes / (2 * frameBytes)));
  const bool ahead = group >= 1 && frames > 1;
  if (!ahead) group = 1;
  try {
    AnimatedWebPEncoder encoder(side, side);
    std::vector<std::unique_ptr<FrameSlot>> slots;
    const int slotCount = std::min(frames, ahead ? 2 * group : 1);
    for (int i = 0; i < slotCount; ++i) slots.push_back(std::make_unique<FrameSlot>(side));

    const auto draw = [&](int frame) {
      // A step touches at most 2 * group consecutive frames, so the modulo never gives a frame
      // being painted the slot of one being encoded.
      FrameSlot& slot = *slots[size_t(frame % slotCount)];
      // A single frame shows the finished plot and avoids 0 / 0.
      const double position = frames == 1 ? 1.0 : double(frame) / double(frames - 1);
      BufferPainter painter(slot.image, 1.0, &slot.workspace);
      RenderPlot(painter, AnimationFrameDesign(layers, rolling, position), side, side);
    };
    Error encodeError;
    const auto encode = [&](int first, int end) {
      // Stops at the first error, which stays set for the check after the step.
      for (int frame = first; frame < end && !encodeError.IsError(); ++frame)
        encodeError = encoder.Add(slots[size_t(frame % slotCount)]->image, FrameStartMs(frame, request.fps));
    };

    int drawn = 0, encoded = 0;
    // With 5 frames in groups of 2, the steps draw 0-1, then encode 0-1 while drawing 2-3, then
    // encode 2-3 while drawing 4, then only encode 4.
    while (encoded < frames) {
      const int drawEnd = std::min(frames, drawn + group);
      if (ahead) {
        // Job 0 encodes what the step before drew; the rest draw the next.
        const int encodeEnd = drawn;
        pool.Run(1 + (drawEnd - drawn), [&, first = drawn, encodeEnd](int job) {
          if (job == 0) {
            encode(encoded, encodeEnd);
          } else {
            draw(first + job - 1);
          }
        });
        encoded = encodeEnd;
      } else {
        draw(drawn);
        encode(drawn, drawEnd);
        encoded = drawEnd;
      }
      drawn = drawEnd;
      if (encodeError.IsError()) return encodeError;
      // The first step ahead only draws: nothing to tell yet.
      if (encoded > 0 && request.progress && !request.progress(encoded, frames)) return Error(ErrorCode::kStopped);
    }
    return encoder.Finish(FrameStartMs(frames - 1, request.fps) + kAnimationHoldMs, out);
  } catch (const std::bad_alloc&) {
    return Error::OutOfMemory("animation");
  }
}
