#include "export/vector_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/number_format.h"
#include "paint/svg_painter.h"
#include "plot/render_plot.h"

std::optional<std::string> BuildSvg(const PlotModel& model) {
  if (!model.IsFinite()) return std::nullopt;
  const int side = ExportImageSide(model);
  // ExportImageSide saturates at the int range; such a side is no size.
  if (side < 1 || side == std::numeric_limits<int>::max()) return std::nullopt;
  SvgPainter painter(side, side);
  RenderPlot(painter, model, side, side);
  return painter.Document();
}

namespace {

// One group: the code right-aligned in three columns, as AutoCAD writes it.
void Code(std::string& out, int code) {
  out += code < 10 ? "  " : code < 100 ? " " : "";
  out += std::to_string(code);
  out += '\n';
}

void Group(std::string& out, int code, const char* value) {
  Code(out, code);
  out += value;
  out += '\n';
}

void Group(std::string& out, int code, double value) {
  Code(out, code);
  AppendDouble(out, value);
  out += '\n';
}

void Point(std::string& out, int code, double x, double y) {
  Group(out, code, x);
  Group(out, code + 10, y);
  Group(out, code + 20, 0.0);
}

}  // namespace

std::optional<std::string> BuildDxf(const PlotModel& model) {
  if (!model.IsFinite()) return std::nullopt;
  size_t points = 0;
  // AutoCAD's extents of an empty drawing.
  double minX = 1e20, minY = 1e20, maxX = -1e20, maxY = -1e20;
  for (const PlotCurve& curve : model.curves) {
    points += curve.points.size();
    for (const Pointf& p : curve.points) {
      minX = std::min(minX, p.x);
      minY = std::min(minY, p.y);
      maxX = std::max(maxX, p.x);
      maxY = std::max(maxY, p.y);
    }
  }
  std::string out;
  out.reserve(points * 90 + 1024);
  Group(out, 0, "SECTION");
  Group(out, 2, "HEADER");
  Group(out, 9, "$ACADVER");
  Group(out, 1, "AC1009");
  Group(out, 9, "$EXTMIN");
  Point(out, 10, minX, minY);
  Group(out, 9, "$EXTMAX");
  Point(out, 10, maxX, maxY);
  Group(out, 0, "ENDSEC");

  // The tables readers expect even of a drawing that uses only layer 0.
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
  Group(out, 70, "1");
  Group(out, 0, "LAYER");
  Group(out, 2, "0");
  Group(out, 70, "0");
  Group(out, 62, "7");
  Group(out, 6, "CONTINUOUS");
  Group(out, 0, "ENDTAB");
  Group(out, 0, "ENDSEC");

  Group(out, 0, "SECTION");
  Group(out, 2, "ENTITIES");
  for (const PlotCurve& curve : model.curves) {
    if (curve.points.empty()) continue;
    size_t count = curve.points.size();
    const bool closed = count > 2 && curve.points.front() == curve.points.back();
    if (closed) --count;  // the closed flag draws the last side
    Group(out, 0, "POLYLINE");
    Group(out, 8, "0");
    Group(out, 66, "1");
    Point(out, 10, 0.0, 0.0);
    Group(out, 70, closed ? "1" : "0");
    for (size_t i = 0; i < count; ++i) {
      Group(out, 0, "VERTEX");
      Group(out, 8, "0");
      Point(out, 10, curve.points[i].x, curve.points[i].y);
    }
    Group(out, 0, "SEQEND");
    Group(out, 8, "0");
  }
  Group(out, 0, "ENDSEC");
  Group(out, 0, "EOF");
  return out;
}
