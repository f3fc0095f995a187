#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// RGBA pixels, 8 bits a channel, rows top to bottom without padding.
// BufferPainter writes them premultiplied by alpha; where every pixel is
// opaque, as after RenderPlot, they read the same as straight RGBA.
class ImageBuffer {
 public:
  ImageBuffer() = default;
  ImageBuffer(int width, int height) { Resize(width, height); }

  // Keeps the allocation when it is large enough; the pixels are undefined.
  void Resize(int width, int height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    pixels_.resize(size_t(width_) * size_t(height_) * 4);
  }

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Stride() const { return width_ * 4; }
  bool IsEmpty() const { return width_ == 0 || height_ == 0; }
  uint8_t* Data() { return pixels_.data(); }
  const uint8_t* Data() const { return pixels_.data(); }
  uint8_t* Row(int y) { return pixels_.data() + size_t(y) * size_t(Stride()); }
  const uint8_t* Row(int y) const { return pixels_.data() + size_t(y) * size_t(Stride()); }

  struct Rgba {
    uint8_t r, g, b, a;
    friend bool operator==(const Rgba&, const Rgba&) = default;
  };
  Rgba Pixel(int x, int y) const {
    const uint8_t* p = Row(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
};
