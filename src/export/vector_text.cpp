#include "export/vector_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/number_format.h"
#include "export/dxf_layers.h"
#include "export/plotter_drawing.h"
#include "export/plotter_text.h"
#include "lines/line_pens.h"
#include "lines/simplify.h"
#include "paint/svg_painter.h"
#include "plot/render_plot.h"

namespace {

// The tolerance in plot units: millimetres over the width the file has, or
// would have printed.
double ToleranceInPlotUnits(const PlotterOptions& options, double side) {
  // With 0.1 mm allowed on a picture 200 mm wide and 1000 plot units across, the result is 0.1 *
  // 1000 / 200 = 0.5 plot units.
  return options.ToleranceMm(false) * side / options.WidthMm();
}

std::string ToleranceNote(double toleranceMm) {
  return "Simplified: no point moved more than " + FormatDouble(toleranceMm) + " mm";
}

// Makes one model per layer in the same order; the source stays as it was.
DesignPlot Simplified(PlotLayers layers, double tolerance) {
  DesignPlot out;
  out.reserve(layers.size());
  for (const PlotModel& layer : layers) out.push_back(SimplifiedModel(layer, tolerance));
  return out;
}

}  // namespace

Error WriteSvg(PlotLayers layers, const PlotterOptions& options, TextSink& out, const std::string& prologue) {
  if (!layers.IsFinite()) return Error(ErrorCode::kNotFinite);
  if (options.linesOnly) {
    std::optional<LineDocument> lines = MachineLines(layers, options.WidthMm(), options.ToleranceMm(false), false);
    if (!lines) return Error(ErrorCode::kSvgTooLarge);
    const Result<PlotMotion> arranged = ArrangeWithinBounds(*lines, options, MachineHome(*lines, false),
                                                            {"SVG", std::pow(10.0, -kPlotterDecimals), 0, true});
    if (!arranged) return arranged.GetError();
    WriteLinesSvg(*lines, options.penMm, out, prologue);
    return {};
  }
  const int side = ExportImageSide(layers);
  // ExportImageSide saturates at the int range; such a side is no size.
  if (side < 1 || side == std::numeric_limits<int>::max()) return Error(ErrorCode::kSvgTooLarge);
  const double tolerance = ToleranceInPlotUnits(options, side);
  const DesignPlot simplified = tolerance > 0 ? Simplified(layers, tolerance) : DesignPlot();
  const PlotLayers drawn = tolerance > 0 ? PlotLayers(simplified) : layers;
  // The root element is written first, so what it declares is learnt
  // beforehand from the same painting without its text.
  SvgPainter probe(side, side, SvgPainter::Mode::kProbe);
  RenderPlot(probe, drawn, side, side);
  SvgPainter painter(side, side);
  if (options.InMillimetres()) painter.SetPhysicalWidth(options.WidthMm());
  std::string head = prologue;
  if (tolerance > 0) head += "<!-- " + ToleranceNote(options.ToleranceMm(false)) + " -->\n";
  painter.SetPrologue(std::move(head));
  painter.StreamTo(out, probe.Declared());
  RenderPlot(painter, drawn, side, side);
  if (painter.TooLarge()) return Error(ErrorCode::kSvgTooLarge);
  if (!painter.Finish() && !out.Failed()) return Error(ErrorCode::kSvgTooLarge);
  return {};
}

Result<std::string> BuildSvg(PlotLayers layers, const PlotterOptions& options) {
  TextSink text;
  const Error error = WriteSvg(layers, options, text);
  if (error.IsError()) return error;
  return text.Take();
}

namespace {

// One group: the code right-aligned in three columns, as AutoCAD writes it.
void Code(std::string& out, int code) {
  // Code 0 becomes two blanks and 0, code 70 one blank and 70, and 999 fills the columns.
  out += code < 10 ? "  " : code < 100 ? " " : "";
  out += std::to_string(code);
  out += '\n';
}

void Group(std::string& out, int code, const char* value) {
  Code(out, code);
  out += value;
  out += '\n';
}

void Group(std::string& out, int code, const std::string& value) { Group(out, code, value.c_str()); }

// For real numbers. Whole-number values, such as flags and colours, are passed as text and so take
// the other overloads.
void Group(std::string& out, int code, double value) {
  Code(out, code);
  AppendDouble(out, value);
  out += '\n';
}

// The codes of Y and Z follow from that of X: 10 gives 10, 20 and 30. Z is 0, as the drawing is
// flat.
void Point(std::string& out, int code, double x, double y) {
  Group(out, code, x);
  Group(out, code + 10, y);
  Group(out, code + 20, 0.0);
}

}  // namespace

