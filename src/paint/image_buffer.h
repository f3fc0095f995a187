#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

// The bytes of a pixel, first to last in memory.
enum class PixelOrder {
  Rgba,  // the image encoders' order
  Bgra,  // Qt's QImage::Format_RGB32 / ARGB32 on a little-endian machine
};

// Pixels of 8 bits a channel, rows top to bottom without padding, in RGBA
// order unless made with another. BufferPainter writes them premultiplied
// by alpha; where every pixel is opaque, as after RenderPlot, they read the
// same as straight colours.
class ImageBuffer {
 public:
  ImageBuffer() = default;
  explicit ImageBuffer(PixelOrder order) : order_(order) {}
  // Every pixel transparent black.
  ImageBuffer(int width, int height, PixelOrder order = PixelOrder::Rgba) : order_(order) {
    Resize(width, height);
    std::fill_n(Data(), Bytes(), uint8_t(0));
  }
  ImageBuffer(const ImageBuffer& other)
      : width_(other.width_), height_(other.height_), order_(other.order_) {
    Reserve(other.Bytes());
    std::copy_n(other.Data(), Bytes(), Data());
  }
  ImageBuffer& operator=(const ImageBuffer& other) {
    if (this != &other) {
      Reserve(other.Bytes());
      width_ = other.width_;
      height_ = other.height_;
      order_ = other.order_;
      std::copy_n(other.Data(), Bytes(), Data());
    }
    return *this;
  }
  ImageBuffer(ImageBuffer&& other) noexcept { Swap(other); }
  ImageBuffer& operator=(ImageBuffer&& other) noexcept {
    ImageBuffer taken(std::move(other));
    Swap(taken);
    return *this;
  }

  // Keeps the allocation when it is large enough; the pixels are undefined.
  // New memory is not cleared, so a buffer that is painted over in full is
  // written once.
  void Resize(int width, int height) {
    const int w = width > 0 ? width : 0;
    const int h = height > 0 ? height : 0;
    Reserve(size_t(w) * size_t(h) * 4);
    width_ = w;
    height_ = h;
  }

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Stride() const { return width_ * 4; }
  bool IsEmpty() const { return width_ == 0 || height_ == 0; }
  PixelOrder Order() const { return order_; }
  uint8_t* Data() { return pixels_.get(); }
  const uint8_t* Data() const { return pixels_.get(); }
  uint8_t* Row(int y) { return Data() + size_t(y) * size_t(Stride()); }
  const uint8_t* Row(int y) const { return Data() + size_t(y) * size_t(Stride()); }

  struct Rgba {
    uint8_t r, g, b, a;
    friend bool operator==(const Rgba&, const Rgba&) = default;
  };
  Rgba Pixel(int x, int y) const {
    const uint8_t* p = Row(y) + x * 4;
    if (order_ == PixelOrder::Bgra) return {p[2], p[1], p[0], p[3]};
    return {p[0], p[1], p[2], p[3]};
  }

 private:
  size_t Bytes() const { return size_t(width_) * size_t(height_) * 4; }
  // Room for `bytes`, the old pixels not kept when it grows; throws
  // std::bad_alloc, leaving the buffer as it was.
  void Reserve(size_t bytes) {
    if (bytes <= capacity_) return;
    pixels_.reset(Allocate(bytes));
    capacity_ = bytes;
  }
  static uint8_t* Allocate(size_t bytes);
  struct Free {
    void operator()(uint8_t* p) const noexcept;
  };
  void Swap(ImageBuffer& other) noexcept {
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(order_, other.order_);
    std::swap(capacity_, other.capacity_);
    std::swap(pixels_, other.pixels_);
  }

  int width_ = 0;
  int height_ = 0;
  PixelOrder order_ = PixelOrder::Rgba;
  size_t capacity_ = 0;
  std::unique_ptr<uint8_t[], Free> pixels_;
};
