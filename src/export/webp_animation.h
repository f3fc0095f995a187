#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/thread_pool.h"
#include "paint/image_buffer.h"
#include "plot/plot_model.h"

// The animation the command line and "Save as Image" write by default.
inline constexpr int kDefaultAnimationFrames = 120;
inline constexpr double kDefaultAnimationFps = 30;
inline constexpr int kMinAnimationFrames = 1;
inline constexpr int kMaxAnimationFrames = 100000;
inline constexpr double kMinAnimationFps = 0.1;
inline constexpr double kMaxAnimationFps = 1000;
// The finished plot, the last frame, shows this long before the file loops.
inline constexpr int kAnimationHoldMs = 1000;
// An animation whose frames together would take more is refused.
inline constexpr uint64_t kMaxAnimationBytes = uint64_t(1) << 30;
// WebP's largest side.
inline constexpr int kMaxWebPSide = 16383;

// The bytes of `frames` pictures of side x side, 4 bytes a pixel: what the
// animation holds before compression, and about the most the encoder keeps
// of it at the end.
uint64_t AnimationBytes(int side, int frames);

// The frames that draw the curve in `seconds` at `fps` (the last frame
// shows the finished plot), within the frames' range; and back.
int AnimationFramesFor(double seconds, double fps);
double AnimationSeconds(int frames, double fps);

// When frame `i` of an animation at `fps` starts, in milliseconds; rounded
// from the exact times, so that the durations of 30 fps alternate 33 and
// 34 ms and stay in step with the clock.
int FrameStartMs(int i, double fps);

// An animated WebP file over libwebp's WebPAnimEncoder, lossless: the plot's
// one-pixel lines and flat colours stay exact (lossy coding smears their
// colours over 2 x 2 pixel blocks), and between frames only the area around
// the rolling circle changes, which the encoder stores alone.
class AnimatedWebPEncoder {
 public:
  // When the encoder could not be made, Add and Finish say so (kEncoder).
  AnimatedWebPEncoder(int width, int height);
  ~AnimatedWebPEncoder();
  AnimatedWebPEncoder(const AnimatedWebPEncoder&) = delete;
  AnimatedWebPEncoder& operator=(const AnimatedWebPEncoder&) = delete;

  // A frame of the encoder's size (opaque pixels) that starts at `startMs`,
  // after the previous frame's start. Failures are ErrorCode::kEncoder
  // with libwebp's message.
  Error Add(const ImageBuffer& frame, int startMs);
  // The last frame ends at `endMs`. Appends the whole file to `out`.
  Error Finish(int endMs, std::string& out);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

struct AnimationRequest {
  int frames = kDefaultAnimationFrames;
  double fps = kDefaultAnimationFps;
  // The layer drawn by its rolling circle, an index into the picture's
  // layers (the top one when past it); the others stand finished.
  size_t layer = 0;
  // Told on the caller's thread after each frame is encoded (done of
  // total); answering false stops the encoding (kStopped), and the frames
  // being drawn ahead, at most one a thread, stop with it.
  std::function<bool(int done, int total)> progress = {};
};

// The picture being drawn, its layer `request.layer` by its rolling circle,
// at one pixel per plot unit (the PNG export's size): frame i of N at
// position i / (N - 1), the first with none of that layer's curve, the last
// the finished picture held for kAnimationHoldMs; the whole file appended
// to `out`. Refused before anything is allocated: a side past kMaxWebPSide
// (kAnimationTooLarge), frames past kMaxAnimationBytes (kAnimationMemory),
// a picture that is not finite or has no layer. The caller encodes the
// frames in order while `pool`'s helpers draw the next ones.
Error EncodePlotAnimation(PlotLayers layers, const AnimationRequest& request, std::string& out,
                          ThreadPool& pool = ThreadPool::Process());
