#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/color.h"
#include "base/pointf.h"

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

// Line k's colour: the layer's line colour shaded to the last line's in OKLab.
Color BlendLineColor(const Blend& blend, Color lineColor, int32_t line);

// The design document's names of the choices.
const char* BlendByKey(BlendBy by);
const char* BlendShapeKey(BlendShape shape);
std::optional<BlendBy> BlendByOfKey(const std::string& key);
std::optional<BlendShape> BlendShapeOfKey(const std::string& key);
