/*
 * Defines the command line options for plotter output and turns the ones given into a
 * PlotterOptions. The constructor builds the option list, and Read looks options up in it by the
 * Index values. Read first refuses options the file's format does not take, then parses the values
 * through Number, Command or code of its own, and checks options that need or exclude one another.
 * A problem found here is thrown as a UsageError naming the option, so the caller gets a complete
 * result or none.
 */
#include "app/plotter_args.h"

#include <QCommandLineParser>
#include <cmath>
#include <tuple>

#include "app/option_values.h"
#include "export/output_formats.h"

namespace {

// Positions in options_, in the order of the constructor's list: kSize is 0 and "size-mm" stands
// first. An option added or moved in one must be added or moved in the other, or Read would test
// one option and store another's value. kCount stays last, as it ends Read's loop.
enum Index {
  kSize, kLinesOnly, kPen, kTolerance, kPenUp, kPenDown, kPenZ, kFeed, kOrigin, kPause,
  kPasses, kHatch, kHatchAngle, kTravelFeed, kCount
};

// Reads one option's value and holds it to a range whose upper end is included and whose lower end
// is included only with loIncluded. For --passes, which starts at 1 included, 1 is accepted and 0
// is refused with "--passes: give 1 or more".
double Number(const QCommandLineParser& parser, const QCommandLineOption& option, double lo, bool loIncluded,
              double hi) {
  const QString name = QStringLiteral("--") + option.names().first();
  const double v = ParseNumber(option.names().first(), parser.value(option));
  // Sizes, pens and feeds: judged as the file writes them.
  if (lo == 0 && !loIncluded) {
    const std::string problem = PositiveValueProblem(v, hi);
    if (!problem.empty()) throw UsageError{name + QStringLiteral(": ") + QString::fromStdString(problem)};
  }
  if (loIncluded ? v < lo : v <= lo)
    throw UsageError{(loIncluded ? QStringLiteral("%1: give %2 or more") : QStringLiteral("%1: give more than %2"))
                         .arg(name)
                         .arg(lo)};
  // Fifteen significant digits keep a large limit readable: with the default six, 1000000 would
  // print as 1e+06.
  if (v > hi) throw UsageError{QStringLiteral("%1: give at most %2").arg(name).arg(hi, 0, 'g', 15)};
  return v;
}

std::string Command(const QCommandLineParser& parser, const QCommandLineOption& option) {
  const QString text = parser.value(option);
  const std::string bytes = text.toStdString();
  const std::string problem = PenCommandProblem(bytes);
  if (!problem.empty())
    throw UsageError{QStringLiteral("--%1: %2").arg(option.names().first(), QString::fromStdString(problem))};
  return bytes;
}

// The extensions of the formats that take plotter options.
QString PlotterExtensions(std::string_view separator, std::string_view last) {
  return QString::fromStdString(
      ExtensionList([](const OutputFormat& format) { return format.plotter.has_value(); }, separator, last));
}

}  // namespace

PlotterArgs::PlotterArgs() {
  options_ = {
      {"size-mm",
       QStringLiteral("Plot width in millimetres (%1; default for the plotter formats: the printed 177.8).")
           .arg(PlotterExtensions(" ", " ")),
       "W"},
      {"lines-only", "SVG of strokes only: no fills, no background, in millimetres."},
      {"pen-mm", "Stroke width of --lines-only in millimetres (default 0.3).", "MM"},
      {"tolerance-mm", "Leave out points while the line moves no more than T mm (default 0.01 for G-code "
                       "and HPGL, 0 = every point).", "T"},
      {"pen-up", "G-code command that lifts the pen (default \"M5\").", "CMD"},
      {"pen-down", "G-code command that lowers the pen (default \"M3 S1000\").", "CMD"},
      {"pen-z", "G-code pen on the Z axis instead: \"G0 Z<UP>\" and \"G1 Z<DOWN>\".", "UP,DOWN"},
      {"feed", "G-code feed rate of drawing moves in mm/min (default 3000).", "F"},
      {"origin", "G-code origin: lower-left (default) or centre.", "WHERE"},
      {"pause-for-pens", "G-code: M0 before each layer after the first, to change the pen."},
      {"passes", "G-code, HPGL and --lines-only SVG: draw every stroke N times, for lasers that cut in "
                 "passes (1 to 20, default 1).", "N"},
      {"hatch-mm", "G-code, HPGL and --lines-only SVG: fill the painted fills with lines H mm apart, in "
                   "pens of their own (0.05 or more).", "H"},
      {"hatch-angle", "The hatch lines' angle in degrees from the x axis (default 45).", "A"},
      {"travel-feed", "Pen-up speed in mm/min for the plotting time --info gives (default 6000).", "F"},
  };
}

