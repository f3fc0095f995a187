#include "paint/svg_painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/color.h"
// The script's number format: plot points read back exactly as the script
// writes them, and the text never depends on the locale.
#include "base/number_format.h"
#include "base/xml_text.h"

namespace {

// Smallest radius a gradient is drawn with; below it the raster paints the
// edge colour everywhere, and so do we.
constexpr double kMinGradientRadius = 1e-9;
// An arc is written in pieces of at most a quarter turn, so that each SVG
// arc command is unambiguous; absurd sweeps are cut to this many pieces.
constexpr int kMaxArcPieces = 4096;

bool Finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// The ids the painter makes itself, gradients "gN" and shared paths "pN",
// and the one the design's element has.
bool IsReservedId(const std::string& id) {
  return id == kSvgDesignId ||
         (id.size() > 1 && (id[0] == 'g' || id[0] == 'p') &&
          std::all_of(id.begin() + 1, id.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

// The name with what an XML id may not hold replaced by "_", starting
// with a letter or "_".
std::string IdOf(const std::string& name) {
  std::string id;
  for (const char c : name) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-' || c == '.';
    id += keep ? c : '_';
  }
  if (id.empty() || !((id[0] >= 'a' && id[0] <= 'z') || (id[0] >= 'A' && id[0] <= 'Z') || id[0] == '_'))
    id = "_" + id;
  return id;
}

// An integer count of 10^-decimals units as the shortest decimal text:
// "-1.25", ".5", "120" (decimals may be negative: whole tens, hundreds).
void AppendUnits(std::string& out, int64_t units, int decimals) {
  if (units < 0) {
    out += '-';
    units = -units;
  }
  if (decimals <= 0) {
    out += std::to_string(units);
    if (units != 0) out.append(std::size_t(-decimals), '0');
    return;
  }
  int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const int64_t whole = units / scale;
  int64_t frac = units % scale;
  if (whole != 0 || frac == 0) out += std::to_string(whole);
  if (frac == 0) return;
  int digits = decimals;
  while (frac % 10 == 0) {
    frac /= 10;
    --digits;
  }
  const std::string f = std::to_string(frac);
  out += '.';
  out.append(std::size_t(digits) - f.size(), '0');
  out += f;
}

// Appends a number after others, with a blank only where the reader could
// not tell them apart: not before a minus, nor before a full stop that
// follows a number that already has one.
class NumberRun {
 public:
  explicit NumberRun(std::string& out) : out_(out) {}
  void Command(char c) {
    out_ += c;
    afterNumber_ = false;
  }
  void Number(int64_t units, int decimals) {
    number_.clear();
    AppendUnits(number_, units, decimals);
    const bool hasDot = number_.find('.') != std::string::npos;
    if (afterNumber_ && number_[0] != '-' && !(number_[0] == '.' && lastHadDot_)) out_ += ' ';
    out_ += number_;
    afterNumber_ = true;
    lastHadDot_ = hasDot;
  }

 private:
  std::string& out_;
  std::string number_;
  bool afterNumber_ = false;
  bool lastHadDot_ = false;
};

int64_t ToUnits(double v, double perUnit) { return std::llround(v * perUnit); }

}  // namespace

SvgPainter::SvgPainter(int width, int height, Mode mode)
    : mode_(mode), width_(std::max(width, 0)), height_(std::max(height, 0)) {}

SvgPainter::~SvgPainter() = default;

void SvgPainter::Clear(Color c) {
  // Whatever was painted is covered without blending: drop it.
  fill_ = {};
  stroke_ = {};
  body_.clear();
  NewShape();
  if (c.IsNull()) return;
  body_ += "<rect width=\"" + std::to_string(width_) + "\" height=\"" + std::to_string(height_) +
           "\" fill=\"" + ColorHex(c) + "\"/>\n";
}

void SvgPainter::FlushPaints() {
  if (!fill_.set && !stroke_.set) return;
  // Invisible paints still write the path, with "none": the shape stays in
  // the file for whoever edits it.
  std::string& out = body_;
  std::string defs = fill_.defs + stroke_.defs;
  const bool lineUnderFill = fill_.visible && stroke_.visible && strokeFirst_;
  std::string use;  // the element each paint draws, when the path is defined apart
  if (turn_) {
    use = "<use xlink:href=\"#" + sourceId_ + "\"";
    if (*turn_ != 0) {
      // Counter-clockwise on screen, where y grows downwards.
      use += " transform=\"rotate(";
      AppendDouble(use, -*turn_);
      use += ' ';
      AppendDouble(use, sourceOx_);
      use += ' ';
      AppendDouble(use, sourceOy_);
      use += ")\"";
    }
  } else if (!d_.empty()) {
    std::string transform;
    if (ox_ != 0 || oy_ != 0) {
      transform = " transform=\"translate(";
      AppendDouble(transform, ox_);
      transform += ' ';
      AppendDouble(transform, oy_);
      transform += ")\"";
    }
    if (lineUnderFill || defineSource_) {
      // Line under fill, as the raster paints it, or a path that turned
      // copies use: the path once, used by each paint.
      const std::string id = "p" + std::to_string(nextId_++);
      defs += "<path id=\"" + id + "\"" + transform + " d=\"" + d_;
      if (PieceEndsOnStart()) defs += 'Z';
      defs += "\"/>";
      use = "<use xlink:href=\"#" + id + "\"";
      if (defineSource_) {
        sourceId_ = id;
        sourceOx_ = ox_;
        sourceOy_ = oy_;
      }
    } else {
      if (!defs.empty()) out += "<defs>" + defs + "</defs>\n";
      out += "<path" + transform;
      out += fill_.visible ? fill_.attrs : std::string(" fill=\"none\"");
      if (stroke_.visible) out += stroke_.attrs;
      out += " d=\"";
      out += d_;
      if (PieceEndsOnStart()) out += 'Z';
      out += "\"/>\n";
    }
  }
  if (!use.empty()) {
    if (!defs.empty()) out += "<defs>" + defs + "</defs>\n";
    if (lineUnderFill) {
      out += use + " fill=\"none\"" + stroke_.attrs + "/>\n";
      out += use + fill_.attrs + "/>\n";
    } else {
      out += use;
      out += fill_.visible ? fill_.attrs : std::string(" fill=\"none\"");
      if (stroke_.visible) out += stroke_.attrs;
      out += "/>\n";
    }
    usesLinks_ = true;
  }
  defineSource_ = false;
  fill_ = {};
  stroke_ = {};
  Spill();
}

void SvgPainter::NewShape() {
  turn_.reset();
  sourceId_.clear();
  lonePolyline_ = false;
}

void SvgPainter::TurnedPolyline(std::span<const Pointf> points, double degrees, double dx, double dy) {
  // The source: the last Polyline, drawn alone and painted, at the same
  // offset; or the one the last turned copy used.
  const bool defined = !sourceId_.empty() && dx == sourceOx_ && dy == sourceOy_;
  const bool pending = sourceId_.empty() && lonePolyline_ && painted_ && !d_.empty() && dx == ox_ && dy == oy_;
  if (!(defined || pending) || !std::isfinite(degrees)) {
    Polyline(points, dx, dy);
    return;
  }
  defineSource_ = pending;
  FlushPaints();
  turn_ = degrees;
  d_.clear();
  hasPiece_ = false;
  pieceClosed_ = false;
  painted_ = false;
  lonePolyline_ = false;
  // Paints placed in the path's units (a gradient's centre) use the source's.
  ox_ = sourceOx_;
  oy_ = sourceOy_;
}

bool SvgPainter::PieceEndsOnStart() const {
  return hasPiece_ && !pieceClosed_ && piecePoints_ > 2 && lastX_ == startX_ && lastY_ == startY_;
}

void SvgPainter::StartPath(double ox, double oy) {
  if (painted_) {
    d_.clear();
    hasPiece_ = false;
    painted_ = false;
  }
  if (d_.empty()) {
    ox_ = ox;
    oy_ = oy;
  }
}

void SvgPainter::AppendPoint(double x, double y) {
  AppendDouble(d_, x);
  d_ += ',';
  AppendDouble(d_, y);
}

void SvgPainter::MoveRel(double x, double y) {
  // The piece that ends here is joined on its start, as the raster does.
  if (PieceEndsOnStart()) d_ += 'Z';
  if (!d_.empty()) d_ += ' ';
  d_ += 'M';
  AppendPoint(x, y);
  needL_ = true;
  hasPiece_ = true;
  pieceClosed_ = false;
  piecePoints_ = 1;
  startX_ = lastX_ = x;
  startY_ = lastY_ = y;
}

void SvgPainter::LineRel(double x, double y) {
  if (!hasPiece_) {
    MoveRel(x, y);
    return;
  }
  if (pieceClosed_) {
    // After a Z the line starts a new piece at the closed one's start.
    pieceClosed_ = false;
    piecePoints_ = 1;
    lastX_ = startX_;
    lastY_ = startY_;
  }
  // One "L", then bare pairs: they repeat the command.
  d_ += needL_ ? " L" : " ";
  needL_ = false;
  AppendPoint(x, y);
  ++piecePoints_;
  lastX_ = x;
  lastY_ = y;
}

void SvgPainter::Move(double x, double y) {
  if (!Finite(x, y)) return;
  FlushPaints();
  NewShape();
  StartPath(0, 0);
  MoveRel(x - ox_, y - oy_);
}

void SvgPainter::Line(double x, double y) {
  if (!Finite(x, y)) return;
  FlushPaints();
  NewShape();
  if (d_.empty()) StartPath(0, 0);
  LineRel(x - ox_, y - oy_);
}

bool SvgPainter::CompactPolyline(std::span<const Pointf> points, double ex, double ey) {
  std::size_t first = 0;
  while (first < points.size() && !Finite(points[first].x + ex, points[first].y + ey)) ++first;
  if (first == points.size()) return true;
  std::string text;
  for (int decimals = 3; decimals >= -3; --decimals) {
    const double perUnit = std::pow(10.0, decimals);
    text.clear();
    if (PieceEndsOnStart()) text += 'Z';
    if (!d_.empty()) text += ' ';
    NumberRun run(text);
    // Each move goes between points rounded to the grid, so the rounding
    // never adds up along the curve.
    int64_t x = ToUnits(points[first].x + ex, perUnit), y = ToUnits(points[first].y + ey, perUnit);
    run.Command('M');
    run.Number(x, decimals);
    run.Number(y, decimals);
    bool moved = false;
    for (std::size_t i = first + 1; i < points.size(); ++i) {
      const Pointf& p = points[i];
      if (!Finite(p.x + ex, p.y + ey)) continue;
      const int64_t nx = ToUnits(p.x + ex, perUnit), ny = ToUnits(p.y + ey, perUnit);
      if (!moved) run.Command('l');
      moved = true;
      run.Number(nx - x, decimals);
      run.Number(ny - y, decimals);
      x = nx;
      y = ny;
      if (d_.size() + text.size() > kMaxAttributeBytes) break;
    }
    if (d_.size() + text.size() + 1 > kMaxAttributeBytes) continue;  // room for the closing Z
    d_ += text;
    needL_ = true;
    hasPiece_ = true;
    pieceClosed_ = false;
    piecePoints_ = 0;
    for (std::size_t i = first; i < points.size(); ++i) {
      const Pointf& p = points[i];
      if (!Finite(p.x + ex, p.y + ey)) continue;
      if (piecePoints_++ == 0) {
        startX_ = p.x + ex;
        startY_ = p.y + ey;
      }
      lastX_ = p.x + ex;
      lastY_ = p.y + ey;
    }
    return true;
  }
  return false;
}

void SvgPainter::Polyline(std::span<const Pointf> points, double dx, double dy) {
  if (points.empty()) return;
  // A probe needs only whether the path has a point: the first one does
  // when it is finite.
  if (mode_ == Mode::kProbe && Finite(points[0].x + dx, points[0].y + dy)) points = points.first(1);
  FlushPaints();
  const bool fresh = painted_ || d_.empty();
  NewShape();
  lonePolyline_ = fresh;
  // A new path keeps the points as given and is translated by (dx, dy).
  if (Finite(points[0].x + dx, points[0].y + dy)) StartPath(dx, dy);
  // The exact text first; a long one is taken back and written compactly.
  const std::size_t before = d_.size();
  const bool hadPiece = hasPiece_, wasClosed = pieceClosed_, neededL = needL_, wasPainted = painted_;
  const int hadPoints = piecePoints_;
  const double sx = startX_, sy = startY_, lx = lastX_, ly = lastY_, ox = ox_, oy = oy_;
  ExactPolyline(points, dx, dy);
  if (d_.size() <= kExactPathBytes) return;
  d_.resize(before);
  hasPiece_ = hadPiece;
  pieceClosed_ = wasClosed;
  needL_ = neededL;
  piecePoints_ = hadPoints;
  startX_ = sx;
  startY_ = sy;
  lastX_ = lx;
  lastY_ = ly;
  ox_ = ox;
  oy_ = oy;
  painted_ = wasPainted;
  if (!CompactPolyline(points, dx - ox_, dy - oy_)) tooLarge_ = true;
}

void SvgPainter::ExactPolyline(std::span<const Pointf> points, double dx, double dy) {
  // Polyline has started the path.
  if (Finite(points[0].x + dx, points[0].y + dy)) {
    if (d_.empty()) {
      MoveRel(points[0].x, points[0].y);
    } else {
      MoveRel(points[0].x + (dx - ox_), points[0].y + (dy - oy_));
    }
  }
  const bool exact = dx == ox_ && dy == oy_;
  const double ex = dx - ox_, ey = dy - oy_;
  for (size_t i = 1; i < points.size(); ++i) {
    const Pointf& p = points[i];
    if (!Finite(p.x + dx, p.y + dy)) continue;
    if (exact)
      LineRel(p.x, p.y);
    else
      LineRel(p.x + ex, p.y + ey);
  }
}

void SvgPainter::Arc(double cx, double cy, double rx, double ry, double start, double sweep) {
  for (const double v : {cx, cy, rx, ry, start, sweep}) {
    if (!std::isfinite(v)) return;
  }
  FlushPaints();
  NewShape();
  rx = std::abs(rx);
  ry = std::abs(ry);
  auto at = [&](double a, double& x, double& y) {
    x = cx + std::cos(a) * rx - ox_;
    y = cy + std::sin(a) * ry - oy_;
  };
  double x, y;
  if (!hasPiece_ || painted_) {
    StartPath(0, 0);
    at(start, x, y);
    MoveRel(x, y);
  } else {
    at(start, x, y);
    if (x != lastX_ || y != lastY_) LineRel(x, y);
  }
  const double quarter = std::numbers::pi / 2;
  const int pieces =
      int(std::clamp(std::ceil(std::abs(sweep) / quarter), 0.0, double(kMaxArcPieces)));
  for (int i = 1; i <= pieces; ++i) {
    at(start + sweep * double(i) / double(pieces), x, y);
    d_ += " A";
    needL_ = true;
    AppendDouble(d_, rx);
    d_ += ',';
    AppendDouble(d_, ry);
    // No rotation, the small arc, the sweep's direction (y grows downwards,
    // so a positive angle turns the way SVG's sweep flag 1 does).
    d_ += sweep > 0 ? " 0 0 1 " : " 0 0 0 ";
    AppendPoint(x, y);
    ++piecePoints_;
    lastX_ = x;
    lastY_ = y;
  }
}

void SvgPainter::Close() {
  if (!hasPiece_ || pieceClosed_) return;
  FlushPaints();
  lonePolyline_ = false;
  d_ += 'Z';
  needL_ = true;
  pieceClosed_ = true;
}

void SvgPainter::EvenOdd(bool on) { evenOdd_ = on; }

void SvgPainter::Fill(Color c) {
  if (fill_.set) FlushPaints();
  fill_.set = true;
  fill_.visible = !c.IsNull();
  if (fill_.visible) {
    fill_.attrs = " fill=\"" + ColorHex(c) + "\" fill-rule=\"" + (evenOdd_ ? "evenodd" : "nonzero") + "\"";
  }
  if (!stroke_.set) strokeFirst_ = false;
  Painted();
}

void SvgPainter::FillRadial(double cx, double cy, double radius, Color center, Color edge,
                            GradientStyle style) {
  if (center.IsNull() && edge.IsNull()) {
    Fill(Color::Null());
    return;
  }
  if (!(radius > kMinGradientRadius) || !std::isfinite(radius) || !Finite(cx, cy)) {
    Fill(edge);
    return;
  }
  if (fill_.set) FlushPaints();
  std::string id(1, 'g');
  id += std::to_string(nextId_++);
  std::string& g = fill_.defs;
  g = "<radialGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" cx=\"";
  AppendDouble(g, cx - ox_);
  g += "\" cy=\"";
  AppendDouble(g, cy - oy_);
  g += "\" fx=\"";
  AppendDouble(g, cx - ox_);
  g += "\" fy=\"";
  AppendDouble(g, cy - oy_);
  g += "\" r=\"";
  AppendDouble(g, radius);
  g += style == GradientStyle::Reflect ? "\" spreadMethod=\"reflect\">" : "\" spreadMethod=\"pad\">";
  // A Null stop is transparent; it takes the other stop's colour so that
  // viewers mixing unpremultiplied colours fade it out like the raster does.
  auto stop = [&](const char* offset, Color c, Color other) {
    g += "<stop offset=\"";
    g += offset;
    g += "\" stop-color=\"";
    AppendColorHex(g, c.IsNull() ? other : c);
    g += c.IsNull() ? "\" stop-opacity=\"0\"/>" : "\"/>";
  };
  stop("0", center, edge);
  stop("1", edge, center);
  g += "</radialGradient>";
  fill_.set = true;
  fill_.visible = true;
  fill_.attrs = " fill=\"url(#" + id + ")\" fill-rule=\"" + (evenOdd_ ? "evenodd" : "nonzero") + "\"";
  if (!stroke_.set) strokeFirst_ = false;
  Painted();
}

void SvgPainter::Stroke(double width, Color c) {
  if (stroke_.set) FlushPaints();
  stroke_.set = true;
  stroke_.visible = !c.IsNull() && width > 0 && std::isfinite(width);
  if (stroke_.visible) {
    std::string& s = stroke_.attrs;
    s = " stroke=\"" + ColorHex(c) + "\" stroke-width=\"";
    AppendDouble(s, width);
    s += "\" stroke-linejoin=\"miter\" stroke-miterlimit=\"4\" stroke-linecap=\"butt\"";
  }
  if (!fill_.set) strokeFirst_ = true;
  Painted();
}

void SvgPainter::Painted() { painted_ = true; }

void SvgPainter::BeginLayer(const std::string& name) {
  FlushPaints();
  NewShape();
  painted_ = true;  // the layer starts a path of its own
  const std::string base = IdOf(name);
  std::string id = base;
  for (int n = 2; IsReservedId(id) || std::find(layerIds_.begin(), layerIds_.end(), id) != layerIds_.end(); ++n)
    id = base + '-' + std::to_string(n);
  layerIds_.push_back(id);
  body_ += "<g id=\"" + id + "\" inkscape:groupmode=\"layer\" inkscape:label=\"";
  AppendXmlAttribute(body_, name);
  body_ += "\">\n";
  Spill();
}

void SvgPainter::EndLayer() {
  FlushPaints();
  NewShape();
  painted_ = true;
  body_ += "</g>\n";
  Spill();
}

std::string SvgPainter::Head(Declarations declared) const {
  std::string w = std::to_string(width_), h = std::to_string(height_);
  std::string unit;
  const bool physical = widthMm_ > 0 && std::isfinite(widthMm_) && width_ > 0;
  const double scale = physical ? widthMm_ / double(width_) : 1.0;
  if (physical) {
    w.clear();
    h.clear();
    AppendDouble(w, widthMm_);
    AppendDouble(h, double(height_) * scale);
    unit = "mm";
  }
  std::string doc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\"" +
      std::string(declared.links ? " xmlns:xlink=\"http://www.w3.org/1999/xlink\"" : "") +
      " version=\"1.1\" width=\"" + w + unit +
      "\" height=\"" + h + unit + "\" viewBox=\"0 0 " + w + " " + h + "\"";
  // Declared only where layers use it, so a picture without layers stays plain SVG.
  if (declared.layers) doc += " xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\"";
  doc += ">\n";
  doc += prologue_;
  if (physical) {
    doc += "<g transform=\"scale(";
    AppendDouble(doc, scale);
    doc += ")\">\n";
  }
  return doc;
}

std::string SvgPainter::Tail() const {
  const bool physical = widthMm_ > 0 && std::isfinite(widthMm_) && width_ > 0;
  return physical ? "</g>\n</svg>\n" : "</svg>\n";
}

SvgPainter::Declarations SvgPainter::Declared() {
  FlushPaints();
  return {usesLinks_, !layerIds_.empty()};
}

std::string SvgPainter::Document() {
  FlushPaints();
  return Head(Declared()) + body_ + Tail();
}

void SvgPainter::StreamTo(TextSink& sink, Declarations declared) {
  sink_ = &sink;
  declared_ = declared;
}

void SvgPainter::Spill() {
  if (mode_ == Mode::kProbe) {
    body_.clear();
    return;
  }
  if (sink_ && body_.size() >= TextSink::kChunkBytes) SpillAll();
}

void SvgPainter::SpillAll() {
  std::string& out = sink_->Text();
  if (!headWritten_) out += Head(declared_);
  headWritten_ = true;
  out += body_;
  body_.clear();
  sink_->Pass();
}

bool SvgPainter::Finish() {
  FlushPaints();
  if (!sink_) return false;
  SpillAll();
  sink_->Text() += Tail();
  const Declarations used{usesLinks_, !layerIds_.empty()};
  const bool declaredAll = (!used.links || declared_.links) && (!used.layers || declared_.layers);
  return sink_->Finish() && declaredAll;
}
