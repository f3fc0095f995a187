#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "plot/curve_params.h"

// What kind of value an input holds, and so how every place reads, writes
// and checks it.
enum class InputKind {
  kFamily,     // a row of kFamilies, by its key
  kTrack,      // a row of kTracks, by its key
  kWhole,      // a whole number in [low, high]
  kReal,       // a number in [low, high]
  kColor,      // one colour, Null allowed
  kColorPair,  // two colours (a gradient's), Null allowed
  kFlag,       // on or off
};

// One input of a layer: its member in the design document, its label in
// the window (which names it in every message), its command-line option,
// its range, and the members of CurveParams it sets; the default is
// CurveParams'. A new input is a row here, a member there, and the code
// that uses it.
struct LayerInput {
  InputKind kind;
  std::string_view key;     // the design document's member
  // The member of the layer that holds it in the design document, if any
  // ("repeat"); written only when one of its inputs is not the default.
  const char* group;
  const char* label;        // translated in the context "Curves"
  std::string_view option;  // the command line's, without dashes
  const char* valueName;    // the option's value in --help; none for a flag
  const char* help;         // the option's help; empty: made from the families
  double low = 0, high = 0;
  int32_t CurveParams::*whole = nullptr;
  double CurveParams::*real = nullptr;
  Color CurveParams::*color = nullptr;
  Color CurveParams::*second = nullptr;  // a pair's second colour
  bool CurveParams::*flag = nullptr;
  bool flagOption = true;  // what giving the option sets a flag to
  // Families whose curve uses the input; the others keep what it holds
  // uncorrected, so that it is there when the family changes back. None: all.
  bool (*usedBy)(int32_t family) = nullptr;
  // Narrows [low, high] by the inputs before it in the table, where the
  // range depends on them.
  void (*narrow)(const CurveParams& p, double& low, double& high) = nullptr;

  bool IsNumber() const { return kind == InputKind::kWhole || kind == InputKind::kReal; }
  bool UsedBy(int32_t family) const { return !usedBy || usedBy(family); }
  // A number input's value, and setting it (a whole one truncated).
  double Number(const CurveParams& p) const { return whole ? double(p.*whole) : p.*real; }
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
  kLayerInputCount
};

// The steps may take no copy out of range: the last copy's Draw Radius and
// scale stay in theirs.
void NarrowDrawRadiusStep(const CurveParams& p, double& low, double& high);
void NarrowScaleStep(const CurveParams& p, double& low, double& high);
// A wheel inside a track must not be larger than its round parts (r <= R):
// the straight length is what gives.
void NarrowTrackStraight(const CurveParams& p, double& low, double& high);