namespace {

// The DXF's lines: each layer's curves in CAD's view, from the whole
// document when it was simplified, else made a curve at a time as they are
// read (twice: the header's extents, then the entities).
// A layer whose line runs through a palette is split into pens
// (SplitIntoPens), each pen then a DXF layer of its own.
class DxfLines {
 public:
  DxfLines(PlotLayers layers, double tolerance, int32_t pens) : layers_(layers) {
    build_.mirrorCopies = true;
    build_.tolerance = tolerance;
    bool split = false;
    for (const PlotModel& layer : layers)
      split = split || !layer.palette.IsOne() || (pens > 0 && layer.curves.size() > 1);
    if (tolerance > 0 || split) whole_ = BuildLines(layers, build_);
    if (split) {
      SplitIntoPens(*whole_, pens);
      for (const LineLayer& layer : whole_->layers)
        byPen_ = byPen_ || layer.pens.size() != 1 || layer.pens.front().name != layer.name;
    }
    if (byPen_) {
      whole_->ForEachPen([this](const LinePen& pen) { names_.push_back(pen.name); });
    } else {
      for (const PlotModel& layer : layers) names_.push_back(layer.name);
    }
  }
  // What the drawing's DXF layers are made from, in order: the picture's
  // layers, or every layer's pens; "" for one that keeps no name.
  const std::vector<std::string>& Names() const { return names_; }
  // visit(index into Names(), const LineView&) until it returns false.
  template <typename Visit>
  void ForEach(Visit visit) const {
    if (!whole_) return ForEachLine(layers_, build_, visit);
    size_t unit = 0;
    for (size_t l = 0; l < whole_->layers.size(); ++l) {
      const std::vector<LinePen>& pens = whole_->layers[l].pens;
      for (size_t k = 0; k < (byPen_ ? pens.size() : std::min<size_t>(1, pens.size())); ++k) {
        const LinePen& pen = pens[k];
        for (size_t i = 0; i < pen.lines.size(); ++i)
          if (!visit(byPen_ ? unit : l, LineView(pen, i))) return;
        ++unit;
      }
    }
  }

