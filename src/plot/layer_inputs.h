#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "base/null.h"
#include "plot/curve_params.h"

enum LayerInputId : int {
  kInputFamily,
  kInputBaseRadius,
  kInputDrawRadius,
  kInputValueP,
  kInputValueQ,
  kInputTrack,
  kInputTrackStraight,
  kInputTrackSides,
  kInputPenWidth,
  kInputLineColor,
  kInputFillMain,
  kInputFillBack,
  kInputGradient,
  kInputCopies,
  kInputTurnStep,
  kInputDrawRadiusStep,
  kInputScaleStep,
  kInputLastLineColor,
  kInputLineColors,
  kLayerInputCount
};

// The kinds of value an input holds, each with the members of CurveParams
// it sets. Every place that reads, writes or checks an input visits its
// kind (LayerInput::Visit) with one case a kind and no default, so that a
// new kind is refused by the compiler wherever it is not handled.

// One row of a table (a family, a track's shape), by its key.
struct ChoiceInput {
  int32_t CurveParams::*member;
  int32_t count;
  // A row's key and label (translated in the context "Curves"); one out of
  // range is the first row's.
  std::string_view (*key)(int32_t);
  const char* (*label)(int32_t);
  int32_t none;          // what a selector with nothing chosen reads as
  const char* noun;      // in messages: no curve family "x"
  const char* expected;  // what a file must hold: "a curve family's name"

  // `v` if it is a row, else `none`.
  int32_t Checked(int32_t v) const { return v >= 0 && v < count ? v : none; }
  std::optional<int32_t> OfKey(std::string_view k) const {
    for (int32_t i = 0; i < count; ++i)
      if (key(i) == k) return i;
    return std::nullopt;
  }
};
struct WholeInput {  // a whole number in [low, high]
  int32_t CurveParams::*member;
};
struct RealInput {  // a number in [low, high]
  double CurveParams::*member;
};
struct ColorInput {  // one colour, Null allowed
  Color CurveParams::*member;
};
struct ColorPairInput {  // two colours (a gradient's), Null allowed
  Color CurveParams::*first;
  Color CurveParams::*second;
};
struct FlagInput {  // on or off
  bool CurveParams::*member;
  bool option = true;  // what giving the command-line option sets it to
};
struct PaletteInput {  // how the line's colour runs along it (line_colors.h)
  LinePalette CurveParams::*member;
};
using InputValue =
    std::variant<ChoiceInput, WholeInput, RealInput, ColorInput, ColorPairInput, FlagInput, PaletteInput>;

// A visitor made of one lambda a kind.
template <typename... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

// A choice's key and label from a table of rows with `key` and `label`.
template <const auto& kRows>
constexpr std::string_view ChoiceKey(int32_t i) {
  return kRows[i >= 0 && size_t(i) < kRows.size() ? size_t(i) : 0].key;
}
template <const auto& kRows>
constexpr const char* ChoiceLabel(int32_t i) {
  return kRows[i >= 0 && size_t(i) < kRows.size() ? size_t(i) : 0].label;
}

// One input of a layer: its id, its kind and members, its member in the
// design document, its label in the window (which names it in every
// message), its command-line option and its range; the default is
// CurveParams'. A new input is a row here, a member there, and the code
// that uses it; a new kind is an alternative of InputValue and a case in
// every visitor.
struct LayerInput {
  LayerInputId id;  // its place in the table
  InputValue value;
  std::string_view key;  // the design document's member
  // The member of the layer that holds it in the design document, if any
  // ("repeat"); written only when one of its inputs is not the default.
  const char* group;
  const char* label;        // translated in the context "Curves"
  std::string_view option;  // the command line's, without dashes
  const char* valueName;    // the option's value in --help; none for a flag
  const char* help;         // the option's help; a choice's rows follow it
  double low = 0, high = 0;
  // Families whose curve uses the input; the others keep what it holds
  // uncorrected, so that it is there when the family changes back. None: all.
  bool (*usedBy)(int32_t family) = nullptr;
  // Narrows [low, high] by the inputs before it in the table, where the
  // range depends on them.
  void (*narrow)(const CurveParams& p, double& low, double& high) = nullptr;

