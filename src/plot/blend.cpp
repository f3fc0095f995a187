#include "plot/blend.h"

#include <algorithm>
#include <cmath>
#include <numbers>


namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

int32_t ClampWhole(int32_t v, int32_t low, int32_t high) { return std::clamp(v, low, high); }

double ClampReal(double v, double low, double high) { return std::isnan(v) ? low : std::clamp(v, low, high); }

// The share u put into [0, 1): the guides are closed.
double Wrapped(double u) {
  u -= std::floor(u);
  return u >= 1 ? 0 : u;
}

// Counter-clockwise on screen, where y grows downwards.
Pointf Turned(Pointf p, double c, double s) { return {p.x * c + p.y * s, p.y * c - p.x * s}; }

}  // namespace

Blend NormalisedBlend(Blend b) {
  b.steps = ClampWhole(b.steps, kMinBlendSteps, kMaxBlendSteps);
  b.waves = ClampWhole(b.waves, kMinBlendWaves, kMaxBlendWaves);
  b.lines = ClampWhole(b.lines, kMinBlendLines, kMaxBlendLines);
  b.loop = ClampReal(b.loop, kMinBlendLoop, kMaxBlendLoop);
  b.turnStep = ClampReal(b.turnStep, -kMaxBlendTurnStep, kMaxBlendTurnStep);
  if (b.by != BlendBy::kT && b.by != BlendBy::kLength) b.by = BlendBy::kT;
  if (b.shape != BlendShape::kSine && b.shape != BlendShape::kTriangle) b.shape = BlendShape::kSine;
  return b;
}

int32_t BlendLineCount(const Blend& b) { return b.wave ? b.lines : b.steps; }

int32_t BlendSamples(const Blend& b, int64_t fromSamples, int64_t toSamples) {
  int64_t n = std::max<int64_t>({fromSamples, toSamples, 1});
  if (b.wave) n = std::max<int64_t>(n, int64_t(b.waves) * kBlendSamplesPerWave * (b.loop > 0 ? 2 : 1));
  return int32_t(std::min<int64_t>(n, int64_t(1) << 30));
}

double BlendStepShare(const Blend& b, int32_t line) {
  if (b.ends) return b.steps <= 1 ? 0.0 : double(line) / double(b.steps - 1);
  return double(line + 1) / double(b.steps + 1);
}

double BlendWaveShare(const Blend& b, int32_t line, double u) {
  const double phase = double(b.waves) * u + double(line) / double(b.lines);
  if (b.shape == BlendShape::kTriangle) return 1.0 - std::abs(1.0 - 2.0 * (phase - std::floor(phase)));
  return (1.0 - std::cos(kTwoPi * phase)) / 2.0;
}

double BlendWaveAt(const Blend& b, int32_t line, double u) {
  if (!(b.loop > 0)) return u;
  const double phase = double(b.waves) * u + double(line) / double(b.lines);
  return u - b.loop * std::sin(kTwoPi * phase) / (kTwoPi * double(b.waves));
}

GuideSampler::GuideSampler(std::span<const Pointf> closed, BlendBy by) : points_(closed) {
  if (by != BlendBy::kLength || points_.size() < 2) return;
  lengths_.resize(points_.size());
  double sum = 0;
  lengths_[0] = 0;
  for (size_t i = 1; i < points_.size(); ++i) {
    sum += std::hypot(points_[i].x - points_[i - 1].x, points_[i].y - points_[i - 1].y);
    lengths_[i] = sum;
  }
  // A guide of no length (a point) is sampled by t.
  if (!(sum > 0)) lengths_.clear();
}

Pointf GuideSampler::At(double u) const {
  if (points_.empty()) return {0, 0};
  if (points_.size() == 1) return points_[0];
  u = Wrapped(u);
  const size_t segments = points_.size() - 1;
  size_t i = 0;
  double f = 0;
  if (lengths_.empty()) {
    const double at = u * double(segments);
    i = std::min(segments - 1, size_t(at));
    f = at - double(i);
  } else {
    const double s = u * lengths_.back();
    // The first point past s ends the segment that holds it.
    const auto past = std::upper_bound(lengths_.begin(), lengths_.end(), s);
    i = std::min(segments - 1, size_t(std::max<std::ptrdiff_t>(1, past - lengths_.begin()) - 1));
    const double span = lengths_[i + 1] - lengths_[i];
    f = span > 0 ? (s - lengths_[i]) / span : 0.0;
  }
  const Pointf a = points_[i], b = points_[i + 1];
  return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
}

std::vector<Pointf> BlendLine(const Blend& b, const GuideSampler& from, const GuideSampler& to, int32_t samples,
                              int32_t line) {
  std::vector<Pointf> points(size_t(samples) + 1);
  const double turn = double(line) * b.turnStep * std::numbers::pi / 180.0;
  const double c = std::cos(turn), s = std::sin(turn);
  const bool turned = turn != 0.0;
  const double step = b.wave ? 0.0 : BlendStepShare(b, line);
  for (int32_t j = 0; j < samples; ++j) {
    const double u = double(j) / double(samples);
    const double f = b.wave ? BlendWaveShare(b, line, u) : step;
    const double at = b.wave ? BlendWaveAt(b, line, u) : u;
    const Pointf p = from.At(at), q = to.At(at);
    const Pointf blended{p.x + f * (q.x - p.x), p.y + f * (q.y - p.y)};
    points[size_t(j)] = turned ? Turned(blended, c, s) : blended;
  }
  points.back() = points.front();
  return points;
}

const char* BlendByKey(BlendBy by) { return by == BlendBy::kLength ? "length" : "t"; }
const char* BlendShapeKey(BlendShape shape) { return shape == BlendShape::kTriangle ? "triangle" : "sine"; }

std::optional<BlendBy> BlendByOfKey(const std::string& key) {
  if (key == "t") return BlendBy::kT;
  if (key == "length") return BlendBy::kLength;
  return std::nullopt;
}

std::optional<BlendShape> BlendShapeOfKey(const std::string& key) {
  if (key == "sine") return BlendShape::kSine;
  if (key == "triangle") return BlendShape::kTriangle;
  return std::nullopt;
}
