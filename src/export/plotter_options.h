#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The printed plot's width, 7 inches: files sized by default match the printout.
inline constexpr double kPrintedWidthMm = 177.8;
inline constexpr double kDefaultPenMm = 0.3;
// What the plotter formats are simplified to unless told otherwise.
inline constexpr double kPlotterToleranceMm = 0.01;
inline constexpr double kDefaultFeed = 3000;
inline constexpr const char* kDefaultPenUp = "M5";
inline constexpr const char* kDefaultPenDown = "M3 S1000";

// Bounds of the options: past them a file describes no machine's work.
inline constexpr double kMaxSizeMm = 100000;  // 100 m
inline constexpr double kMaxPenMm = 1000;
inline constexpr double kMaxToleranceMm = 1000;
inline constexpr double kMaxFeed = 1e6;
inline constexpr size_t kMaxPenCommand = 200;
inline constexpr int kMaxPasses = 20;
// Hatch lines closer than this would only draw over each other: no pen or
// beam is finer.
inline constexpr double kMinHatchMm = 0.05;
inline constexpr double kDefaultHatchAngle = 45;
inline constexpr double kDefaultTravelFeed = 6000;
// What lifting the pen and putting it down again costs a machine, for the plotting time.
inline constexpr double kDefaultLiftSeconds = 0.2;
inline constexpr double kMaxLiftSeconds = 60;
// Embroidery (DST): the running stitch's length; a DST record moves 12.1 mm at most.
inline constexpr double kDefaultStitchMm = 2.5;
inline constexpr double kMinStitchMm = 1;
inline constexpr double kMaxStitchMm = 12.1;
// The plotter files write millimetres and feeds in fixed point with this
// many decimals; the options are judged as written.
inline constexpr int kPlotterDecimals = 3;
// Sand tables: the room inside the rim and how far the ball's polar moves
// may leave the curve, both in percent of the table's radius.
inline constexpr double kDefaultSandMarginPercent = 2;
inline constexpr double kMaxSandMarginPercent = 50;
inline constexpr double kDefaultSandTolerancePercent = 0.1;
inline constexpr double kMinSandTolerancePercent = 0.001;
inline constexpr double kMaxSandTolerancePercent = 10;

enum class PlotOrigin { LowerLeft, Centre };
// Where a sand table's ball starts.
enum class SandStart { kCentre, kRim };

// The formats that take PlotterOptions, each its own share of them.
enum class PlotterFormat { kSvg, kDxf, kGcode, kHpgl, kDst, kThetaRho };

// How a plot becomes a drawing for a pen plotter or a laser cutter.
// Default-constructed, SVG and DXF come out as they always did: in plot
// units, with fills.
struct PlotterOptions {
  std::optional<double> sizeMm;       // the plot's width; the square box around the curves
  bool linesOnly = false;             // strokes only, no fills, no background (SVG)
  double penMm = kDefaultPenMm;       // the pen's width: the lines-only SVG's strokes, the joins, the least hatch piece
  std::optional<double> toleranceMm;  // nothing: the format's default
  // G-code only. The commands are written into the file as given, one line each.
  std::string penUp = kDefaultPenUp;
  std::string penDown = kDefaultPenDown;
  double feed = kDefaultFeed;  // mm per minute
  PlotOrigin origin = PlotOrigin::LowerLeft;
  bool pauseForPens = false;  // M0 before each layer after the first
  // G-code, HP-GL and the lines-only SVG: each stroke drawn this many times;
  // fills hatched with lines this far apart, at this angle (degrees, from
  // the x axis towards y up), or left out.
  int passes = 1;
  // G-code, HP-GL, the lines-only SVG, DXF and DST: a layer of a palette drawn
  // with at most this many pens, in DST threads (0: one a colour of the palette).
  int pens = 0;
  std::optional<double> hatchMm;
  double hatchAngle = kDefaultHatchAngle;
  double travelFeed = kDefaultTravelFeed;  // mm per minute with the pen up, for the plotting time
  // G-code, HP-GL and the lines-only SVG: a hop to the next stroke no longer
  // than this drawn with the pen down (nothing: the pen's width; 0: none);
  // every line kept, also those under an upper layer's fill; a lift's
  // seconds in the plotting time.
  std::optional<double> joinMm;
  bool seeThrough = false;
  double liftSeconds = kDefaultLiftSeconds;
  double stitchMm = kDefaultStitchMm;      // DST only
  // Theta-rho, and G-code for a sand table (sandTable: one path that never
  // lifts, sizeMm the table's diameter).
  bool sandTable = false;
  double sandMarginPercent = kDefaultSandMarginPercent;
  SandStart sandStart = SandStart::kCentre;
  double sandTolerancePercent = kDefaultSandTolerancePercent;

