#pragma once

#include <cstdint>

#include "base/color.h"
#include "plot/curve.h"

// Random scenes for the renderer's checks (tests/paint/test_against_agg.cpp)
// and bench/scene_digest.cpp. A seed must give the same scene on every
// machine and with every standard library, so the generator is our own, and
// a change here changes every digest scene_digest prints.
class SeededRandom {
 public:
  explicit SeededRandom(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
  }
  int Int(int lo, int hi) { return lo + int(Next() % uint64_t(hi - lo + 1)); }
  double Real(double lo, double hi) { return lo + (hi - lo) * double(Next() >> 11) * 0x1.0p-53; }
  bool Chance(int percent) { return Int(0, 99) < percent; }

 private:
  uint64_t state_;
};

// A colour; Null one time in twenty. Blue is drawn first, then green, then
// red, in sequence: the order GCC gave the three draws when they were the
// constructor's arguments, so the digests made then still hold.
inline Color RandomColor(SeededRandom& r) {
  if (r.Chance(5)) return Color();
  const int blue = r.Int(0, 255);
  const int green = r.Int(0, 255);
  const int red = r.Int(0, 255);
  return Color(red, green, blue);
}

// A pen from one pixel to 1000: the thin ones, each range and the widest.
inline int RandomPen(SeededRandom& r) {
  const int pens[] = {1, 2, 5, r.Int(1, 30), r.Int(30, 200), r.Int(200, 1000), 1000};
  return pens[r.Int(0, 6)];
}

// What a random plot draws with besides its family, P, Q and pen: the radii,
// Zoom to Fit, the gradient and the five colours.
inline void RandomLook(SeededRandom& r, CurveParams& p) {
  p.baseRadius = r.Real(20, 300);
  p.drawRadius = r.Real(0, 300);
  p.zoomToFit = r.Chance(50);
  p.gradientFill = r.Chance(50);
  p.lineColor = RandomColor(r);
  p.fillMain1 = RandomColor(r);
  p.fillMain2 = RandomColor(r);
  p.fillBack1 = RandomColor(r);
  p.fillBack2 = RandomColor(r);
}
