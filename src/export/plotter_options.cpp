#include "export/plotter_options.h"

#include <charconv>
#include <cmath>

#include "base/number_format.h"
#include "export/plotter_drawing.h"

namespace {

// `v` as the plotter files write it.
std::string Written(double v) {
  std::string s;
  AppendFixed(s, v, kPlotterDecimals);
  return s;
}

double ReadBack(const std::string& written) {
  double v = 0;
  std::from_chars(written.data(), written.data() + written.size(), v);
  return v;
}

bool Within(double v, double lo, double hi, bool loIncluded) {
  return std::isfinite(v) && (loIncluded ? v >= lo : v > lo) && v <= hi;
}

}  // namespace

std::string PenCommandProblem(std::string_view command) {
  // Blanks are printable and would pass the loop below, so a command of blanks only is refused
  // first; an empty one gets the general message.
  if (!command.empty() && command.find_first_not_of(' ') == std::string_view::npos)
    return "give a command, not only blanks; it is written into the file as it is";
  bool printable = !command.empty() && command.size() <= kMaxPenCommand;
  for (const char c : command) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7e) printable = false;
  }
  if (printable) return {};
  return "give one line of printable ASCII text, up to " + std::to_string(kMaxPenCommand) +
         " characters; it is written into the file as it is";
}

bool IsOneLineCommand(std::string_view command) { return PenCommandProblem(command).empty(); }

std::string PositiveValueProblem(double v, double most) {
  // Negated so that NaN, for which the comparison is false, is refused too.
  if (!(v > 0)) return "give more than 0";
  if (!(v <= most)) return "give at most " + FormatDouble(most);
  // 0.0004 is above 0 but rounds to 0.000, which AppendFixed trims to 0.
  if (Written(v) == "0")
    return "give " + FormatDouble(0.5 * std::pow(10.0, -kPlotterDecimals)) + " or more; the file writes " +
           std::to_string(kPlotterDecimals) + " decimals";
  return {};
}

std::pair<std::string, std::string> PenZCommands(double upMm, double downMm, std::string* problem) {
  const std::string up = Written(upMm), down = Written(downMm);
  if (!(upMm > downMm)) {
    *problem = "the pen's up height must be above its down height";
    return {};
  }
  // Heights of 1.0004 and 1.0001 pass the test above, yet both are written as 1, so the two
  // commands would name the same height.
  if (!(ReadBack(up) > ReadBack(down))) {
    *problem = "the pen's up height must be above its down height as the file writes them, with " +
               std::to_string(kPlotterDecimals) + " decimals: " + up + " and " + down;
    return {};
  }
  return {"G0 Z" + up, "G1 Z" + down};
}

std::string HatchProblem(double mm) {
  if (!(mm >= kMinHatchMm))
    return "give " + FormatDouble(kMinHatchMm) + " or more; closer lines only draw over each other";
  if (!(mm <= kMaxSizeMm)) return "give at most " + FormatDouble(kMaxSizeMm);
  return {};
}

bool PlotterOptionsValid(const PlotterOptions& o) {
  if (o.sizeMm && !PositiveValueProblem(*o.sizeMm, kMaxSizeMm).empty()) return false;
  if (o.passes < 1 || o.passes > kMaxPasses || !std::isfinite(o.hatchAngle)) return false;
  if (o.pens < 0 || o.pens > kMaxLinePens) return false;
  if (o.hatchMm && !HatchProblem(*o.hatchMm).empty()) return false;
  if (!PositiveValueProblem(o.travelFeed, kMaxFeed).empty()) return false;
  if (o.joinMm && !Within(*o.joinMm, 0, kMaxPenMm, true)) return false;
  if (!Within(o.liftSeconds, 0, kMaxLiftSeconds, true)) return false;
  if (o.toleranceMm && !Within(*o.toleranceMm, 0, kMaxToleranceMm, true)) return false;
  if (!(o.stitchMm >= kMinStitchMm && o.stitchMm <= kMaxStitchMm)) return false;
  if (!Within(o.sandMarginPercent, 0, kMaxSandMarginPercent, true) ||
      !Within(o.sandTolerancePercent, kMinSandTolerancePercent, kMaxSandTolerancePercent, true))
    return false;
  return PositiveValueProblem(o.penMm, kMaxPenMm).empty() && PositiveValueProblem(o.feed, kMaxFeed).empty() &&
         IsOneLineCommand(o.penUp) && IsOneLineCommand(o.penDown);
}
