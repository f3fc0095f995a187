#include "export/plotter_option_table.h"

#include <cmath>

#include "base/number_format.h"
#include "plot/line_colors.h"

// lupdate reads these markers; the dialog translates the texts where it shows them.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(context, text) text
#endif

namespace {

using Id = PlotterOptionId;
using O = PlotterOptions;

constexpr PlotterFormatSet kMachines = kGcodeBit | kHpglBit | kSvgBit;  // the files a machine draws
constexpr PlotterFormatSet kAll = kMachines | kDxfBit | kDstBit;
constexpr PlotterFormatSet kHatched = kMachines | kDstBit | kThetaRhoBit;  // the files whose fills become lines
constexpr PlotterFormatSet kSand = kGcodeBit | kThetaRhoBit;  // the files a sand table draws
// Everything a pen plotter's G-code asks that a sand table's ball does not do.
constexpr PlotterOptionIds kPenOptions = OptionBit(Id::kPenUp) | OptionBit(Id::kPenDown) | OptionBit(Id::kPenZ) |
                                         OptionBit(Id::kOrigin) | OptionBit(Id::kPause) | OptionBit(Id::kPasses) |
                                         OptionBit(Id::kTolerance) | OptionBit(Id::kPen) | OptionBit(Id::kJoin) |
                                         OptionBit(Id::kSeeThrough) | OptionBit(Id::kLiftSeconds);

constexpr PlotterOptionRow kRows[] = {
    {.id = Id::kSize, .formats = kAll, .field = &O::sizeMm, .check = ValueCheck::kPositive, .hi = kMaxSizeMm,
     .key = "sizeMm", .flag = "size-mm", .valueName = "W",
     .help = "Plot width in millimetres (%1; default for the plotter formats: the printed 177.8); with "
             "--sand-table the table's diameter.",
     .label = QT_TRANSLATE_NOOP("PlotterOptionsDialog", "Size:"),
     .tip = QT_TRANSLATE_NOOP("PlotterOptionsDialog",
                              "The width of the plot's square; 177.8 mm (7 inches) is the printed size."),
     .unit = FieldUnit::kMm, .fieldLo = 1, .fieldHi = kMaxSizeMm, .decimals = 1, .stretch = true,
     .movesMachine = true, .switchFormats = kSvgBit | kDxfBit,
     .switchText = QT_TRANSLATE_NOOP("PlotterOptionsDialog", "In millimetres:"),
     .switchTip = QT_TRANSLATE_NOOP("PlotterOptionsDialog",
                                    "Off: one unit of the file is one pixel of the plot, as before."),
     .shown = [](const PlotterTakes&, const O& o) { return o.WidthMm(); }, .fieldFirst = true},
    {.id = Id::kLinesOnly, .formats = kSvgBit, .field = &O::linesOnly, .key = "linesOnly", .flag = "lines-only",
     .help = "SVG of strokes only: no fills, no background, in millimetres.",
     .label = QT_TRANSLATE_NOOP("PlotterOptionsDialog", "Size:"),
     .text = QT_TRANSLATE_NOOP("PlotterOptionsDialog", "Lines only"),
     .tip = QT_TRANSLATE_NOOP("PlotterOptionsDialog",
                              "No fills and no background: each curve a stroke of its line colour,\n"
                              "for plotters and laser cutters."),
     .movesMachine = true},
    {.id = Id::kPen, .formats = kMachines, .field = &O::penMm, .check = ValueCheck::kPositive, .hi = kMaxPenMm,
     .key = "penMm", .flag = "pen-mm", .valueName = "MM",
     .help = "The pen's width in millimetres (default 0.3): --lines-only's strokes, the joins, and hatch pieces "
             "shorter than it left out.", .needs = OptionBit(Id::kLinesOnly),
     .label = QT_TRANSLATE_NOOP("PlotterOptionsDialog", "Pen:"), .unit = FieldUnit::kMm, .fieldLo = 0.01,
     .fieldHi = kMaxPenMm, .decimals = 2},
    {.id = Id::kTolerance, .formats = kAll, .field = &O::toleranceMm, .check = ValueCheck::kRange, .lo = 0,
     .hi = kMaxToleranceMm, .key = "toleranceMm", .flag = "tolerance-mm", .valueName = "T",
     .help = "Leave out points while the line moves no more than T mm (default 0.01 for G-code and HPGL, "
             "0 = every point).",
     .label = QT_TRANSLATE_NOOP("PlotterOptionsDialog", "Tolerance:"),
     .text = QT_TRANSLATE_NOOP("PlotterOptionsDialog", "every point"),
     .tip = QT_TRANSLATE_NOOP("PlotterOptionsDialog",
                              "Leaves out points as long as the line moves no more than this."),
     .unit = FieldUnit::kMm, .fieldLo = 0, .fieldHi = kMaxToleranceMm, .decimals = 3, .step = 0.01,
     .movesMachine = true,
     .shown = [](const PlotterTakes& format, const O& o) { return format.ToleranceMm(o); }},
    {.id = Id::kPenUp, .formats = kGcodeBit, .field = &O::penUp, .key = "penUp", .flag = "pen-up",
     .valueName = "CMD", .help = "G-code command that lifts the pen (default \"M5\").",
     .label = QT_TRANSLATE_NOOP("PlotterOptionsDialog", "Pen up:")},
    {.id = Id::kPenDown, .formats = kGcodeBit, .field = &O::penDown, .key = "penDown", .flag = "pen-down",
     .valueName = "CMD", .help = "G-code command that lowers the pen (default \"M3 S1000\").",
     .label = QT_TRANSLATE_NOOP("PlotterOptionsDialog", "Pen down:")},
    {.id = Id::kPenZ, .formats = kGcodeBit, .field = PenHeights{}, .flag = "pen-z", .valueName = "UP,DOWN",
     .help = "G-code pen on the Z axis instead: \"G0 Z<UP>\" and \"G1 Z<DOWN>\".",
     .replaces = OptionBit(Id::kPenUp) | OptionBit(Id::kPenDown)},
    {.id = Id::kFeed, .formats = kGcodeBit, .field = &O::feed, .check = ValueCheck::kPositive, .hi = kMaxFeed,
     .key = "feed", .flag = "feed", .valueName = "F",
     .help = "G-code feed rate of drawing moves in mm/min (default 3000).",
     .label = QT_TRANSLATE_NOOP("PlotterOptionsDialog", "Feed:"), .unit = FieldUnit::kMmPerMin, .fieldLo = 1,
     .fieldHi = kMaxFeed, .decimals = 0, .movesMachine = true},
    {.id = Id::kOrigin, .formats = kGcodeBit, .field = &O::origin, .key = "origin", .flag = "origin",
     .valueName = "WHERE", .help = "G-code origin: lower-left (default) or centre.",
     .label = QT_TRANSLATE_NOOP("PlotterOptionsDialog", "Origin:"), .movesMachine = true},
    {.id = Id::kPause, .formats = kGcodeBit, .field = &O::pauseForPens, .key = "pauseForPens",
     .flag = "pause-for-pens", .help = "G-code: M0 before each layer after the first, to change the pen.",
     .label = "", .text = QT_TRANSLATE_NOOP("PlotterOptionsDialog", "Pause (M0) to change the pen before each layer")},
    {.id = Id::kPasses, .formats = kMachines, .field = &O::passes, .check = ValueCheck::kWhole, .lo = 1,
     .hi = kMaxPasses, .key = "passes", .flag = "passes", .valueName = "N",
     .help = "G-code, HPGL and --lines-only SVG: draw every stroke N times, for lasers that cut in passes (1 to "
             "20, default 1).",
     .needs = OptionBit(Id::kLinesOnly), .label = QT_TRANSLATE_NOOP("PlotterOptionsDialog", "Passes:"),
     .tip = QT_TRANSLATE_NOOP("PlotterOptionsDialog",
                              "Every stroke drawn this many times, for lasers that cut in passes."),
     .fieldLo = 1, .fieldHi = kMaxPasses, .movesMachine = true},
    {.id = Id::kHatch, .formats = kHatched, .field = &O::hatchMm, .check = ValueCheck::kHatch, .key = "hatchMm",
     .flag = "hatch-mm", .valueName = "H",
     .help = "G-code, HPGL, DST and --lines-only SVG: fill the painted fills with lines H mm apart, in pens of their "
             "own (0.05 or more).",
     .needs = OptionBit(Id::kLinesOnly), .label = QT_TRANSLATE_NOOP("PlotterOptionsDialog", "Hatch fills:"),
     .unit = FieldUnit::kMm, .fieldLo = kMinHatchMm, .fieldHi = kMaxSizeMm, .decimals = 2, .step = 0.1,
     .stretch = true, .movesMachine = true, .switchFormats = kHatched,
     .switchText = QT_TRANSLATE_NOOP("PlotterOptionsDialog", "Lines apart:"),
     .switchTip = QT_TRANSLATE_NOOP("PlotterOptionsDialog",
                                    "The fills drawn as parallel lines, each fill in a pen of its own;\n"
                                    "off: the fills are left out."),
     .shown = [](const PlotterTakes&, const O& o) { return o.hatchMm.value_or(1.0); }},
    {.id = Id::kHatchAngle, .formats = kHatched, .field = &O::hatchAngle, .check = ValueCheck::kRange,
     .lo = -360, .hi = 360, .key = "hatchAngle", .flag = "hatch-angle", .valueName = "A",
     .help = "The hatch lines' angle in degrees from the x axis (default 45).",
     .needs = OptionBit(Id::kLinesOnly) | OptionBit(Id::kHatch),
     .label = QT_TRANSLATE_NOOP("PlotterOptionsDialog", "Hatch fills:"),
     .tip = QT_TRANSLATE_NOOP("PlotterOptionsDialog", "The lines' angle, counter-clockwise from the horizontal."),
     .unit = FieldUnit::kDegrees, .fieldLo = -360, .fieldHi = 360, .decimals = 1, .movesMachine = true},
    // Not asked by the dialog: the plotting time there says the speed it assumes.
    {.id = Id::kTravelFeed, .formats = kGcodeBit, .field = &O::travelFeed, .check = ValueCheck::kPositive,
     .hi = kMaxFeed, .flag = "travel-feed", .valueName = "F",
     .help = "Pen-up speed in mm/min for the plotting time --info gives (default 6000)."},
    {.id = Id::kPens, .formats = kAll, .field = &O::pens, .check = ValueCheck::kWhole, .lo = 0,
     .hi = kMaxLinePens, .flag = "pens", .valueName = "K",
     .help = "G-code, HPGL, --lines-only SVG, DXF and DST: a layer whose line runs through a palette drawn with at "
             "most K pens (1 to 8; default: one a colour of the palette), each part of the line with the pen nearest "
             "its colour, each pen a layer of its own (in DST a thread, the machine stopping between them).",
     .label = QT_TRANSLATE_NOOP("PlotterOptionsDialog", "Pens:"),
     .text = QT_TRANSLATE_NOOP("PlotterOptionsDialog", "one a colour"),
     .tip = QT_TRANSLATE_NOOP("PlotterOptionsDialog",
                              "A line whose colour runs along it is drawn with this many pens at most,\n"
                              "each part with the pen nearest its colour."),
     .fieldLo = 0, .fieldHi = kMaxLinePens, .movesMachine = true},
    {.id = Id::kJoin, .formats = kMachines, .field = &O::joinMm, .check = ValueCheck::kRange, .lo = 0,
     .hi = kMaxPenMm, .key = "joinMm", .flag = "join-mm", .valueName = "J",
     .help = "G-code, HPGL and --lines-only SVG: a hop of at most J mm to the next stroke is drawn with the pen "
             "down, and hatch lines run on along their fill's edge (default the pen's width, --pen-mm; 0 = none).",
     .needs = OptionBit(Id::kLinesOnly), .label = QT_TRANSLATE_NOOP("PlotterOptionsDialog", "Join:"),
     .text = QT_TRANSLATE_NOOP("PlotterOptionsDialog", "never"),
     .tip = QT_TRANSLATE_NOOP("PlotterOptionsDialog",
                              "A hop this short to the next stroke is drawn with the pen down, and hatch lines\n"
                              "run on along their fill's edge: fewer lifts. The pen's width marks nothing new."),
     .unit = FieldUnit::kMm, .fieldLo = 0, .fieldHi = kMaxPenMm, .decimals = 2, .step = 0.1, .movesMachine = true,
     .shown = [](const PlotterTakes&, const O& o) { return o.JoinMm(); }},
    {.id = Id::kSeeThrough, .formats = kMachines, .field = &O::seeThrough, .key = "seeThrough",
     .flag = "see-through",
     .help = "G-code, HPGL and --lines-only SVG: keep every line, also those an upper layer's fill covers in the "
             "picture.",
     .needs = OptionBit(Id::kLinesOnly), .label = "",
     .text = QT_TRANSLATE_NOOP("PlotterOptionsDialog", "See through: keep the lines under upper layers' fills"),
     .tip = QT_TRANSLATE_NOOP("PlotterOptionsDialog",
                              "Off: what an upper layer's fill covers in the picture is left out, as the window shows it."),
     .movesMachine = true},
    {.id = Id::kLiftSeconds, .formats = kMachines, .field = &O::liftSeconds, .check = ValueCheck::kRange, .lo = 0,
     .hi = kMaxLiftSeconds, .key = "liftSeconds", .flag = "lift-seconds", .valueName = "S",
     .help = "Seconds a pen lift takes, for the plotting time (default 0.2).", .needs = OptionBit(Id::kLinesOnly),
     .label = QT_TRANSLATE_NOOP("PlotterOptionsDialog", "Pen lift:"),
     .tip = QT_TRANSLATE_NOOP("PlotterOptionsDialog", "What lifting the pen and putting it down again takes, for the plotting time."),
     .unit = FieldUnit::kSeconds, .fieldLo = 0, .fieldHi = kMaxLiftSeconds, .decimals = 2, .step = 0.05,
     .movesMachine = true},
    {.id = Id::kStitch, .formats = kDstBit, .field = &O::stitchMm, .check = ValueCheck::kRange, .lo = kMinStitchMm,
     .hi = kMaxStitchMm, .key = "stitchMm", .flag = "stitch-mm", .valueName = "MM",
     .help = "DST: the running stitch's length in millimetres (1 to 12.1, default 2.5).",
     .label = QT_TRANSLATE_NOOP("PlotterOptionsDialog", "Stitch:"),
     .tip = QT_TRANSLATE_NOOP("PlotterOptionsDialog",
                              "The longest running stitch; a long move between lines is a jump, over 5 mm a trim."),
     .unit = FieldUnit::kMm, .fieldLo = kMinStitchMm, .fieldHi = kMaxStitchMm, .decimals = 1, .step = 0.1,
     .movesMachine = true},
    {.id = Id::kSandTable, .formats = kGcodeBit, .field = &O::sandTable, .key = "sandTable", .flag = "sand-table",
     .help = "G-code for a sand table: the theta-rho path in millimetres around the table's centre, never lifting; "
             "--size-mm is the table's diameter.",
     .needs = OptionBit(Id::kSize), .replaces = kPenOptions, .label = "",
     .text = QT_TRANSLATE_NOOP("PlotterOptionsDialog", "For a sand table: one path that never lifts"),
     .tip = QT_TRANSLATE_NOOP("PlotterOptionsDialog",
                              "The ball draws every line in one path around the table's centre;\n"
                              "the size is the table's diameter."),
     .movesMachine = true},
    {.id = Id::kSandMargin, .formats = kSand, .field = &O::sandMarginPercent, .check = ValueCheck::kRange,
     .lo = 0, .hi = kMaxSandMarginPercent, .key = "sandMarginPercent", .flag = "margin", .valueName = "P",
     .help = "Theta-rho and --sand-table: room inside the rim in percent of the radius (default 2).",
     .needs = OptionBit(Id::kSandTable), .label = QT_TRANSLATE_NOOP("PlotterOptionsDialog", "Margin:"),
     .tip = QT_TRANSLATE_NOOP("PlotterOptionsDialog", "The design's farthest point stays this far inside the rim."),
     .unit = FieldUnit::kPercent, .fieldLo = 0, .fieldHi = kMaxSandMarginPercent, .decimals = 1,
     .movesMachine = true},
    {.id = Id::kSandStart, .formats = kSand, .field = &O::sandStart, .key = "sandStart", .flag = "thr-start",
     .valueName = "WHERE", .help = "Theta-rho and --sand-table: the ball starts at the centre (default) or the rim.",
     .needs = OptionBit(Id::kSandTable), .label = QT_TRANSLATE_NOOP("PlotterOptionsDialog", "Start at:"),
     .movesMachine = true},
    {.id = Id::kSandTolerance, .formats = kSand, .field = &O::sandTolerancePercent, .check = ValueCheck::kRange,
     .lo = kMinSandTolerancePercent, .hi = kMaxSandTolerancePercent, .key = "sandTolerancePercent",
     .flag = "thr-tolerance", .valueName = "P",
     .help = "Theta-rho and --sand-table: how far the ball may leave the curve, in percent of the radius "
             "(default 0.1).",
     .needs = OptionBit(Id::kSandTable), .label = QT_TRANSLATE_NOOP("PlotterOptionsDialog", "Path tolerance:"),
     .tip = QT_TRANSLATE_NOOP("PlotterOptionsDialog",
                              "Points are added wherever the ball's turning move would leave the curve by more."),
     .unit = FieldUnit::kPercent, .fieldLo = kMinSandTolerancePercent, .fieldHi = kMaxSandTolerancePercent,
     .decimals = 3, .step = 0.01, .movesMachine = true},
};

static_assert(std::size(kRows) == size_t(PlotterOptionId::kCount));

constexpr bool RowsInIdOrder() {
  for (size_t i = 0; i < std::size(kRows); ++i)
    if (kRows[i].id != PlotterOptionId(i)) return false;
  return true;
}
static_assert(RowsInIdOrder(), "each row stands at its id's place");

}  // namespace