  // SVG and DXF switch to millimetres once a size or lines only is asked for.
  bool InMillimetres() const { return sizeMm.has_value() || linesOnly; }
  double WidthMm() const { return sizeMm.value_or(kPrintedWidthMm); }
  double JoinMm() const { return joinMm.value_or(penMm); }
  // SVG and DXF: off unless given; G-code and HPGL: kPlotterToleranceMm.
  double ToleranceMm(bool plotterFormat) const {
    return toleranceMm.value_or(plotterFormat ? kPlotterToleranceMm : 0.0);
  }
};

// Why a pen command cannot stand as one line of a G-code file: empty or
// blank (a blank line does nothing), too long, or not printable ASCII (a
// line break or other control character could add a line of its own).
// Said to follow the option's name ("--pen-up: "); empty when it can.
std::string PenCommandProblem(std::string_view command);
bool IsOneLineCommand(std::string_view command);

// Why a size, pen width or feed `v` cannot be written, `most` its bound:
// not above 0, above `most`, or so small that the file would write 0.
// Said to follow the option's name; empty when it can.
std::string PositiveValueProblem(double v, double most);

// The pen commands for pen heights on the Z axis in millimetres, "G0 Z<up>"
// and "G1 Z<down>", the heights written as the file writes numbers. Both
// empty, and *problem said (to follow the option's name), when the up
// height is not above the down one as written.
std::pair<std::string, std::string> PenZCommands(double upMm, double downMm, std::string* problem);

// Why a hatch spacing cannot be drawn: finer than kMinHatchMm, or above the
// largest size; empty when it can. Said to follow the option's name.
std::string HatchProblem(double mm);

// Whether every number lies in its bounds, as written, and the pen commands
// are one line each.
bool PlotterOptionsValid(const PlotterOptions& options);

// The formats of a plotter option, one bit each.
using PlotterFormatSet = unsigned;
constexpr PlotterFormatSet FormatBit(PlotterFormat format) { return 1u << unsigned(format); }
inline constexpr PlotterFormatSet kSvgBit = FormatBit(PlotterFormat::kSvg);
inline constexpr PlotterFormatSet kDxfBit = FormatBit(PlotterFormat::kDxf);
inline constexpr PlotterFormatSet kGcodeBit = FormatBit(PlotterFormat::kGcode);
inline constexpr PlotterFormatSet kHpglBit = FormatBit(PlotterFormat::kHpgl);
inline constexpr PlotterFormatSet kDstBit = FormatBit(PlotterFormat::kDst);
inline constexpr PlotterFormatSet kThetaRhoBit = FormatBit(PlotterFormat::kThetaRho);

// The plotter options, each a row of the option table
// (export/plotter_option_table.h), in its order.
enum class PlotterOptionId {
  kSize, kLinesOnly, kPen, kTolerance, kPenUp, kPenDown, kPenZ, kFeed, kOrigin, kPause,
  kPasses, kHatch, kHatchAngle, kTravelFeed, kPens, kJoin, kSeeThrough, kLiftSeconds,
  kStitch,
  kSandTable, kSandMargin, kSandStart, kSandTolerance,
  kCount
};
using PlotterOptionIds = unsigned;
constexpr PlotterOptionIds OptionBit(PlotterOptionId id) { return 1u << unsigned(id); }

// A format that takes PlotterOptions, those whose rows of the option table
// name it: the fields its dialog shows and the options the command line
// accepts with it.
struct PlotterTakes {
  PlotterFormat format;  // the dialog offers each format's last choice again
  const char* name;      // "SVG": the format as the command line's messages name it
  const char* key;       // "svg": its member in the kept answers

  bool Takes(PlotterOptionId id) const;
  // The size may be left off: the file keeps plot units and every point
  // (SVG, DXF). Otherwise it is in millimetres and simplified to
  // kPlotterToleranceMm unless told.
  bool PlotUnits() const;
  // A machine draws the file: it takes passes and hatching (G-code, HP-GL
  // and SVG with lines only).
  bool Strokes() const { return Takes(PlotterOptionId::kPasses); }
  // The tolerance the format's file is made with.
  double ToleranceMm(const PlotterOptions& options) const { return options.ToleranceMm(!PlotUnits()); }
};
