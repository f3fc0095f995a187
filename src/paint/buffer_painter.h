#pragma once

#include <functional>
#include <memory>
#include <span>

#include "base/color.h"
#include "base/pointf.h"
#include "paint/image_buffer.h"
#include "paint/painter.h"

class BufferPainter;

namespace raster {
struct Workspace;
}

// The working memory of painting: the coverage grid of a band of rows (at
// most 16 MB), the path and the stroke's outline. Whoever paints keeps one
// for its painters (a render worker one per thread, a print one per thread
// for the print), so that a new painter reuses its memory instead of
// allocating it and faulting its pages in again; the memory is freed with
// it. One painter at a time.
class PaintWorkspace {
 public:
  PaintWorkspace();
  ~PaintWorkspace();
  PaintWorkspace(const PaintWorkspace&) = delete;
  PaintWorkspace& operator=(const PaintWorkspace&) = delete;

 private:
  friend class BufferPainter;
  std::unique_ptr<raster::Workspace> work_;
};

// What painters of one drawing, each over rows of its own (SetRows), share:
// each shape's edges over every row, worked out once by the first painter
// that needs them instead of by each painter for its rows. It lasts for one
// drawing, by painters that make the same calls in the same order. A shape
// recorded by a painter cut short is partial: plot/band_renderer.h gives the
// rules (one cancel flag for all, cleared only between drawings) that keep
// such a shape out of every picture shown.
class SharedShapes {
 public:
  SharedShapes();
  ~SharedShapes();
  SharedShapes(const SharedShapes&) = delete;
  SharedShapes& operator=(const SharedShapes&) = delete;

  // Forgets the shapes for the next drawing, keeping their memory.
  void Clear();

 private:
  friend class BufferPainter;

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Anti-aliased vector painting into an ImageBuffer. Coordinates are plot
// units; `scale` maps them to pixels (the screen's device pixel ratio).
// A path lasts until the next Move that follows a Fill or Stroke, so one path
// can be stroked and then filled. Null colours paint nothing.
//
// Pixels are written premultiplied in the target's byte order (Qt's
// QImage::Format_RGBA8888_Premultiplied over the same bytes, or
// Format_ARGB32_Premultiplied for a BGRA buffer). A Clear with an opaque
// colour makes every pixel opaque, and every other colour is opaque or
// paints nothing, so after RenderPlot's white clear the bytes are equally
// valid as straight Format_RGBA8888 and as the straight RGBA that the image
// encoders expect.
//
// Coverage is linear (no gamma); colours are plain 8-bit values. Geometry is
// clipped to the buffer in double precision, so coordinates far outside it
// (up to 1e12 pixels; farther ones are clamped there) and segments crossing it
// draw correctly; non-finite coordinates are ignored.
class BufferPainter final : public Painter {
 public:
  // Paints with the memory of `workspace`, which must outlive the painter;
  // null: with memory of its own, freed with the painter.
  explicit BufferPainter(ImageBuffer& target, double scale = 1.0, PaintWorkspace* workspace = nullptr);
  ~BufferPainter() override;
  BufferPainter(const BufferPainter&) = delete;
  BufferPainter& operator=(const BufferPainter&) = delete;

  // Limits all painting, Clear included, to rows [top, bottom) of the
  // target (clamped to it); the other rows stay as they are. The rows drawn
  // come out exactly as in a painting of the whole target, so painters on
  // several threads can share one target, each with rows of its own.
  void SetRows(int top, int bottom);

  // Shares the shapes' edges with the other painters of `shared` (null:
  // none), from the next shape on; the pixels are the same either way.
  void ShareShapes(SharedShapes* shared);

  // A stroke wide enough to cover whole pixels skips the edges inside the
  // pixels it surely covers (on unless told otherwise). The picture is the
  // same either way; off serves to check that.
  void UseCoveredRows(bool on);

  // `cancel` is asked every few milliseconds of work; once it answers true,
  // painting stops: the rest of the picture is left as it was, and Cut()
  // says so. Empty: never.
  void SetCancel(std::function<bool()> cancel);
  bool Cut() const;

  // Sets every pixel to `c`, without blending; Null sets them transparent.
  void Clear(Color c) override;

  void Move(double x, double y) override;
  void Line(double x, double y) override;
  // A Move to the first point offset by (dx, dy), then a Line to each
  // following point offset the same way: one call for a whole polyline.
  void Polyline(std::span<const Pointf> points, double dx = 0, double dy = 0) override;
  // An elliptic arc about (cx, cy) from angle `start` over `sweep` radians,
  // joined by a line to the current point (or starting a path if none).
  // With shared shapes (a painter of some rows among others), the long
  // polylines of a path to be stroked this wide leave out the points of
  // their runs that lie far beyond this painter's rows.
  void NextStrokeWidth(double width) override;
  void Arc(double cx, double cy, double rx, double ry, double start, double sweep) override;
  void Close() override;

  // The fill rule of Fill and FillRadial; Stroke always uses non-zero.
  void EvenOdd(bool on) override;
  void Fill(Color c) override;
  void FillRadial(double cx, double cy, double radius, Color center, Color edge,
                  GradientStyle style) override;
  // Miter joins (limit 4, beyond it a bevel), butt caps. A path piece that
  // ends on its own start point (or is closed) gets a join there, no caps.
  void Stroke(double width, Color c) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