std::span<const PlotterOptionRow> PlotterOptionRows() { return kRows; }

const PlotterOptionRow& PlotterOptionOf(PlotterOptionId id) { return kRows[size_t(id)]; }

bool PlotterTakes::Takes(PlotterOptionId id) const { return PlotterOptionOf(id).formats & FormatBit(format); }

bool PlotterTakes::PlotUnits() const {
  return PlotterOptionOf(PlotterOptionId::kSize).switchFormats & FormatBit(format);
}

std::string ValueProblem(const PlotterOptionRow& row, double v) {
  switch (row.check) {
    case ValueCheck::kNone: return {};
    case ValueCheck::kPositive: return PositiveValueProblem(v, row.hi);
    case ValueCheck::kHatch: return HatchProblem(v);
    case ValueCheck::kRange:
    case ValueCheck::kWhole: break;
  }
  if (!(v >= row.lo)) return "give " + FormatDouble(row.lo) + " or more";
  if (!(v <= row.hi)) return "give at most " + FormatDouble(row.hi);
  if (row.check == ValueCheck::kWhole && v != std::trunc(v))
    return "give a whole number from " + FormatDouble(row.lo) + " to " + FormatDouble(row.hi);
  return {};
}

const char* OriginKey(PlotOrigin origin) { return origin == PlotOrigin::Centre ? "centre" : "lower-left"; }

const char* SandStartKey(SandStart start) { return start == SandStart::kRim ? "rim" : "centre"; }

std::optional<SandStart> SandStartOfKey(std::string_view key) {
  if (key == SandStartKey(SandStart::kCentre)) return SandStart::kCentre;
  if (key == SandStartKey(SandStart::kRim)) return SandStart::kRim;
  return std::nullopt;
}

std::optional<PlotOrigin> OriginOfKey(std::string_view key) {
  if (key == OriginKey(PlotOrigin::Centre)) return PlotOrigin::Centre;
  if (key == OriginKey(PlotOrigin::LowerLeft)) return PlotOrigin::LowerLeft;
  return std::nullopt;
}
