#include "export/plotter_text.h"

#include <cmath>

#include "base/color.h"
#include "base/number_format.h"
#include "base/xml_text.h"
#include "export/plotter_drawing.h"

namespace {

// Micrometres: finer than any pen or beam, and a file that stays short.
constexpr int kDecimals = kPlotterDecimals;

// A layer's name inside a one-line comment: control characters become blanks.
std::string OneLine(const std::string& text) {
  std::string s = text;
  // The cast matters where char is signed: a UTF-8 byte of 0x80 or more would be negative, count
  // as below 0x20 and be blanked.
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return s;
}

// The text also serves BuildGcode as a comparison key: two points are the same place when they
// print alike, as 10.0001 and 10.0002 do at micrometre precision.
std::string Xy(double x, double y) {
  std::string s = "X";
  AppendFixed(s, x, kDecimals);
  s += " Y";
  AppendFixed(s, y, kDecimals);
  return s;
}

void AppendTolerance(std::string& out, const char* prefix, const LineDocument& d, const char* suffix) {
  if (d.tolerance <= 0) return;
  out += prefix;
  out += "Simplified: no point moved more than ";
  out += FormatDouble(d.tolerance);
  out += " mm";
  out += suffix;
}

}  // namespace

bool WriteGcode(const LineDocument& lines, const PlotterOptions& options, TextSink& sink) {
  if (!PlotterOptionsValid(options)) return false;
  const double shift = options.origin == PlotOrigin::Centre ? lines.WidthMm() / 2 : 0.0;
  std::string& out = sink.Text();
  out += "; Orbiloq plot, ";
  AppendFixed(out, lines.WidthMm(), kDecimals);
  out += " x ";
  AppendFixed(out, lines.WidthMm(), kDecimals);
  out += options.origin == PlotOrigin::Centre ? " mm, origin at the centre, Y up\n"
                                               : " mm, origin at the lower-left corner, Y up\n";
  AppendTolerance(out, "; ", lines, "\n");
  out += "G21\nG90\n";
  out += options.penUp;
  out += '\n';
  std::string feed = " F";
  AppendFixed(feed, options.feed, kDecimals);
  const std::vector<const LinePen*> pens = lines.Pens();
  for (size_t i = 0; i < pens.size(); ++i) {
    const LinePen& pen = *pens[i];
    if (!pen.name.empty()) out += "; Layer: " + OneLine(pen.name) + '\n';
    if (options.pauseForPens && i > 0) out += "M0 ; change the pen\n";
    for (const Polyline& line : pen.lines) {
      const std::vector<Pointf>& path = line.points;
      if (path.empty()) continue;
      std::string last = Xy(path[0].x - shift, path[0].y - shift);
      out += "G0 " + last + '\n';
      out += options.penDown;
      out += '\n';
      bool first = true;
      for (size_t k = 1; k < path.size(); ++k) {
        std::string xy = Xy(path[k].x - shift, path[k].y - shift);
        if (xy == last) continue;  // no move at this precision
        out += "G1 ";
        out += xy;
        if (first) out += feed;
        first = false;
        out += '\n';
        last = std::move(xy);
        if (k % 4096 == 0 && !sink.Pass()) return true;
      }
      out += options.penUp;
      out += '\n';
      if (!sink.Pass()) return true;
    }
  }
  out += "G0 X0 Y0\nM2\n";
  return true;
}

std::optional<std::string> BuildGcode(const LineDocument& lines, const PlotterOptions& options) {
  TextSink text;
  if (!WriteGcode(lines, options, text)) return std::nullopt;
  return text.Take();
}

