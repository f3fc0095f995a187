#include "export/plotter_drawing.h"

#include <charconv>
#include <cmath>

#include "base/number_format.h"
#include "export/plotter_options.h"
#include "lines/hidden_lines.h"
#include "lines/line_pens.h"
#include "lines/machine_order.h"
#include "lines/zig_zag.h"

std::optional<LineHatch> HatchOf(const PlotterOptions& options, bool pen) {
  if (!options.hatchMm) return std::nullopt;
  // A line the files would write as a dot is no line; a piece shorter than
  // the pen is only a dot that costs a lift.
  const double dot = std::pow(10.0, -kPlotterDecimals);
  return LineHatch{*options.hatchMm, options.hatchAngle, pen ? std::max(dot, options.penMm) : dot};
}

namespace {

// A positive number rounded up (or down) to two significant digits, as
// a hint gives it.
double TwoDigits(double v, bool up) {
  if (!(v > 0) || !std::isfinite(v)) return v;
  const int e = int(std::floor(std::log10(v))) - 1;
  const double step = std::pow(10.0, std::abs(e));
  const double scaled = e < 0 ? v * step : v / step;
  const double digits = up ? std::ceil(scaled * (1 - 1e-12)) : std::floor(scaled * (1 + 1e-12));
  return e < 0 ? digits / step : digits * step;
}

// A zig-zag's way along the fill's edge drawn for at most this many
// spacings: at the default feeds drawing ten spacings of a millimetre
// takes about what a lift and the hop take.
constexpr double kZigZagSpacings = 10;
// HatchLines puts a line's ends on the outline's sides, to rounding.
constexpr double kZigZagTolerance = 1e-7;

// What a pen's file does to the lines around hatching them: before, what
// each layer paints over those beneath is taken (unless the lines are
// seen through), and the pens each layer has; after, the hatch lines run
// on along their fill's edge (with joins), what the upper fills cover is
// left out, and so are the pieces shorter than the pen that leaves.
class PenSteps {
 public:
  PenSteps(const LineDocument& lines, const PlotterOptions& options) : options_(options) {
    const bool hide = !options.seeThrough && lines.layers.size() > 1;
    if (hide || (options.hatchMm && options.JoinMm() > 0))
      for (const LineLayer& layer : lines.layers) areas_.push_back(PaintedAreaOf(lines, layer));
    hide_ = hide;
    for (const LineLayer& layer : lines.layers) outlinePens_.push_back(layer.pens.size());
  }

  // After hatching: the hatch's pens are the layer's last, whatever pens
  // its line is split into next (SplitIntoPens).
  void Hatched(const LineDocument& lines) {
    hatchPens_.clear();
    for (size_t l = 0; l < lines.layers.size(); ++l)
      hatchPens_.push_back(lines.layers[l].pens.size() - std::min(lines.layers[l].pens.size(), outlinePens_[l]));
  }

  void AfterHatch(LineDocument& lines, const std::optional<LineHatch>& hatch) {
    if (hatchPens_.size() == lines.layers.size())
      for (size_t l = 0; l < lines.layers.size(); ++l)
        outlinePens_[l] = lines.layers[l].pens.size() - std::min(lines.layers[l].pens.size(), hatchPens_[l]);
    if (hatch && options_.JoinMm() > 0)
      for (size_t l = 0; l < lines.layers.size() && l < areas_.size(); ++l) {
        LineLayer& layer = lines.layers[l];
        if (layer.pens.size() <= outlinePens_[l]) continue;
        // The hatch's lines end on the outline drawn and on the back disc's rim.
        std::vector<std::span<const Pointf>> rings;
        for (size_t p = 0; p < outlinePens_[l]; ++p)
          for (const Polyline& ring : layer.pens[p].lines) rings.push_back(ring.points);
        if (!areas_[l].disc.empty()) rings.push_back(areas_[l].disc);
        for (size_t p = outlinePens_[l]; p < layer.pens.size(); ++p)
          ZigZag(layer.pens[p], rings, hatch->spacing, kZigZagSpacings * hatch->spacing, kZigZagTolerance);
      }
    if (!hide_) return;
    HideCovered(lines, areas_);
    const double dot = std::pow(10.0, -kPlotterDecimals);
    for (size_t l = 0; l < lines.layers.size(); ++l) {
      LineLayer& layer = lines.layers[l];
      for (size_t p = 0; p < layer.pens.size(); ++p) {
        // What is left of a hatch line shorter than the pen is a dot that costs a lift.
        const double least = p < outlinePens_[l] || !hatch ? dot : hatch->leastMm;
        LinePen& pen = layer.pens[p];
        const bool colored = pen.colors.size() == pen.lines.size();
        size_t kept = 0;
        for (size_t i = 0; i < pen.lines.size(); ++i) {
          if (Length(pen.lines[i]) < least) continue;
          if (i != kept) {
            pen.lines[kept] = std::move(pen.lines[i]);
            if (colored) pen.colors[kept] = std::move(pen.colors[i]);
          }
          ++kept;
        }
        pen.lines.resize(kept);
        if (colored) pen.colors.resize(kept);
      }
    }
  }

