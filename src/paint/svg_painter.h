#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_sink.h"
#include "paint/painter.h"

// Paints into SVG 1.1 text: one SVG user unit per plot unit, an area of
// width x height units (`width`/`height` and `viewBox` set). Each painted
// path becomes one <path> element (with "none" for a Null colour); a stroke
// followed by a fill of the same path, which the raster painter paints in
// that order, is the path defined once in <defs> and drawn by two <use>
// elements, line first. A path started by Polyline keeps the points as given
// and is placed by a translation, so its coordinates read back exactly as
// the script's; numbers are written in the script's format. A polyline
// whose text would pass kExactPathBytes is written compactly instead:
// relative moves between points rounded to a thousandth of a unit (or
// coarser, as far as needed to keep the attribute below
// kMaxAttributeBytes), without redundant separators. A turned polyline
// that follows one drawn alone uses that one's path, defined once, with a
// rotate() transform.
//
// A large document is streamed: a probe painter is painted first with the
// same calls, to learn what the root element declares (Declared()); then
// the painter given those (StreamTo) hands the document on as it is
// painted, and Finish() ends it.
// The id of the element that carries a design in an SVG file; no layer's
// group takes it.
inline constexpr std::string_view kSvgDesignId = "orbiloq-design";

class SvgPainter final : public Painter {
 public:
  // Namespaces the root element declares, once the body uses them.
  struct Declarations {
    bool links = false;   // a <use> refers to a path (xlink)
    bool layers = false;  // a layer's group (inkscape)
  };
  enum class Mode {
    kDocument,  // keeps the text
    kProbe,     // keeps only what Declared() says, and no text
  };

  SvgPainter(int width, int height, Mode mode = Mode::kDocument);
  ~SvgPainter() override;
  SvgPainter(const SvgPainter&) = delete;
  SvgPainter& operator=(const SvgPainter&) = delete;

  void Clear(Color c) override;
  void Move(double x, double y) override;
  void Line(double x, double y) override;
  void Polyline(std::span<const Pointf> points, double dx = 0, double dy = 0) override;
  void TurnedPolyline(std::span<const Pointf> points, double degrees, double dx, double dy) override;
  void Arc(double cx, double cy, double rx, double ry, double start, double sweep) override;
  void Close() override;
  void EvenOdd(bool on) override;
  void Fill(Color c) override;
  void FillRadial(double cx, double cy, double radius, Color center, Color edge,
                  GradientStyle style) override;
  void Stroke(double width, Color c) override;
  // A group that vector editors show as a layer (`inkscape:groupmode`),
  // labelled with the name; its id is the name made a valid, unique id.
  void BeginLayer(const std::string& name) override;
  void EndLayer() override;

  // The whole document with everything painted so far.
  std::string Document();
  // What the document of everything painted so far declares (the path
  // being painted is written first, as Document() does).
  Declarations Declared();
  // From now on the document goes to `sink` as it grows, its root element
  // declaring `declared` (a probe's Declared() of the same calls). A Clear()
  // must come before the first chunk has gone.
  void StreamTo(TextSink& sink, Declarations declared);
  // Ends a streamed document in its sink; false when the sink failed, or
  // when the body used a namespace the root element does not declare.
  bool Finish();
  // Text put right inside the root element: a comment, the design's element.
  void SetPrologue(std::string text) { prologue_ = std::move(text); }
  // Makes the document widthMm wide on paper: width and height in
  // millimetres, a viewBox of one unit a millimetre, and what was painted
  // scaled into it. Not finite or not positive: plot units, as without it.
  void SetPhysicalWidth(double widthMm) { widthMm_ = widthMm; }
  // Whether a path could not be written within kMaxAttributeBytes; the
  // document then lacks it and must not be saved.
  bool TooLarge() const { return tooLarge_; }

  // Up to this size a polyline keeps the script's exact numbers.
  static constexpr std::size_t kExactPathBytes = 1'000'000;
  // XML parsers refuse longer attributes (libxml2: 10,000,000 bytes).
  static constexpr std::size_t kMaxAttributeBytes = 9'000'000;

 private:
  // One paint of the current path, as attributes of its element.
  struct PaintAttrs {
    bool set = false;
    bool visible = false;
    std::string attrs;  // fill="..." or stroke="..." and their companions
    std::string defs;   // a gradient the fill refers to
  };

  // Before the path changes: the paints so far become an element.
  void FlushPaints();
  // A Move (or an Arc that starts a path) after a paint begins a new path.
  void StartPath(double ox, double oy);
  void MoveRel(double x, double y);
  void LineRel(double x, double y);
  void AppendPoint(double x, double y);
  // The polyline in the script's numbers.
  void ExactPolyline(std::span<const Pointf> points, double dx, double dy);
  // The polyline's points, offset by (ex, ey), as relative moves on a grid
  // of 10^-decimals units; false when even the coarsest grid is too long.
  bool CompactPolyline(std::span<const Pointf> points, double ex, double ey);
  // "Z" when the current piece ends on its start point: a join there, no caps.
  bool PieceEndsOnStart() const;
  void Painted();
  // A path begins that turned polylines can no longer use.
  void NewShape();
  // The root element and what goes before the body; after it.
  std::string Head(Declarations declared) const;
  std::string Tail() const;
  // Streaming, hands the body on once a chunk has gathered.
  void Spill();
  void SpillAll();

  Mode mode_;
  std::string prologue_;
  TextSink* sink_ = nullptr;
  Declarations declared_;
  bool headWritten_ = false;

  int width_, height_;
  double widthMm_ = 0;
  std::string body_;
  int nextId_ = 1;
  std::vector<std::string> layerIds_;

  // The current path, in coordinates relative to (ox_, oy_).
  std::string d_;
  double ox_ = 0, oy_ = 0;
  bool painted_ = false;
  bool hasPiece_ = false;
  bool pieceClosed_ = false;
  bool needL_ = true;  // the next line needs an explicit "L"
  int piecePoints_ = 0;
  double startX_ = 0, startY_ = 0, lastX_ = 0, lastY_ = 0;
  bool evenOdd_ = false;
  bool usesLinks_ = false;  // a <use> needs the xlink namespace
  bool tooLarge_ = false;

  PaintAttrs fill_, stroke_;
  bool strokeFirst_ = false;

  // Turned copies: the current path may be one Polyline alone (a source);
  // once a copy uses it, it is defined under sourceId_ and its translation
  // kept; the current path is then the source turned by turn_ degrees.
  bool lonePolyline_ = false;
  bool defineSource_ = false;  // the next flush defines the current path
  std::string sourceId_;
  double sourceOx_ = 0, sourceOy_ = 0;
  std::optional<double> turn_;
};
