#include "export/plotter_drawing.h"

#include <charconv>
#include <cmath>

#include "base/number_format.h"
#include "export/plotter_options.h"
#include "lines/machine_order.h"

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

}  // namespace

Result<PlotMotion> ArrangeWithinBounds(LineDocument& lines, const PlotterOptions& options, Pointf home,
                                       const FileUnit& unit) {
  if (const std::optional<LineHatch> hatch = HatchOf(options, unit.pen)) {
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

PlotMotion ArrangeForMachine(LineDocument& lines, const PlotterOptions& options, Pointf home) {
  if (const std::optional<LineHatch> hatch = HatchOf(options)) HatchFills(lines, *hatch);
  return OrderForMachine(lines, options.passes, home);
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

