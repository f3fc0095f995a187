#include "export/webp_animation.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <cmath>
#include <new>

#include "paint/buffer_painter.h"
#include "plot/animation.h"
#include "plot/render_plot.h"

uint64_t AnimationBytes(int side, int frames) {
  if (side <= 0 || frames <= 0) return 0;
  return uint64_t(side) * uint64_t(side) * 4 * uint64_t(frames);
}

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
  WebPPictureInit(&m.picture);
  WebPConfigInit(&m.config);
  m.config.lossless = 1;
  // Effort: method 1 of 0-6 costs a fraction of the default's time for
  // files a few percent larger.
  m.config.quality = 25;
  m.config.method = 1;
  WebPAnimEncoderOptions options;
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
  const char* why = WebPAnimEncoderGetError(const_cast<WebPAnimEncoder*>(encoder));
  return Fail(why && *why ? why : "The WebP encoder failed");
}

}  // namespace

Error AnimatedWebPEncoder::Add(const ImageBuffer& frame, int startMs) {
  Impl& m = *impl_;
  if (!m.encoder) return Fail("The WebP encoder could not be started");
  if (frame.Width() != m.width || frame.Height() != m.height) return Fail("A frame of another size");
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
  if (!WebPAnimEncoderAdd(m.encoder, nullptr, endMs, nullptr) ||
      !WebPAnimEncoderAssemble(m.encoder, &data))
    return EncoderError(m.encoder);
  try {
    out.append(reinterpret_cast<const char*>(data.bytes), data.size);
  } catch (const std::bad_alloc&) {
    WebPDataClear(&data);
    return Fail("Out of memory");
  }
  WebPDataClear(&data);
  return {};
}

Error EncodePlotAnimation(const PlotModel& model, const AnimationRequest& request, std::string& out,
                          const std::function<bool(int, int)>& progress) {
  if (!model.IsFinite()) return Error(ErrorCode::kNotFinite);
  const int side = ExportImageSide(model);
  const int frames = request.frames;
  if (side > kMaxWebPSide) return Error::WithNumber(ErrorCode::kAnimationTooLarge, side, kMaxWebPSide);
  if (AnimationBytes(side, frames) > kMaxAnimationBytes)
    return Error::WithNumber(ErrorCode::kAnimationMemory, frames, side);
  if (frames < 1 || side < 1 || !(request.fps > 0)) return Fail("Nothing to encode");
  try {
    AnimatedWebPEncoder encoder(side, side);
    ImageBuffer image(side, side);
    PaintWorkspace workspace;  // one for every frame
    for (int i = 0; i < frames; ++i) {
      const double position = frames == 1 ? 1.0 : double(i) / double(frames - 1);
      {
        BufferPainter painter(image, 1.0, &workspace);
        RenderPlot(painter, AnimationFrameModel(model, position), side, side);
      }
      const Error added = encoder.Add(image, FrameStartMs(i, request.fps));
      if (added.IsError()) return added;
      if (progress && !progress(i + 1, frames)) return Fail("Stopped");
    }
    return encoder.Finish(FrameStartMs(frames - 1, request.fps) + kAnimationHoldMs, out);
  } catch (const std::bad_alloc&) {
    return Error::OutOfMemory("animation");
  }
}
