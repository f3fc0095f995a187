#pragma once

#include <optional>
#include <span>
#include <string>
#include <variant>

#include "export/plotter_options.h"

// One table of the plotter options: what each is called in the kept
// answers, on the command line and in the Size and Pen dialog, the values
// it takes and the formats that take it. The dialog's fields, the command
// line's options and help, and the recent file's read and write are made
// from its rows, in its order.
//
// Adding an option is a member of PlotterOptions, an id and a row here;
// giving it to one more format is that format's bit in the row's formats.

// The pen commands made from two heights on the Z axis (the command line's
// --pen-z): no field of its own.
struct PenHeights {};

// Where an option's value is held, which is also what kind of value it is.
using PlotterField =
    std::variant<std::optional<double> PlotterOptions::*, double PlotterOptions::*, int PlotterOptions::*,
                 bool PlotterOptions::*, std::string PlotterOptions::*, PlotOrigin PlotterOptions::*,
                 SandStart PlotterOptions::*, PenHeights>;

// The last branch of a visit over PlotterField: a kind of value that is
// not handled there fails to compile.
template <typename F>
inline constexpr bool kUnhandledField = false;

// How a number is judged, as the file writes it.
enum class ValueCheck {
  kNone,
  kPositive,  // above 0 and at most hi, not written as 0 (PositiveValueProblem)
  kHatch,     // a hatch spacing (HatchProblem)
  kRange,     // from lo to hi
  kWhole,     // a whole number from lo to hi
};

// What the dialog's number field shows after it.
enum class FieldUnit { kNone, kMm, kMmPerMin, kDegrees, kPercent, kSeconds };

struct PlotterOptionRow {
  PlotterOptionId id;
  PlotterFormatSet formats;  // the formats that take it
  PlotterField field;
  ValueCheck check = ValueCheck::kNone;
  double lo = 0, hi = 0;
  // The recent file's member; null: not kept.
  const char* key = nullptr;
  // The command line's option without dashes, the name of its value (null:
  // a switch) and its help; "%1" in the help stands for the extensions of
  // the formats that take plotter options. Null flag: not on the command line.
  const char* flag = nullptr;
  const char* valueName = nullptr;
  const char* help = nullptr;
  // Options that must be given with this one where the format takes them.
  PlotterOptionIds needs = 0;
  // Options this one stands for: not to be given together with it.
  PlotterOptionIds replaces = 0;
  // The dialog's form row ("Size:"; "" for none), null when the dialog has
  // no field for it. Fields of one label share the row, in the table's order.
  const char* label = nullptr;
  const char* text = nullptr;  // a check box's text; the number field's text at its least
  const char* tip = nullptr;
  FieldUnit unit = FieldUnit::kNone;
  double fieldLo = 0, fieldHi = 0;  // the number field's range
  int decimals = 0;
  double step = 0;  // 0: the field's own
  bool stretch = false;
  // The plotting time follows it.
  bool movesMachine = false;
  // An optional number: the check box that gives it, in the formats where
  // it may be left off (else it is always given), and what the field shows
  // while it is not.
  PlotterFormatSet switchFormats = 0;
  const char* switchText = nullptr;
  const char* switchTip = nullptr;
  double (*shown)(const PlotterTakes& format, const PlotterOptions& options) = nullptr;
  // Focus reaches the field before its check box.
  bool fieldFirst = false;
};

// Every option, in the order the command line's help and the dialog list
// them and the recent file keeps them.
std::span<const PlotterOptionRow> PlotterOptionRows();
const PlotterOptionRow& PlotterOptionOf(PlotterOptionId id);

// Why `v` is not a value the row takes, to follow the option's name
// ("give at most 20"); empty when it is.
std::string ValueProblem(const PlotterOptionRow& row, double v);

// "lower-left" and "centre": the origins as kept and as typed.
const char* OriginKey(PlotOrigin origin);
std::optional<PlotOrigin> OriginOfKey(std::string_view key);

// "centre" and "rim": where a sand table's ball starts, as kept and as typed.
const char* SandStartKey(SandStart start);
std::optional<SandStart> SandStartOfKey(std::string_view key);
