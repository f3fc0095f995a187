#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// Marks a text the window translates; the plot itself links no Qt. The same
// definition as Qt's, so that either may come first.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif

// Positions of the choices in the curve-type selector.
enum CurveFamily : int32_t {
  Epicycloid = 0,
  Hypocycloid = 1,
  Epitrochoid = 2,
  Hypotrochoid = 3,
};

// One curve family: everything the window, the files and the command line
// say of it. A new family is a row here plus the code that draws it.
struct FamilyRow {
  CurveFamily id;
  // The design document's and the command line's name, and the facts'.
  std::string_view key;
  // The curve-type selector's text, translated in the context "Curves".
  const char* label;
  // The rolling circle runs inside the base circle.
  bool inner;
  // The tracing point sits at the Draw Radius instead of on the rolling circle.
  bool trochoid;
};

inline constexpr std::array<FamilyRow, 4> kFamilies{{
    {Epicycloid, "epicycloid", QT_TRANSLATE_NOOP("Curves", "Epicycloid"), false, false},
    {Hypocycloid, "hypocycloid", QT_TRANSLATE_NOOP("Curves", "Hypocycloid"), true, false},
    {Epitrochoid, "epitrochoid", QT_TRANSLATE_NOOP("Curves", "Epitrochoid"), false, true},
    {Hypotrochoid, "hypotrochoid", QT_TRANSLATE_NOOP("Curves", "Hypotrochoid"), true, true},
}};

inline constexpr int kFamilyCount = int(kFamilies.size());

// The row of a family; one out of range (an empty selector) draws as the
// first.
constexpr const FamilyRow& Family(int32_t family) {
  return kFamilies[family >= 0 && family < kFamilyCount ? size_t(family) : 0];
}

constexpr bool IsInner(int32_t family) { return family >= 0 && family < kFamilyCount && Family(family).inner; }
constexpr bool IsTrochoid(int32_t family) { return family >= 0 && family < kFamilyCount && Family(family).trochoid; }

// The family's key as the read-out, the files and the command line spell it.
constexpr const char* FamilyName(int32_t family) { return Family(family).key.data(); }

// The family of a key, as written (no case folding).
constexpr std::optional<int32_t> FamilyOfKey(std::string_view key) {
  for (const FamilyRow& row : kFamilies)
    if (row.key == key) return row.id;
  return std::nullopt;
}
