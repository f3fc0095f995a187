#include "plot/arms.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <numeric>

std::string ArmFieldExpected(const ArmField& field) {
  auto number = [](double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return std::string(buf);
  };
  return std::string(field.expected) + " from " + number(field.low) + " to " + number(field.high) + field.rangeUnit;
}

double ClampArmField(const ArmField& field, double v) {
  if (!std::isfinite(v)) return std::clamp(0.0, field.low, field.high);
  v = std::clamp(v, field.low, field.high);
  return field.whole ? std::trunc(v) : v;
}

void NormaliseArms(std::vector<Arm>& arms) {
  if (arms.size() > size_t(kMaxArms)) arms.resize(size_t(kMaxArms));
  for (Arm& arm : arms)
    for (const ArmField& field : kArmFields) field.set(arm, ClampArmField(field, field.get(arm)));
}

int32_t FastestArm(const std::vector<Arm>& arms) {
  int32_t fastest = 0;
  for (const Arm& arm : arms)
    if (arm.length != 0) fastest = std::max(fastest, std::abs(arm.turns));
  return fastest;
}

namespace {

// The turns that count: of a term with a length, and not fixed.
std::vector<int64_t> TurningTurns(const std::vector<ArmTerm>& terms) {
  std::vector<int64_t> turns;
  for (const ArmTerm& term : terms)
    if (term.length != 0 && term.turns != 0) turns.push_back(term.turns);
  return turns;
}

}  // namespace

int32_t ArmsTracings(const std::vector<ArmTerm>& terms) {
  int64_t g = 0;
  for (int64_t n : TurningTurns(terms)) g = std::gcd(g, n);
  return g == 0 ? 1 : int32_t(g);
}

int32_t ArmsSymmetry(const std::vector<ArmTerm>& terms) {
  const std::vector<int64_t> turns = TurningTurns(terms);
  const int64_t g = ArmsTracings(terms);
  // Once round: with the tracings divided out, the fold is the gcd of the
  // differences, whose remainder is then shared by all and prime to it.
  int64_t m = 0;
  for (int64_t n : turns) m = std::gcd(m, n / g - turns.front() / g);
  return int32_t(m);
}

std::optional<std::vector<Arm>> FourierArms(const std::vector<Pointf>& closed, int32_t count) {
  using Complex = std::complex<double>;
  count = std::clamp(count, 1, kMaxArms);
  // The corners: where each segment of length starts along the line, and
  // its direction.
  std::vector<double> at;
  std::vector<Complex> direction;
  double length = 0;
  const size_t n = closed.size();
  for (size_t i = 0; i < n; ++i) {
    const Pointf a = closed[i], b = closed[(i + 1) % n];
    const double l = std::hypot(b.x - a.x, b.y - a.y);
    if (!(l > 0) || !std::isfinite(l)) continue;
    at.push_back(length);
    direction.push_back(Complex(b.x - a.x, b.y - a.y) / l);
    length += l;
  }
  if (!(length > 0) || at.size() < 2 || !std::isfinite(length)) return std::nullopt;
  // Along the line at uniform speed, z'' is the turn of direction at each
  // corner, so c_n = -(1 / (L w^2)) sum (u_k - u_{k-1}) e^{-i w s_k},
  // w = 2 pi n / L: exact for the polyline.
  const size_t corners = at.size();
  const int32_t highest = count;
  std::vector<Complex> up(size_t(highest) + 1), down(size_t(highest) + 1);
  for (size_t k = 0; k < corners; ++k) {
    const Complex turn = direction[k] - direction[(k + corners - 1) % corners];
    if (turn == Complex(0, 0)) continue;
    const double a = -2 * std::numbers::pi * at[k] / length;
    const Complex step(std::cos(a), std::sin(a));
    Complex power = 1;
    for (int32_t m = 1; m <= highest; ++m) {
      // Every 32 steps worked out afresh, so that rounding does not grow.
      power = m % 32 == 0 ? Complex(std::cos(a * m), std::sin(a * m)) : power * step;
      up[size_t(m)] += turn * power;
      down[size_t(m)] += turn * std::conj(power);
    }
  }
  struct Term {
    double length;
    int32_t turns;
    Complex c;
  };
  std::vector<Term> terms;
  for (int32_t m = 1; m <= highest; ++m) {
    const double w = 2 * std::numbers::pi * double(m) / length;
    const Complex cu = -up[size_t(m)] / (length * w * w), cd = -down[size_t(m)] / (length * w * w);
    terms.push_back({std::abs(cu), m, cu});
    terms.push_back({std::abs(cd), -m, cd});
  }
  // Largest first; of two the same, the slower first, then the forward one.
  std::stable_sort(terms.begin(), terms.end(), [](const Term& a, const Term& b) {
    if (a.length != b.length) return a.length > b.length;
    if (std::abs(a.turns) != std::abs(b.turns)) return std::abs(a.turns) < std::abs(b.turns);
    return a.turns > b.turns;
  });
  std::vector<Arm> arms;
  // A term that is nothing but rounding (a symmetric outline's missing
  // frequencies) is no arm: it would only break the symmetry.
  const double noise = terms.empty() ? 0.0 : terms.front().length * 1e-9;
  for (int32_t i = 0; i < count && size_t(i) < terms.size(); ++i) {
    const Term& t = terms[size_t(i)];
    if (!(t.length > noise)) break;
    arms.push_back({t.length, t.turns, t.length > 0 ? std::arg(t.c) * (180.0 / std::numbers::pi) : 0.0});
  }
  return arms;
}