PlotterOptions PlotterArgs::Read(const QCommandLineParser& parser, const std::optional<PlotterTakes>& format) const {
  const auto& o = options_;
  PlotterOptions out;
  // What the file's format takes, as its row in the table says.
  for (int i = 0; i < kCount; ++i) {
    if (!parser.isSet(o[i])) continue;
    bool takes = false;
    if (format) {
      // The default case takes in the pen commands, --pen-z, --feed, --origin, --pause-for-pens
      // and --travel-feed. A new option without a case of its own lands there too and is then tied
      // to format->machine.
      switch (i) {
        case kSize: case kTolerance: takes = true; break;
        case kLinesOnly: case kPen: takes = format->linesOnly; break;
        case kPasses: case kHatch: case kHatchAngle: takes = format->strokes; break;
        default: takes = format->machine;
      }
    }
    // Without a format, the first option found set ends here, and the message lists the extensions
    // that take plotter options. This comes before any value is parsed, so an option that does not
    // apply is reported as such even when its value is bad too.
    if (!takes)
      throw UsageError{format ? QStringLiteral("--%1 does not apply to %2 files")
                                 .arg(o[i].names().first(), QLatin1String(format->name))
                           : QStringLiteral("--%1 applies only to %2 files")
                                 .arg(o[i].names().first(), PlotterExtensions(", ", " and "))};
  }
  if (parser.isSet(o[kSize])) out.sizeMm = Number(parser, o[kSize], 0, false, kMaxSizeMm);
  out.linesOnly = parser.isSet(o[kLinesOnly]);
  if (parser.isSet(o[kPen])) {
    if (!out.linesOnly) throw UsageError{QStringLiteral("--pen-mm needs --lines-only")};
    out.penMm = Number(parser, o[kPen], 0, false, kMaxPenMm);
  }
  if (parser.isSet(o[kTolerance])) out.toleranceMm = Number(parser, o[kTolerance], 0, true, kMaxToleranceMm);
  if (parser.isSet(o[kPenZ])) {
    // Both ways fill penUp and penDown, so without this test the commands read below would
    // silently replace those made from the heights.
    if (parser.isSet(o[kPenUp]) || parser.isSet(o[kPenDown]))
      throw UsageError{QStringLiteral("--pen-z replaces --pen-up and --pen-down; give one or the other")};
    // QStringList::value gives an empty string past the end, so "5" alone can be read without an
    // out-of-range access; the size test then refuses it, as it does "5,0,1". A part that is no
    // number becomes NaN and fails isfinite. "5,0" gives up 5 and down 0.
    const QStringList parts = parser.value(o[kPenZ]).split(QLatin1Char(','));
    const double up = ReadNumber(parts.value(0)).value_or(std::nan(""));
    const double down = ReadNumber(parts.value(1)).value_or(std::nan(""));
    if (parts.size() != 2 || !std::isfinite(up) || !std::isfinite(down) || std::abs(up) > 1e4 ||
        std::abs(down) > 1e4)
      throw UsageError{QStringLiteral("--pen-z: give the two heights in millimetres, \"UP,DOWN\", such as \"5,0\"")};
    std::string problem;
    std::tie(out.penUp, out.penDown) = PenZCommands(up, down, &problem);
    if (!problem.empty()) throw UsageError{QStringLiteral("--pen-z: ") + QString::fromStdString(problem)};
  }
  if (parser.isSet(o[kPenUp])) out.penUp = Command(parser, o[kPenUp]);
  if (parser.isSet(o[kPenDown])) out.penDown = Command(parser, o[kPenDown]);
  if (parser.isSet(o[kFeed])) out.feed = Number(parser, o[kFeed], 0, false, kMaxFeed);
  if (parser.isSet(o[kOrigin])) {
    const QString where = parser.value(o[kOrigin]).trimmed().toLower();
    if (where == QLatin1String("lower-left")) out.origin = PlotOrigin::LowerLeft;
    else if (where == QLatin1String("centre") || where == QLatin1String("center")) out.origin = PlotOrigin::Centre;
    else throw UsageError{QStringLiteral("--origin: \"%1\" is none of lower-left|centre").arg(parser.value(o[kOrigin]))};
  }
  out.pauseForPens = parser.isSet(o[kPause]);
  // An SVG draws strokes for a machine only as lines.
  for (const Index i : {kPasses, kHatch, kHatchAngle})
    if (parser.isSet(o[i]) && format && format->linesOnly && !out.linesOnly)
      throw UsageError{QStringLiteral("--%1 needs --lines-only").arg(o[i].names().first())};
  if (parser.isSet(o[kPasses])) {
    // Read as a double so that a fraction is noticed: 2.5 lies in the range but differs from its
    // truncation 2, and is refused instead of being cut to 2 passes.
    const double passes = Number(parser, o[kPasses], 1, true, kMaxPasses);
    if (passes != std::trunc(passes))
      throw UsageError{QStringLiteral("--passes: give a whole number from 1 to %1").arg(kMaxPasses)};
    out.passes = int(passes);
  }
  if (parser.isSet(o[kHatch])) {
    const double h = ParseNumber(o[kHatch].names().first(), parser.value(o[kHatch]));
    const std::string problem = HatchProblem(h);
    if (!problem.empty()) throw UsageError{QStringLiteral("--hatch-mm: ") + QString::fromStdString(problem)};
    out.hatchMm = h;
  }
  if (parser.isSet(o[kHatchAngle])) {
    // hatchMm is set by the block just above, so this one must stay after it.
    if (!out.hatchMm) throw UsageError{QStringLiteral("--hatch-angle needs --hatch-mm")};
    out.hatchAngle = Number(parser, o[kHatchAngle], -360, true, 360);
  }
  if (parser.isSet(o[kTravelFeed])) out.travelFeed = Number(parser, o[kTravelFeed], 0, false, kMaxFeed);
  return out;
}