  template <typename F>
  constexpr decltype(auto) Visit(F&& f) const {
    return std::visit(std::forward<F>(f), value);
  }
  constexpr bool IsNumber() const { return IsWhole() || std::holds_alternative<RealInput>(value); }
  constexpr bool IsWhole() const { return std::holds_alternative<WholeInput>(value); }
  bool UsedBy(int32_t family) const { return !usedBy || usedBy(family); }
  // A number input's value, and setting it (a whole one truncated).
  double Number(const CurveParams& p) const;
  void SetNumber(CurveParams& p, double v) const;
  // Puts v into the range: NaN, and the Null of an empty field, become the
  // least value. Returns whether v changed.
  bool Clamp(double& v) const { return Clamp(v, low, high); }
  // The same into the range narrowed for `p`.
  bool ClampFor(double& v, const CurveParams& p) const;
  static bool Clamp(double& v, double low, double high);
  // The input's value as messages show it: a whole number as one, others
  // with up to 15 significant digits, with a full stop.
  static std::string NumberText(double v);
};

// The steps may take no copy out of range: the last copy's Draw Radius and
// scale stay in theirs.
void NarrowDrawRadiusStep(const CurveParams& p, double& low, double& high);
void NarrowScaleStep(const CurveParams& p, double& low, double& high);
// A wheel inside a track must not be larger than its round parts (r <= R):
// the straight length is what gives.
void NarrowTrackStraight(const CurveParams& p, double& low, double& high);
// Q raised until a wheel inside a closed path fits (in mechanism.cpp,
// which knows how the wheel settles on the path).
void NarrowValueQ(const CurveParams& p, double& low, double& high);

inline constexpr ChoiceInput kFamilyChoice{&CurveParams::family, kFamilyCount, ChoiceKey<kFamilies>,
                                           ChoiceLabel<kFamilies>, kIntNull, "curve family",
                                           "a curve family's name"};
inline constexpr ChoiceInput kTrackChoice{&CurveParams::track, kTrackCount, ChoiceKey<kTracks>,
                                          ChoiceLabel<kTracks>, TrackCircle, "track shape", "a track's shape"};