 private:
  static double Length(const Polyline& line) {
    double length = 0;
    for (size_t k = 1; k < line.points.size(); ++k)
      length += std::hypot(line.points[k].x - line.points[k - 1].x, line.points[k].y - line.points[k - 1].y);
    return length;
  }

  const PlotterOptions& options_;
  bool hide_ = false;
  std::vector<PaintedArea> areas_;
  std::vector<size_t> outlinePens_;
  std::vector<size_t> hatchPens_;
};

}  // namespace

Result<PlotMotion> ArrangeWithinBounds(LineDocument& lines, const PlotterOptions& options, Pointf home,
                                       const FileUnit& unit) {
  std::optional<PenSteps> steps = unit.pen ? std::optional<PenSteps>(std::in_place, lines, options) : std::nullopt;
  const std::optional<LineHatch> hatch = HatchOf(options, unit.pen);
  if (hatch) {
    // Both go as the size over the spacing: so do the hints.
    const auto refuse = [&](double estimate, int64_t most) {
      const double over = estimate / double(most) * 1.02;
      return Error::WithDetail(ErrorCode::kHatchTooLarge,
                               FormatDouble(std::max(kMinHatchMm, TwoDigits(*options.hatchMm * over, true))),
                               FormatDouble(TwoDigits(lines.WidthMm() / over, false)))
          .AndNumber(int64_t(std::min(estimate, 9e18)), most);
    };
    const int64_t crossings = EstimateHatchCrossings(lines, *hatch);
    if (crossings > kMaxHatchCrossings) return refuse(double(crossings), kMaxHatchCrossings);
    if (const std::optional<double> made = HatchFills(lines, *hatch, size_t(kMaxHatchLines)))
      return refuse(*made, kMaxHatchLines);
  }
  if (steps) steps->Hatched(lines);
  SplitIntoPens(lines, options.pens);
  if (steps) steps->AfterHatch(lines, hatch);
  if (options.passes > 1) {
    // Each pass after the first adds every stroke's sides again.
    double points = 0, sides = 0;
    lines.ForEachPen([&](const LinePen& pen) {
      for (const Polyline& line : pen.lines)
        if (!line.points.empty()) points += double(line.points.size()), sides += double(line.points.size() - 1);
    });
    const double all = points + sides * double(options.passes - 1);
    if (all > double(kMaxMachinePoints)) {
      const double fit = std::floor((double(kMaxMachinePoints) - points) / std::max(sides, 1.0)) + 1;
      return Error::WithDetail(ErrorCode::kMachinePoints, std::to_string(options.passes),
                               std::to_string(int(std::clamp(fit, 1.0, double(options.passes - 1)))))
          .AndNumber(int64_t(all), kMaxMachinePoints);
    }
  }
  const PlotMotion motion =
      unit.pen ? OrderForMachine(lines, MachineSteps{options.passes, options.JoinMm(), kOrderWork}, home)
               : OrderForMachine(lines, options.passes, home);
  if (!TwoPointsApart(lines, unit.unitMm, unit.shift)) {
    return Error::WithDetail(ErrorCode::kPlotTooSmall, unit.format,
                             FormatDouble(std::min(kMaxSizeMm, TwoDigits(LeastWidthMm(lines, unit.unitMm, kMaxSizeMm), true))))
        .AndNumber(std::llround(unit.unitMm * 1e6));
  }
  return motion;
}

void PrepareForOrder(LineDocument& lines, const PlotterOptions& options) {
  PenSteps steps(lines, options);
  const std::optional<LineHatch> hatch = HatchOf(options, true);
  if (hatch) HatchFills(lines, *hatch);
  steps.Hatched(lines);
  SplitIntoPens(lines, options.pens);
  steps.AfterHatch(lines, hatch);
}

PlotMotion ArrangeForMachine(LineDocument& lines, const PlotterOptions& options, Pointf home) {
  PrepareForOrder(lines, options);
  return OrderForMachine(lines, MachineSteps{options.passes, options.JoinMm(), kOrderWork}, home);
}

int64_t EstimateHatchCrossings(const LineDocument& lines, const PlotterOptions& options) {
  const std::optional<LineHatch> hatch = HatchOf(options);
  return hatch ? EstimateHatchCrossings(lines, *hatch) : 0;
}


void AppendFixed(std::string& out, double v, int decimals) {
  char text[64];
  auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) {
    out += '0';
    return;
  }
  char* end = r.ptr;
  if (decimals > 0) {
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
  }
  const std::string_view s(text, size_t(end - text));
  out += s == "-0" ? std::string_view("0") : s;
}