void WriteHpgl(const LineDocument& lines, TextSink& sink) {
  // Some plotters take only so many numbers in one instruction.
  constexpr int kPairsPerInstruction = 64;
  std::string& out = sink.Text();
  out += "IN;";
  auto unit = [](double mm) { return std::llround(mm * kHpglUnitsPerMm); };
  const std::vector<const LinePen*> pens = lines.Pens();
  for (size_t i = 0; i < pens.size(); ++i) {
    out += "SP" + std::to_string(i + 1) + ";\n";
    const LinePen& pen = *pens[i];
    for (const Polyline& line : pen.lines) {
      const std::vector<Pointf>& path = line.points;
      if (path.empty()) continue;
      long long lx = unit(path[0].x), ly = unit(path[0].y);
      out += "PU" + std::to_string(lx) + ',' + std::to_string(ly) + ";\n";
      int pairs = 0;
      bool moved = false;
      for (size_t k = 1; k < path.size(); ++k) {
        const long long x = unit(path[k].x), y = unit(path[k].y);
        if (x == lx && y == ly) continue;
        moved = true;
        out += pairs == 0 ? "PD" : ",";
        out += std::to_string(x) + ',' + std::to_string(y);
        if (++pairs == kPairsPerInstruction) {
          out += ";\n";
          pairs = 0;
        }
        lx = x;
        ly = y;
        if (k % 4096 == 0 && !sink.Pass()) return;
      }
      if (pairs > 0) out += ";\n";
      if (!moved) out += "PD;\n";  // a path that never leaves its point is a dot
      out += "PU;\n";
      if (!sink.Pass()) return;
    }
  }
  out += "SP0;\n";
}

std::string BuildHpgl(const LineDocument& lines) {
  TextSink text;
  WriteHpgl(lines, text);
  return text.Take();
}

void WriteLinesSvg(const LineDocument& lines, double penMm, TextSink& sink, const std::string& prologue) {
  std::string w;
  AppendFixed(w, lines.WidthMm(), kDecimals);
  std::string& out = sink.Text();
  out +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\""
      " xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\""
      " xmlns:vpype=\"https://github.com/abey79/vpype\" width=\"" + w + "mm\" height=\"" +
      w + "mm\" viewBox=\"0 0 " + w + " " + w + "\">\n";
  out += prologue;
  AppendTolerance(out, "<!-- ", lines, " -->\n");
  // vpype counts pen widths in CSS pixels, 96 to the inch.
  std::string penPx;
  AppendFixed(penPx, penMm * 96.0 / 25.4, 6);
  const std::vector<const LinePen*> pens = lines.Pens();
  for (size_t i = 0; i < pens.size(); ++i) {
    const LinePen& pen = *pens[i];
    // A layer per pen, numbered as plotter tools (AxiDraw's layer control,
    // vpype) read them, its pen's colour and width in vpype's properties.
    const std::string number = std::to_string(i + 1);
    out += "<g id=\"layer" + number + "\" inkscape:groupmode=\"layer\" inkscape:label=\"" + number;
    if (!pen.name.empty()) {
      out += ' ';
      AppendXmlAttribute(out, pen.name);
    }
    // A line of no colour is drawn in black.
    const Color ink = pen.color.IsNull() ? Color(0, 0, 0) : pen.color;
    out += "\" vpype:vp_color=\"";
    AppendColorHex(out, ink);
    out += "\" vpype:vp_pen_width=\"" + penPx + "\">\n";
    for (const Polyline& line : pen.lines) {
      const std::vector<Pointf>& path = line.points;
      if (path.empty()) continue;
      out += "<path fill=\"none\" stroke=\"";
      AppendColorHex(out, ink);
      out += "\" stroke-width=\"";
      AppendFixed(out, penMm, kDecimals);
      out += "\" stroke-linejoin=\"round\" stroke-linecap=\"round\" d=\"M";
      for (size_t k = 0; k < path.size(); ++k) {
        if (k == 1) out += " L";
        if (k > 0) out += ' ';
        AppendFixed(out, path[k].x, kDecimals);
        out += ',';
        AppendFixed(out, path[k].y, kDecimals);
      }
      if (line.Closed()) out += 'Z';
      out += "\"/>\n";
      if (!sink.Pass()) return;
    }
    out += "</g>\n";
  }
  out += "</svg>\n";
}

std::string BuildLinesSvg(const LineDocument& lines, double penMm) {
  TextSink text;
  WriteLinesSvg(lines, penMm, text, {});
  return text.Take();
}