// In the order of the design document's members, the command line's
// options and the panel's fields.
inline constexpr std::array<LayerInput, kLayerInputCount> kLayerInputs{{
    {.id = kInputFamily, .value = kFamilyChoice, .key = "family", .group = nullptr,
     .label = QT_TRANSLATE_NOOP("Curves", "Curve Type"), .option = "family", .valueName = "NAME", .help = ""},
    {.id = kInputBaseRadius, .value = RealInput{&CurveParams::baseRadius}, .key = "baseRadius", .group = nullptr,
     .label = QT_TRANSLATE_NOOP("Curves", "Base Radius"), .option = "base-radius", .valueName = "R",
     .help = "Base Radius.", .low = kMinBaseRadius, .high = kMaxRadius},
    {.id = kInputDrawRadius, .value = RealInput{&CurveParams::drawRadius}, .key = "drawRadius", .group = nullptr,
     .label = QT_TRANSLATE_NOOP("Curves", "Draw Radius"), .option = "draw-radius", .valueName = "D",
     .help = "Draw Radius (the trochoids).", .low = kMinDrawRadius, .high = kMaxRadius, .usedBy = IsTrochoid},
    {.id = kInputValueP, .value = WholeInput{&CurveParams::valueP}, .key = "p", .group = nullptr,
     .label = QT_TRANSLATE_NOOP("Curves", "Value P"), .option = "p", .valueName = "P", .help = "Value P.",
     .low = kMinValue, .high = kMaxValueP},
    {.id = kInputValueQ, .value = WholeInput{&CurveParams::valueQ}, .key = "q", .group = nullptr,
     .label = QT_TRANSLATE_NOOP("Curves", "Value Q"), .option = "q", .valueName = "Q", .help = "Value Q.",
     .low = kMinValue, .high = std::numeric_limits<int32_t>::max(), .narrow = NarrowValueQ},
    {.id = kInputTrack, .value = kTrackChoice, .key = "shape", .group = "track",
     .label = QT_TRANSLATE_NOOP("Curves", "Track"), .option = "track", .valueName = "SHAPE",
     .help = "The track: "},
    {.id = kInputTrackStraight, .value = RealInput{&CurveParams::trackStraight}, .key = "straight",
     .group = "track", .label = QT_TRANSLATE_NOOP("Curves", "Straight Length"), .option = "track-length",
     .valueName = "L", .help = "The track's straight sides: each this long (0: the circle).", .low = 0,
     .high = kMaxRadius, .narrow = NarrowTrackStraight},
    {.id = kInputTrackSides, .value = WholeInput{&CurveParams::trackSides}, .key = "sides", .group = "track",
     .label = QT_TRANSLATE_NOOP("Curves", "Sides"), .option = "track-sides", .valueName = "N",
     .help = "The polygon track's sides.", .low = kMinTrackSides, .high = kMaxTrackSides},
    {.id = kInputPenWidth, .value = WholeInput{&CurveParams::penWidth}, .key = "width", .group = nullptr,
     .label = QT_TRANSLATE_NOOP("Curves", "Width"), .option = "width", .valueName = "W", .help = "Pen width.",
     .low = kMinValue, .high = kMaxPenWidth},
    {.id = kInputLineColor, .value = ColorInput{&CurveParams::lineColor}, .key = "lineColor", .group = nullptr,
     .label = QT_TRANSLATE_NOOP("Curves", "Line Color"), .option = "line-color", .valueName = "C",
     .help = "Line colour: #rrggbb or none."},
    {.id = kInputFillMain, .value = ColorPairInput{&CurveParams::fillMain1, &CurveParams::fillMain2},
     .key = "fillMain", .group = nullptr, .label = QT_TRANSLATE_NOOP("Curves", "Fill Color Main"),
     .option = "fill-main", .valueName = "C1,C2", .help = "Main fill colours: C1,C2 (one colour sets both)."},
    {.id = kInputFillBack, .value = ColorPairInput{&CurveParams::fillBack1, &CurveParams::fillBack2},
     .key = "fillBack", .group = nullptr, .label = QT_TRANSLATE_NOOP("Curves", "Fill Color Back"),
     .option = "fill-back", .valueName = "C1,C2", .help = "Back fill colours: C1,C2 (one colour sets both)."},
    {.id = kInputGradient, .value = FlagInput{&CurveParams::gradientFill, false}, .key = "gradient",
     .group = nullptr, .label = QT_TRANSLATE_NOOP("Curves", "Gradient Fill"), .option = "no-gradient",
     .valueName = nullptr, .help = "Plain fills instead of gradients."},
    {.id = kInputCopies, .value = WholeInput{&CurveParams::copies}, .key = "copies", .group = "repeat",
     .label = QT_TRANSLATE_NOOP("Curves", "Copies"), .option = "copies", .valueName = "N",
     .help = "Copies of the layer, drawn as a rosette (1: the layer alone).", .low = kMinValue,
     .high = kMaxCopies},
    {.id = kInputTurnStep, .value = RealInput{&CurveParams::turnStep}, .key = "turnStep", .group = "repeat",
     .label = QT_TRANSLATE_NOOP("Curves", "Turn Step"), .option = "turn-step", .valueName = "T",
     .help = "Each copy turned this many degrees further, counter-clockwise.", .low = -kMaxTurnStep,
     .high = kMaxTurnStep},
    {.id = kInputDrawRadiusStep, .value = RealInput{&CurveParams::drawRadiusStep}, .key = "drawRadiusStep",
     .group = "repeat", .label = QT_TRANSLATE_NOOP("Curves", "Draw Radius Step"), .option = "draw-radius-step",
     .valueName = "D", .help = "Each copy's Draw Radius this much larger (the trochoids).", .low = -kMaxRadius,
     .high = kMaxRadius, .usedBy = IsTrochoid, .narrow = NarrowDrawRadiusStep},
    {.id = kInputScaleStep, .value = RealInput{&CurveParams::scaleStep}, .key = "scaleStep", .group = "repeat",
     .label = QT_TRANSLATE_NOOP("Curves", "Scale Step"), .option = "scale-step", .valueName = "S",
     .help = "Each copy this many percent of the layer's size larger.", .low = kMinScaleStep,
     .high = kMaxScaleStep, .narrow = NarrowScaleStep},
    {.id = kInputLastLineColor, .value = ColorInput{&CurveParams::lastLineColor}, .key = "lastLineColor",
     .group = "repeat", .label = QT_TRANSLATE_NOOP("Curves", "Last Line Color"), .option = "last-line-color",
     .valueName = "C",
     .help = "The last copy's line colour: #rrggbb, or none for the layer's; the copies between shade from one to "
             "the other."},
    {.id = kInputLineColors, .value = PaletteInput{&CurveParams::lineColors}, .key = "lineColors", .group = nullptr,
     .label = QT_TRANSLATE_NOOP("Curves", "Line Colors"), .option = "line-colors", .valueName = "LIST",
     .help = "The line's colours, LIST as MODE:#c1,#c2,...[:R][:steps]: MODE one, length (the palette R times "
             "along the line), loop (a colour a loop) or copy (a colour a copy of the repeat); up to 8 colours, or "
             "a palette's name (rainbow, fire, ocean, ink)."},
}};

