#include "export/plotter_options.h"

#include <cmath>

bool IsOneLineCommand(std::string_view command) {
  if (command.empty() || command.size() > kMaxPenCommand) return false;
  for (const char c : command) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7e) return false;
  }
  return true;
}

namespace {

bool Within(double v, double lo, double hi, bool loIncluded) {
  return std::isfinite(v) && (loIncluded ? v >= lo : v > lo) && v <= hi;
}

}  // namespace

bool PlotterOptionsValid(const PlotterOptions& o) {
  if (o.sizeMm && !Within(*o.sizeMm, 0, kMaxSizeMm, false)) return false;
  if (o.toleranceMm && !Within(*o.toleranceMm, 0, kMaxToleranceMm, true)) return false;
  return Within(o.penMm, 0, kMaxPenMm, false) && Within(o.feed, 0, kMaxFeed, false) &&
         IsOneLineCommand(o.penUp) && IsOneLineCommand(o.penDown);
}
