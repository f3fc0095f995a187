#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/color.h"
#include "base/pointf.h"
#include "plot/curve_family.h"  // QT_TRANSLATE_NOOP

// A layer drawn as a band of lines between two other layers of the design,
// its guides: each line runs from the "from" guide's first line towards the
// "to" guide's, stepped by a constant share (steps) or swinging between them
// (waves). Both guides are sampled at the same share u of their round (their
// own t over their closing period, or their arc length), and a line's point
// is F(u) + f (T(u) - F(u)).

enum class BlendBy : int32_t { kT, kLength };
enum class BlendShape : int32_t { kSine, kTriangle };

inline constexpr int32_t kMinBlendSteps = 2, kMaxBlendSteps = 400;
inline constexpr int32_t kMinBlendWaves = 1, kMaxBlendWaves = 1000;
inline constexpr int32_t kMinBlendLines = 1, kMaxBlendLines = 400;
inline constexpr double kMinBlendLoop = 0, kMaxBlendLoop = 3;
inline constexpr double kMaxBlendTurnStep = 360;
// The samples a wave takes at least, so that the finest one still reads as a wave.
inline constexpr int32_t kBlendSamplesPerWave = 24;

struct Blend {
  int32_t from = 0;  // layer indices in the design
  int32_t to = 1;
  BlendBy by = BlendBy::kT;
  bool wave = false;  // waves instead of steps
  int32_t steps = 10;
  bool ends = true;  // the steps include the guides' own lines
  int32_t waves = 12;
  int32_t lines = 20;
  BlendShape shape = BlendShape::kSine;
  double loop = 0;
  double turnStep = 0;  // degrees a line, counter-clockwise on screen
  Color lastLineColor = Color::Null();

  friend bool operator==(const Blend&, const Blend&) = default;
};

// The blend's numbers put into their ranges (NaN to the least); the guides
// are left as they are.
Blend NormalisedBlend(Blend blend);

// How many lines the blend draws.
int32_t BlendLineCount(const Blend& blend);
// The samples each line takes for guides of these sample counts (a round
// each, the closing copy not counted): the larger, and enough for the waves.
int32_t BlendSamples(const Blend& blend, int64_t fromSamples, int64_t toSamples);

// Line k's share of the way from the from-guide to the to-guide for steps;
// for a wave, the share at u.
double BlendStepShare(const Blend& blend, int32_t line);
double BlendWaveShare(const Blend& blend, int32_t line, double u);
// Where a wave's point at u slides along the guides (the loop).
double BlendWaveAt(const Blend& blend, int32_t line, double u);

// A closed polyline (last point on the first) sampled at share u of its
// round, by its samples (t) or its length.
class GuideSampler {
 public:
  GuideSampler(std::span<const Pointf> closed, BlendBy by);
  Pointf At(double u) const;
  bool Empty() const { return points_.size() < 2; }

 private:
  std::span<const Pointf> points_;
  std::vector<double> lengths_;  // by length: the length up to each point
};

// Line k of the blend between two closed polylines, `samples` + 1 points.
std::vector<Pointf> BlendLine(const Blend& blend, const GuideSampler& from, const GuideSampler& to,
                              int32_t samples, int32_t line);

// The design document's names of the choices.
const char* BlendByKey(BlendBy by);
const char* BlendShapeKey(BlendShape shape);
std::optional<BlendBy> BlendByOfKey(const std::string& key);
std::optional<BlendShape> BlendShapeOfKey(const std::string& key);

// The blend's inputs, one row each, in the order an editor shows them: its
// kind, its member in the design document, its label (translated in the
// context "Curves"), its range or choices, and how it is read and set.
enum class BlendInputKind { kLayer, kChoice, kWhole, kReal, kFlag, kColor };
enum BlendInputId : int {
  kBlendFrom,
  kBlendTo,
  kBlendBy,
  kBlendKind,
  kBlendSteps,
  kBlendEnds,
  kBlendWaves,
  kBlendLines,
  kBlendShape,
  kBlendLoop,
  kBlendTurnStep,
  kBlendLastLineColor,
  kBlendInputCount
};
struct BlendInput {
  BlendInputId id;
  BlendInputKind kind;
  std::string_view key;
  const char* label;
  double low = 0, high = 0;
  std::array<const char*, 2> choices{};  // a choice's two rows, labels
  // Steps or waves: the rows only one of them uses; neither: both.
  enum class UsedBy { kBoth, kSteps, kWaves } usedBy = UsedBy::kBoth;
  double (*get)(const Blend&) = nullptr;  // every kind but the colour
  void (*set)(Blend&, double) = nullptr;
  Color Blend::*color = nullptr;

  bool UsedFor(const Blend& b) const {
    return usedBy == UsedBy::kBoth || (usedBy == UsedBy::kWaves) == b.wave;
  }
};