// Each row stands at its id, a number's range is not empty, only numbers
// have one, a flag's option takes no value and every other's does, and no
// two rows share an option or a member of the same group.
template <size_t N>
constexpr bool RowsMatchTheirIds(const std::array<LayerInput, N>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    const LayerInput& row = rows[i];
    if (size_t(row.id) != i) return false;
    if (row.IsNumber() ? !(row.low <= row.high) : (row.low != 0 || row.high != 0 || row.narrow)) return false;
    if (std::holds_alternative<FlagInput>(row.value) != (row.valueName == nullptr)) return false;
    for (size_t j = 0; j < i; ++j) {
      const LayerInput& other = rows[j];
      const bool sameGroup = (row.group == nullptr) == (other.group == nullptr) &&
                             (!row.group || std::string_view(row.group) == other.group);
      if (other.option == row.option || (sameGroup && other.key == row.key)) return false;
    }
  }
  return true;
}
static_assert(RowsMatchTheirIds(kLayerInputs),
              "a row of kLayerInputs is out of its id's place or clashes with another");

inline const LayerInput& InputRow(LayerInputId id) { return kLayerInputs[size_t(id)]; }

// The values NormaliseParams replaced, by input; the panel shows these.
struct ParamCorrections {
  std::array<std::optional<double>, kLayerInputCount> values{};

  const std::optional<double>& operator[](LayerInputId id) const { return values[size_t(id)]; }
  bool Any() const;
};

struct NormalisedParams {
  CurveParams params;
  ParamCorrections corrections;
};

// `raw` as a layer takes it: an input the family does not use keeps
// `layer`'s value where `raw` holds none in its range, so that it is there
// when the family changes back.
CurveParams KeptUnused(CurveParams raw, const CurveParams& layer);

// Every number input clamped into its range, where the family uses it;
// with `everyInput`, whatever the family.
NormalisedParams NormaliseParams(const CurveParams& raw, bool everyInput = false);
