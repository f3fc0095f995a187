#pragma once

#include <span>
#include <string>

#include "base/color.h"
#include "base/pointf.h"

// How far a stroke's miter may reach from its point, in half line widths;
// a sharper join is bevelled.
inline constexpr double kMiterLimit = 4.0;

enum class GradientStyle {
  Pad,      // the edge colour continues past the radius
  Reflect,  // past the radius the colours run back, and so on
};

// The drawing operations the plot uses, so that the raster and the vector
// pictures come from one drawing routine. Coordinates are plot units.
// A path lasts until the next Move (or path-starting Arc) that follows a
// Fill or Stroke, so one path can be stroked and then filled. Null colours
// paint nothing; non-finite coordinates are ignored.
class Painter {
 public:
  virtual ~Painter() = default;

  // Replaces everything painted so far by `c`, without blending; Null
  // leaves the area transparent.
  virtual void Clear(Color c) = 0;

  virtual void Move(double x, double y) = 0;
  virtual void Line(double x, double y) = 0;
  // A Move to the first point offset by (dx, dy), then a Line to each
  // following point offset the same way: one call for a whole polyline.
  virtual void Polyline(std::span<const Pointf> points, double dx = 0, double dy = 0) = 0;
  // The last Polyline's points again, turned `degrees` counter-clockwise on
  // screen about the origin, then offset by (dx, dy) as that one was:
  // `points` are the turned points, for painters that draw points; one
  // that keeps shapes may use the first polyline turned.
  virtual void TurnedPolyline(std::span<const Pointf> points, double degrees, double dx, double dy) {
    (void)degrees;
    Polyline(points, dx, dy);
  }
  // The width of the Stroke that the next path will be drawn with (at most
  // this; a Fill may follow it), told before the path's points: a painter of
  // some rows may then leave out points that can reach none of them. It
  // holds for one path.
  virtual void NextStrokeWidth(double width) { (void)width; }
  // An elliptic arc about (cx, cy) from angle `start` over `sweep` radians
  // (positive from +x towards +y), joined by a line to the current point,
  // or starting a path if there is none.
  virtual void Arc(double cx, double cy, double rx, double ry, double start, double sweep) = 0;
  virtual void Close() = 0;

  // The fill rule of Fill and FillRadial; Stroke always uses non-zero.
  virtual void EvenOdd(bool on) = 0;
  virtual void Fill(Color c) = 0;
  // Centre and focus at (cx, cy); `center` there, `edge` at the radius.
  virtual void FillRadial(double cx, double cy, double radius, Color center, Color edge,
                          GradientStyle style) = 0;
  // Miter joins (kMiterLimit, beyond it a bevel), butt caps. A path piece that
  // ends on its own start point (or is closed) gets a join there, no caps.
  virtual void Stroke(double width, Color c) = 0;

  // What is painted between these two belongs to one layer of the picture,
  // named `name`; a painter that keeps no layers ignores them.
  virtual void BeginLayer(const std::string& name) { (void)name; }
  virtual void EndLayer() {}
};