 private:
  PlotLayers layers_;
  LineBuild build_;
  std::optional<LineDocument> whole_;
  bool byPen_ = false;
  std::vector<std::string> names_;
};

// AutoCAD's extents of the points, how many there are, and each layer's
// first line's colour.
struct DxfExtents {
  size_t points = 0;
  // Those of an empty drawing.
  double minX = 1e20, minY = 1e20, maxX = -1e20, maxY = -1e20;
  std::vector<Color> firstColor;
};

DxfExtents ExtentsOf(const DxfLines& lines, size_t layerCount) {
  DxfExtents e;
  e.firstColor.assign(layerCount, Color::Null());
  std::vector<char> seen(layerCount, 0);
  lines.ForEach([&](size_t l, const LineView& line) {
    if (!seen[l]) e.firstColor[l] = line.color, seen[l] = 1;
    e.points += line.points.size();
    for (const Pointf& p : line.points) {
      e.minX = std::min(e.minX, p.x);
      e.minY = std::min(e.minY, p.y);
      e.maxX = std::max(e.maxX, p.x);
      e.maxY = std::max(e.maxY, p.y);
    }
    return true;
  });
  return e;
}
void DxfHeader(std::string& out, const DxfExtents& e, double scale, bool mm) {
  Group(out, 0, "SECTION");
  Group(out, 2, "HEADER");
  Group(out, 9, "$ACADVER");
  Group(out, 1, "AC1009");
  Group(out, 9, "$EXTMIN");
  // An empty drawing's extents are AutoCAD's own, never scaled.
  const double s = e.points == 0 ? 1.0 : scale;
  Point(out, 10, e.minX * s, e.minY * s);
  Group(out, 9, "$EXTMAX");
  Point(out, 10, e.maxX * s, e.maxY * s);
  if (mm) {
    Group(out, 9, "$INSUNITS");
    Group(out, 70, "4");  // millimetres
    Group(out, 9, "$MEASUREMENT");
    Group(out, 70, "1");  // metric
  }
  Group(out, 0, "ENDSEC");
}

// The tables readers expect even of a drawing that uses only layer 0, and
// a layer of its own for each named layer, coloured as its line.
void DxfTables(std::string& out, const std::vector<std::string>& layers, const std::vector<std::string>& dxfNames,
               const DxfExtents& e) {
  Group(out, 0, "SECTION");
  Group(out, 2, "TABLES");
  Group(out, 0, "TABLE");
  Group(out, 2, "LTYPE");
  Group(out, 70, "1");
  Group(out, 0, "LTYPE");
  Group(out, 2, "CONTINUOUS");
  Group(out, 70, "0");
  Group(out, 3, "Solid line");
  Group(out, 72, "65");
  Group(out, 73, "0");
  Group(out, 40, 0.0);
  Group(out, 0, "ENDTAB");
  Group(out, 0, "TABLE");
  Group(out, 2, "LAYER");
  Group(out, 70, std::to_string(1 + dxfNames.size()));
  const auto layerEntry = [&out](const std::string& name, int color) {
    Group(out, 0, "LAYER");
    Group(out, 2, name);
    Group(out, 70, "0");
    Group(out, 62, std::to_string(color));
    Group(out, 6, "CONTINUOUS");
  };
  layerEntry("0", 7);
  size_t named = 0;
  for (size_t l = 0; l < layers.size(); ++l)
    if (!layers[l].empty()) layerEntry(dxfNames[named++], NearestAci(e.firstColor[l]));
  Group(out, 0, "ENDTAB");
  Group(out, 0, "ENDSEC");
}

// One closed polyline a curve, on its layer's DXF layer; false once the
// sink has failed.
bool DxfEntities(TextSink& sink, const std::vector<std::string>& layers, const DxfLines& lines,
                 const std::vector<std::string>& dxfNames, double scale) {
  std::string& out = sink.Text();
  Group(out, 0, "SECTION");
  Group(out, 2, "ENTITIES");
  std::vector<std::string> on;
  size_t named = 0;
  for (const std::string& layer : layers) on.push_back(layer.empty() ? std::string("0") : dxfNames[named++]);
  bool written = true;
  lines.ForEach([&](size_t l, const LineView& line) {
    const std::span<const Pointf> points = line.points;
    if (points.empty()) return true;
    size_t count = points.size();
    const bool closed = line.Closed();
    if (closed) --count;  // the closed flag draws the last side
    Group(out, 0, "POLYLINE");
    Group(out, 8, on[l]);
    Group(out, 66, "1");
    Point(out, 10, 0.0, 0.0);
    Group(out, 70, closed ? "1" : "0");
    for (size_t i = 0; i < count; ++i) {
      Group(out, 0, "VERTEX");
      Group(out, 8, on[l]);
      const Pointf p = points[i];
      Point(out, 10, p.x * scale, p.y * scale);
      if (i % 4096 == 4095 && !sink.Pass()) return written = false;
    }
    Group(out, 0, "SEQEND");
    Group(out, 8, on[l]);
    return written = sink.Pass();
  });
  if (!written) return false;
  Group(out, 0, "ENDSEC");
  return true;
}

}  // namespace

Error WriteDxf(PlotLayers source, const PlotterOptions& options, TextSink& sink) {
  if (!source.IsFinite()) return Error(ErrorCode::kNotFinite);
  // Millimetres: the picture's square scaled to the width asked for.
  const std::optional<double> side = PlotBoxSide(source);
  const bool mm = options.InMillimetres();
  if ((mm || options.ToleranceMm(false) > 0) && !side) return Error(ErrorCode::kNotFinite);
  const double tolerance = side ? ToleranceInPlotUnits(options, *side) : 0;
  const PlotLayers layers = source;
  const DxfLines lines(layers, tolerance, options.pens);
  const double scale = mm ? options.WidthMm() / *side : 1.0;
  // Each named layer (or pen) on a DXF layer of its own.
  std::vector<std::string> names;
  for (const std::string& name : lines.Names())
    if (!name.empty()) names.push_back(name);
  const std::vector<std::string> dxfNames = DxfLayerNames(names);

  const DxfExtents extents = ExtentsOf(lines, lines.Names().size());
  std::string& out = sink.Text();
  if (tolerance > 0) Group(out, 999, ToleranceNote(options.ToleranceMm(false)));
  DxfHeader(out, extents, scale, mm);
  DxfTables(out, lines.Names(), dxfNames, extents);
  if (!DxfEntities(sink, lines.Names(), lines, dxfNames, scale)) return {};
  Group(out, 0, "EOF");
  return {};
}

Result<std::string> BuildDxf(PlotLayers layers, const PlotterOptions& options) {
  TextSink text;
  const Error error = WriteDxf(layers, options, text);
  if (error.IsError()) return error;
  return text.Take();
}
