#pragma once

#include <memory>

#include "base/color.h"
#include "paint/image_buffer.h"

enum class GradientStyle {
  Pad,      // the edge colour continues past the radius
  Reflect,  // past the radius the colours run back, and so on
};

// Anti-aliased vector painting into an ImageBuffer. Coordinates are plot
// units; `scale` maps them to pixels (the screen's device pixel ratio).
// A path lasts until the next Move that follows a Fill or Stroke, so one path
// can be stroked and then filled. Null colours paint nothing.
class BufferPainter {
 public:
  explicit BufferPainter(ImageBuffer& target, double scale = 1.0);
  ~BufferPainter();
  BufferPainter(const BufferPainter&) = delete;
  BufferPainter& operator=(const BufferPainter&) = delete;

  void Clear(Color c);

  void Move(double x, double y);
  void Line(double x, double y);
  // An elliptic arc about (cx, cy) from angle `start` over `sweep` radians.
  void Arc(double cx, double cy, double rx, double ry, double start, double sweep);
  void Close();

  void EvenOdd(bool on);
  void Fill(Color c);
  void FillRadial(double cx, double cy, double radius, Color center, Color edge,
                  GradientStyle style);
  // Miter joins (limit 4), butt caps.
  void Stroke(double width, Color c);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
