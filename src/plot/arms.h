#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <optional>
#include <vector>

#include "base/pointf.h"
#include "plot/curve_family.h"  // QT_TRANSLATE_NOOP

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

// An arm's numbers, declared once: the Arms dialog's fields, the design
// document's members and the command line's L:n:a are made from these rows.
enum ArmFieldId : int { kArmLength, kArmTurns, kArmAngle, kArmFieldCount };
struct ArmField {
  ArmFieldId id;          // its place in the table, and in L:n:a
  const char* key;        // the design document's member
  const char* label;      // the dialog's (translated in the context "Curves")
  const char* unit;       // after the dialog's field; empty for none
  const char* noun;       // in the command line's messages: "An arm's length"
  const char* expected;   // what a file must hold ("a length"), the range after it
  const char* rangeUnit;  // after the file's range ("degrees"); empty for none
  const char* help;       // the dialog field's tooltip, its range after it
  double low, high;
  bool whole;
  bool required;  // a file and the command line must give it; otherwise 0
  double step;    // of the dialog's spin buttons
  double (*get)(const Arm&);
  void (*set)(Arm&, double);
};
inline constexpr std::array<ArmField, kArmFieldCount> kArmFields{{
    {kArmLength, "length", QT_TRANSLATE_NOOP("Curves", "Length"), "px", "An arm's length", "a length", "",
     QT_TRANSLATE_NOOP("Curves", "The arm's length in pixels of the plot, scaled with the layer."), 0, kMaxArmLength, false, true, 1,
     [](const Arm& a) { return a.length; }, [](Arm& a, double v) { a.length = v; }},
    {kArmTurns, "turns", QT_TRANSLATE_NOOP("Curves", "Turns"), "", "An arm's number of turns", "a whole number", "",
     QT_TRANSLATE_NOOP("Curves",
                       "Whole turns of the arm while the curve is drawn once; negative: the other way, 0: a fixed offset."),
     -kMaxArmTurns, kMaxArmTurns, true, true, 1, [](const Arm& a) { return double(a.turns); },
     [](Arm& a, double v) { a.turns = int32_t(v); }},
    {kArmAngle, "angle", QT_TRANSLATE_NOOP("Curves", "Angle"), "°", "An arm's angle", "an angle", " degrees",
     QT_TRANSLATE_NOOP("Curves", "Where the arm points at the start, in degrees; 0: along the pen's arm."), -kMaxArmAngle, kMaxArmAngle, false,
     false, 5, [](const Arm& a) { return a.angle; }, [](Arm& a, double v) { a.angle = v; }},
}};
// Each row at its id, its range not empty; the two the command line needs
// first (L:n), the optional after them.
constexpr bool ArmFieldsInOrder() {
  for (size_t i = 0; i < kArmFields.size(); ++i) {
    if (size_t(kArmFields[i].id) != i || !(kArmFields[i].low <= kArmFields[i].high)) return false;
    if (i > 0 && kArmFields[i].required && !kArmFields[i - 1].required) return false;
  }
  return true;
}
static_assert(ArmFieldsInOrder(), "a row of kArmFields is out of its id's place");

// "a whole number from -1000 to 1000": what a file's member must be.
std::string ArmFieldExpected(const ArmField& field);
// `v` put into the field's range (what is not a number: 0, or the least).
double ClampArmField(const ArmField& field, double v);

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
