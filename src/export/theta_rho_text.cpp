#include "export/theta_rho_text.h"

#include <cmath>
#include <new>

#include "export/plotter_drawing.h"

namespace {

// Theta and rho to 1e-5: a hundredth of the finest tolerance taken.
constexpr int kThetaRhoDecimals = 5;

std::string OneLine(const std::string& text) {
  std::string s = text;
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return s;
}

}  // namespace

Result<SandPath> SandPathOf(PlotLayers layers, const PlotterOptions& options) {
  if (!layers.IsFinite()) return Error(ErrorCode::kNotFinite);
  const double tolerance = options.sandTolerancePercent / 100;
  // The farthest point lies at least half the box's width from the
  // centre: simplified to half the tolerance there, the polar moves may
  // take the other half.
  const double widthMm = options.WidthMm();
  std::optional<LineDocument> drawing = MachineLines(layers, widthMm, tolerance * widthMm / 4, true, true);
  if (!drawing) return Error(ErrorCode::kNoPlotSize);
  PlotterOptions arranged = options;
  arranged.passes = 1;  // the ball goes over its own path anyway
  const Pointf centre = MachineHome(*drawing, true);
  const Result<PlotMotion> m =
      ArrangeWithinBounds(*drawing, arranged, centre, FileUnit{"theta-rho", widthMm * 1e-9});
  if (!m) return m.GetError();
  SandPath path = JoinForSand(*drawing, {centre, options.sandMarginPercent / 100, tolerance / 2,
                                         options.sandStart == SandStart::kRim});
  if (path.points.empty()) return Error(ErrorCode::kNoPlotSize);
  return path;
}

void WriteThetaRho(const SandPath& path, PlotLayers layers, TextSink& sink) {
  std::string& out = sink.Text();
  out += "# Orbiloq theta-rho path: theta in radians, rho from 0 (centre) to 1 (rim)\n";
  for (const PlotModel& layer : layers)
    if (!layer.name.empty()) out += "# Layer: " + OneLine(layer.name) + '\n';
  std::string last;
  for (size_t i = 0; i < path.points.size(); ++i) {
    std::string line;
    AppendFixed(line, path.points[i].theta, kThetaRhoDecimals);
    line += ' ';
    AppendFixed(line, path.points[i].rho, kThetaRhoDecimals);
    if (line == last) continue;  // no move at this precision
    out += line;
    out += '\n';
    last = std::move(line);
    if (i % 4096 == 0 && !sink.Pass()) return;
  }
}

void WriteSandGcode(const SandPath& path, const PlotterOptions& options, TextSink& sink) {
  const double radius = options.WidthMm() / 2;
  std::string& out = sink.Text();
  out += "; Orbiloq sand table path, table ";
  AppendFixed(out, options.WidthMm(), kPlotterDecimals);
  out += " mm across, origin at its centre, one path that never lifts\n";
  out += "G21\nG90\n";
  const std::vector<Pointf> plane = SandPathInPlane(path.points, radius, options.sandTolerancePercent / 200);
  std::string last;
  bool first = true;
  for (size_t i = 0; i < plane.size(); ++i) {
    std::string xy = "X";
    AppendFixed(xy, plane[i].x, kPlotterDecimals);
    xy += " Y";
    AppendFixed(xy, plane[i].y, kPlotterDecimals);
    if (xy == last) continue;
    out += "G1 ";
    out += xy;
    if (first) {
      out += " F";
      AppendFixed(out, options.feed, kPlotterDecimals);
      first = false;
    }
    out += '\n';
    last = std::move(xy);
    if (i % 4096 == 0 && !sink.Pass()) return;
  }
  out += "M2\n";
}

Result<SandMotion> MeasureSandTravel(PlotLayers layers, const PlotterOptions& options) {
  Result<SandPath> path = Error(ErrorCode::kNoPlotSize);
  try {
    path = SandPathOf(layers, options);
  } catch (const std::bad_alloc&) {
    return Error::OutOfMemory("ball's travel");
  }
  if (!path) return path.GetError();
  SandMotion motion;
  motion.travelRadii = SandTravel(path->points);
  motion.travelMm = motion.travelRadii * options.WidthMm() / 2;
  motion.rimHops = path->rimHops;
  motion.centreHops = path->centreHops;
  motion.points = int64_t(path->points.size());
  return motion;
}