// In the order of the design document's members, the command line's
// options and the panel's fields.
inline constexpr std::array<LayerInput, kLayerInputCount> kLayerInputs{{
    {.kind = InputKind::kFamily, .key = "family", .group = nullptr, .label = QT_TRANSLATE_NOOP("Curves", "Curve Type"),
     .option = "family", .valueName = "NAME", .help = ""},
    {.kind = InputKind::kReal, .key = "baseRadius", .group = nullptr, .label = QT_TRANSLATE_NOOP("Curves", "Base Radius"),
     .option = "base-radius", .valueName = "R", .help = "Base Radius.", .low = kMinBaseRadius,
     .high = kMaxRadius, .real = &CurveParams::baseRadius},
    {.kind = InputKind::kReal, .key = "drawRadius", .group = nullptr, .label = QT_TRANSLATE_NOOP("Curves", "Draw Radius"),
     .option = "draw-radius", .valueName = "D", .help = "Draw Radius (the trochoids).", .low = kMinDrawRadius,
     .high = kMaxRadius, .real = &CurveParams::drawRadius, .usedBy = IsTrochoid},
    {.kind = InputKind::kWhole, .key = "p", .group = nullptr, .label = QT_TRANSLATE_NOOP("Curves", "Value P"), .option = "p",
     .valueName = "P", .help = "Value P.", .low = kMinValue, .high = kMaxValueP, .whole = &CurveParams::valueP},
    {.kind = InputKind::kWhole, .key = "q", .group = nullptr, .label = QT_TRANSLATE_NOOP("Curves", "Value Q"), .option = "q",
     .valueName = "Q", .help = "Value Q.", .low = kMinValue, .high = std::numeric_limits<int32_t>::max(),
     .whole = &CurveParams::valueQ},
    {.kind = InputKind::kTrack, .key = "shape", .group = "track", .label = QT_TRANSLATE_NOOP("Curves", "Track"),
     .option = "track", .valueName = "SHAPE", .help = ""},
    {.kind = InputKind::kReal, .key = "straight", .group = "track",
     .label = QT_TRANSLATE_NOOP("Curves", "Straight Length"), .option = "track-length", .valueName = "L",
     .help = "The track's straight sides: each this long (0: the circle).", .low = 0, .high = kMaxRadius,
     .real = &CurveParams::trackStraight, .narrow = NarrowTrackStraight},
    {.kind = InputKind::kWhole, .key = "sides", .group = "track", .label = QT_TRANSLATE_NOOP("Curves", "Sides"),
     .option = "track-sides", .valueName = "N", .help = "The polygon track's sides.", .low = kMinTrackSides,
     .high = kMaxTrackSides, .whole = &CurveParams::trackSides},
    {.kind = InputKind::kWhole, .key = "width", .group = nullptr, .label = QT_TRANSLATE_NOOP("Curves", "Width"), .option = "width",
     .valueName = "W", .help = "Pen width.", .low = kMinValue, .high = kMaxPenWidth,
     .whole = &CurveParams::penWidth},
    {.kind = InputKind::kColor, .key = "lineColor", .group = nullptr, .label = QT_TRANSLATE_NOOP("Curves", "Line Color"),
     .option = "line-color", .valueName = "C", .help = "Line colour: #rrggbb or none.",
     .color = &CurveParams::lineColor},
    {.kind = InputKind::kColorPair, .key = "fillMain", .group = nullptr, .label = QT_TRANSLATE_NOOP("Curves", "Fill Color Main"),
     .option = "fill-main", .valueName = "C1,C2", .help = "Main fill colours: C1,C2 (one colour sets both).",
     .color = &CurveParams::fillMain1, .second = &CurveParams::fillMain2},
    {.kind = InputKind::kColorPair, .key = "fillBack", .group = nullptr, .label = QT_TRANSLATE_NOOP("Curves", "Fill Color Back"),
     .option = "fill-back", .valueName = "C1,C2", .help = "Back fill colours: C1,C2 (one colour sets both).",
     .color = &CurveParams::fillBack1, .second = &CurveParams::fillBack2},
    {.kind = InputKind::kFlag, .key = "gradient", .group = nullptr, .label = QT_TRANSLATE_NOOP("Curves", "Gradient Fill"),
     .option = "no-gradient", .valueName = nullptr, .help = "Plain fills instead of gradients.",
     .flag = &CurveParams::gradientFill, .flagOption = false},
    {.kind = InputKind::kWhole, .key = "copies", .group = "repeat", .label = QT_TRANSLATE_NOOP("Curves", "Copies"),
     .option = "copies", .valueName = "N", .help = "Copies of the layer, drawn as a rosette (1: the layer alone).",
     .low = kMinValue, .high = kMaxCopies, .whole = &CurveParams::copies},
    {.kind = InputKind::kReal, .key = "turnStep", .group = "repeat", .label = QT_TRANSLATE_NOOP("Curves", "Turn Step"),
     .option = "turn-step", .valueName = "T",
     .help = "Each copy turned this many degrees further, counter-clockwise.", .low = -kMaxTurnStep,
     .high = kMaxTurnStep, .real = &CurveParams::turnStep},
    {.kind = InputKind::kReal, .key = "drawRadiusStep", .group = "repeat",
     .label = QT_TRANSLATE_NOOP("Curves", "Draw Radius Step"), .option = "draw-radius-step", .valueName = "D",
     .help = "Each copy's Draw Radius this much larger (the trochoids).", .low = -kMaxRadius, .high = kMaxRadius,
     .real = &CurveParams::drawRadiusStep, .usedBy = IsTrochoid, .narrow = NarrowDrawRadiusStep},
    {.kind = InputKind::kReal, .key = "scaleStep", .group = "repeat", .label = QT_TRANSLATE_NOOP("Curves", "Scale Step"),
     .option = "scale-step", .valueName = "S", .help = "Each copy this many percent of the layer's size larger.",
     .low = kMinScaleStep, .high = kMaxScaleStep, .real = &CurveParams::scaleStep, .narrow = NarrowScaleStep},
    {.kind = InputKind::kColor, .key = "lastLineColor", .group = "repeat",
     .label = QT_TRANSLATE_NOOP("Curves", "Last Line Color"), .option = "last-line-color", .valueName = "C",
     .help = "The last copy's line colour: #rrggbb, or none for the layer's; the copies between shade from one to "
             "the other.",
     .color = &CurveParams::lastLineColor},
}};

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
