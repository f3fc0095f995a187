#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/pointf.h"

// One more turning arm on a layer's curve: `length` plot units (scaled with
// the layer as its radii are), turning `turns` whole times (negative: the
// other way) while the curve is drawn once, from `angle` degrees (0: along
// +x, as the pen's arm starts). The curve is the layer's own curve plus the
// arms, end to end.
struct Arm {
  double length = 0;
  int32_t turns = 0;
  double angle = 0;

  friend bool operator==(const Arm&, const Arm&) = default;
};

// At most this many arms a layer (the outline drawn by wheels takes the
// most), each at most kMaxArmLength long (as the radii) and turning at most kMaxArmTurns times
// either way: the samples follow the fastest arm.
inline constexpr int32_t kMaxArms = 500;
inline constexpr int32_t kMaxArmTurns = 1000;
inline constexpr double kMaxArmLength = 1.0e6;
// Fourier arms taken from an outline unless told otherwise.
inline constexpr int32_t kDefaultFourierArms = 100;
inline constexpr double kMaxArmAngle = 360.0;
// Samples per turn of the fastest arm, as the circle's centre has per round.
inline constexpr int32_t kArmSamplesPerTurn = 360;

// At most kMaxArms arms, each length in [0, kMaxArmLength], turns in
// [-kMaxArmTurns, kMaxArmTurns] and angle in [-kMaxArmAngle, kMaxArmAngle];
// what is not a number becomes 0.
void NormaliseArms(std::vector<Arm>& arms);

// The fastest arm's turns, either way, of those that have a length.
int32_t FastestArm(const std::vector<Arm>& arms);

// One turning term of the sum: its length and its whole turns while the
// curve is drawn once, at t = 0 pointing along `angle` radians.
struct ArmTerm {
  double length = 0;
  int64_t turns = 0;
  double angle = 0;
};

// The rotational symmetry of z(t) = sum of length e^{i (turns t + angle)}
// (Farris: m-fold exactly when every turns count leaves the same remainder
// modulo m, once the line's retracings are divided out). Terms of no length
// do not count, and neither do fixed ones (0 turns: they move the figure,
// they do not turn it). 0: every angle (one circle, or a point).
int32_t ArmsSymmetry(const std::vector<ArmTerm>& terms);
// How many times the line of those terms goes over itself: the gcd of the
// turns that count.
int32_t ArmsTracings(const std::vector<ArmTerm>& terms);

// A closed polyline's first `count` Fourier arms, largest first, its centre
// (the fixed term) left out so that the outline is drawn about the base
// centre, each term the polyline's own as a curve of uniform speed along it.
// Terms of no size but rounding's are left out, so there may be fewer.
// None when the polyline has no length.
std::optional<std::vector<Arm>> FourierArms(const std::vector<Pointf>& closed, int32_t count);