inline constexpr std::array<BlendInput, kBlendInputCount> kBlendInputs{{
    {.id = kBlendFrom, .kind = BlendInputKind::kLayer, .key = "from", .label = QT_TRANSLATE_NOOP("Curves", "From"),
     .get = [](const Blend& b) { return double(b.from); }, .set = [](Blend& b, double v) { b.from = int32_t(v); }},
    {.id = kBlendTo, .kind = BlendInputKind::kLayer, .key = "to", .label = QT_TRANSLATE_NOOP("Curves", "To"),
     .get = [](const Blend& b) { return double(b.to); }, .set = [](Blend& b, double v) { b.to = int32_t(v); }},
    {.id = kBlendBy, .kind = BlendInputKind::kChoice, .key = "by", .label = QT_TRANSLATE_NOOP("Curves", "Along"),
     .choices = {QT_TRANSLATE_NOOP("Curves", "Their samples"), QT_TRANSLATE_NOOP("Curves", "Their length")},
     .get = [](const Blend& b) { return double(b.by); },
     .set = [](Blend& b, double v) { b.by = v == 1 ? BlendBy::kLength : BlendBy::kT; }},
    {.id = kBlendKind, .kind = BlendInputKind::kChoice, .key = "kind", .label = QT_TRANSLATE_NOOP("Curves", "Lines"),
     .choices = {QT_TRANSLATE_NOOP("Curves", "Steps"), QT_TRANSLATE_NOOP("Curves", "Waves")},
     .get = [](const Blend& b) { return b.wave ? 1.0 : 0.0; }, .set = [](Blend& b, double v) { b.wave = v == 1; }},
    {.id = kBlendSteps, .kind = BlendInputKind::kWhole, .key = "steps", .label = QT_TRANSLATE_NOOP("Curves", "Steps"),
     .low = kMinBlendSteps, .high = kMaxBlendSteps, .usedBy = BlendInput::UsedBy::kSteps,
     .get = [](const Blend& b) { return double(b.steps); }, .set = [](Blend& b, double v) { b.steps = int32_t(v); }},
    {.id = kBlendEnds, .kind = BlendInputKind::kFlag, .key = "ends",
     .label = QT_TRANSLATE_NOOP("Curves", "Guides' Own Lines"), .usedBy = BlendInput::UsedBy::kSteps,
     .get = [](const Blend& b) { return b.ends ? 1.0 : 0.0; }, .set = [](Blend& b, double v) { b.ends = v != 0; }},
    {.id = kBlendWaves, .kind = BlendInputKind::kWhole, .key = "waves", .label = QT_TRANSLATE_NOOP("Curves", "Waves"),
     .low = kMinBlendWaves, .high = kMaxBlendWaves, .usedBy = BlendInput::UsedBy::kWaves,
     .get = [](const Blend& b) { return double(b.waves); }, .set = [](Blend& b, double v) { b.waves = int32_t(v); }},
    {.id = kBlendLines, .kind = BlendInputKind::kWhole, .key = "lines",
     .label = QT_TRANSLATE_NOOP("Curves", "Wave Lines"), .low = kMinBlendLines, .high = kMaxBlendLines,
     .usedBy = BlendInput::UsedBy::kWaves, .get = [](const Blend& b) { return double(b.lines); },
     .set = [](Blend& b, double v) { b.lines = int32_t(v); }},
    {.id = kBlendShape, .kind = BlendInputKind::kChoice, .key = "shape", .label = QT_TRANSLATE_NOOP("Curves", "Shape"),
     .choices = {QT_TRANSLATE_NOOP("Curves", "Sine"), QT_TRANSLATE_NOOP("Curves", "Triangle")},
     .usedBy = BlendInput::UsedBy::kWaves, .get = [](const Blend& b) { return double(b.shape); },
     .set = [](Blend& b, double v) { b.shape = v == 1 ? BlendShape::kTriangle : BlendShape::kSine; }},
    {.id = kBlendLoop, .kind = BlendInputKind::kReal, .key = "loop", .label = QT_TRANSLATE_NOOP("Curves", "Loop"),
     .low = kMinBlendLoop, .high = kMaxBlendLoop, .usedBy = BlendInput::UsedBy::kWaves,
     .get = [](const Blend& b) { return b.loop; }, .set = [](Blend& b, double v) { b.loop = v; }},
    {.id = kBlendTurnStep, .kind = BlendInputKind::kReal, .key = "turnStep",
     .label = QT_TRANSLATE_NOOP("Curves", "Turn Step"), .low = -kMaxBlendTurnStep, .high = kMaxBlendTurnStep,
     .get = [](const Blend& b) { return b.turnStep; }, .set = [](Blend& b, double v) { b.turnStep = v; }},
    {.id = kBlendLastLineColor, .kind = BlendInputKind::kColor, .key = "lastLineColor",
     .label = QT_TRANSLATE_NOOP("Curves", "Last Line Color"), .color = &Blend::lastLineColor},
}};
