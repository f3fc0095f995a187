#include "plot/path_track.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "plot/track.h"
#include "plot/track_outline.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Into (-pi, pi].
double Wrapped(double a) {
  while (a > std::numbers::pi) a -= kTwoPi;
  while (a <= -std::numbers::pi) a += kTwoPi;
  return a;
}

struct Side {
  Pointf from;
  Pointf along;  // unit
  double length = 0;
  double normal = 0;  // wrapped
};

double Distance(Pointf a, Pointf b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The centre of the circle of radius |r| through a and b on the wheel's
// side of the chord from a to b (its normal times r), or none when they are
// further apart than its diameter.
std::optional<Pointf> CentreThrough(Pointf a, Pointf b, double r) {
  const double d = Distance(a, b), wheel = std::abs(r);
  if (!(d > 0) || d > 2 * wheel) return std::nullopt;
  const double h = std::sqrt(std::max(0.0, wheel * wheel - d * d / 4));
  // The chord's normal, a quarter turn back from its direction, times r's sign.
  const double k = (r < 0 ? -h : h) / d;
  return Pointf{(a.x + b.x) / 2 + (b.y - a.y) * k, (a.y + b.y) / 2 - (b.x - a.x) * k};
}

}  // namespace

PathTrack::PathTrack(std::vector<Pointf> contact, double wheelRadius)
    : contact_(std::move(contact)), wheelRadius_(wheelRadius) {
  const double r = wheelRadius_, wheel = std::abs(r);
  std::vector<Side> sides;
  double most = 2 * wheel;
  for (size_t i = 0; i < contact_.size(); ++i) {
    const Pointf& a = contact_[i];
    const Pointf& b = contact_[(i + 1) % contact_.size()];
    most = std::max({most, std::abs(a.x), std::abs(a.y)});
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    if (!(len > 0)) continue;
    // The normal a quarter turn back from the direction of travel.
    sides.push_back({a, {dx / len, dy / len}, len, std::atan2(-dx, dy)});
  }
  const size_t n = sides.size();
  if (n < 3 || !(wheel > 0)) return;
  // The contact path is the outline rounded by the wheel's own disc: where
  // it turns towards the wheel it runs round the wheel's circle about a
  // centre that stands still (a bridge), given as chords whose corners lie
  // on that circle to the grid and whose bows are within the rounding's
  // arcs. Such runs are found and rolled as the exact circle; everything
  // else is a side, with a pivot on each vertex between.
  const double onCircle = 16 * kContactGrid * most;
  const double chordMost = std::sqrt(8 * wheel * 4 * kContactArcShare * most);
  auto turnAt = [&](size_t k) { return Wrapped(sides[k].normal - sides[(k + n - 1) % n].normal); };
  auto towards = [&](size_t k) { return turnAt(k) * r < 0; };
  auto vertex = [&](size_t k) { return sides[k % n].from; };
  // Start on a vertex no bridge runs through: one the path turns away from
  // the wheel at, or else the start of its longest side.
  size_t first = n;
  for (size_t k = 0; k < n && first == n; ++k)
    if (!towards(k)) first = k;
  if (first == n) {
    first = 0;
    for (size_t k = 1; k < n; ++k)
      if (sides[k].length > sides[first].length) first = k;
  }
  // The bridge growing from vertex `from` (an index from `first`): its last
  // vertex and its centre, or none.
  auto bridgeFrom = [&](size_t from) -> std::optional<std::pair<size_t, Pointf>> {
    size_t last = from;
    std::optional<Pointf> centre;
    while (last + 1 <= n) {
      const size_t next = last + 1;
      if (sides[(first + last) % n].length > chordMost) break;
      // Every corner inside a bridge turns towards the wheel.
      if (last > from && !towards((first + last) % n)) break;
      const std::optional<Pointf> c = CentreThrough(vertex(first + from), vertex(first + next), r);
      if (!c) break;
      // The corners between on the circle too (checked at the last and the middle).
      bool fits = true;
      for (const size_t k : {last, (from + next) / 2})
        if (k > from && k < next && std::abs(Distance(vertex(first + k), *c) - wheel) > onCircle) fits = false;
      if (!fits) break;
      centre = c;
      last = next;
    }
    if (!centre) return std::nullopt;
    // A single chord is a bridge only where both its ends turn towards the wheel.
    if (last == from + 1 && !(towards((first + from) % n) && towards((first + last) % n))) return std::nullopt;
    return std::pair{last, *centre};
  };

  std::vector<Piece> pieces;
  double u = 0, s = 0;
  std::optional<double> normal;  // unwrapped, once the first piece set it
  double startNormal = 0;
  // Turns the normal on the spot at `at` to `to` (wrapped): a pivot.
  auto pivotTo = [&](Pointf at, double to) {
    if (!normal) {
      normal = to;
      startNormal = to;
      return;
    }
    const double turn = Wrapped(to - Wrapped(*normal));
    const double span = wheel * std::abs(turn);
    if (span > 0) {
      pieces.push_back({u, span, s, at, *normal, turn, Kind::kPivot, {}});
      u += span;
    }
    *normal += turn;
  };
  double trim = 0;  // where the next side starts, after a corner bridged
  for (size_t i = 0; i < n;) {
    if (const auto bridge = bridgeFrom(i)) {
      const auto [last, c] = *bridge;
      const Pointf a = vertex(first + i), b = vertex(first + last);
      const double from = std::atan2((c.y - a.y) / r, (c.x - a.x) / r);
      double turn = Wrapped(std::atan2((c.y - b.y) / r, (c.x - b.x) / r) - from);
      if (turn * r > 0) turn += turn > 0 ? -kTwoPi : kTwoPi;
      pivotTo(a, from);
      const double span = wheel * std::abs(turn);
      pieces.push_back({u, span, s, c, *normal, turn, Kind::kBridge, {}});
      u += span;
      s += span;
      *normal += turn;
      i = last;
      continue;
    }
    const Side& side = sides[(first + i) % n];
    const Pointf from{side.from.x + trim * side.along.x, side.from.y + trim * side.along.y};
    double length = side.length - trim;
    trim = 0;
    // A corner towards the wheel on no arc (a step of the grid, an arc too
    // small for a chord): the wheel touches both sides there at once.
    const size_t end = (first + i + 1) % n;
    double bridge = 0, cut = 0;
    if (i + 1 < n && towards(end) && !bridgeFrom(i + 1)) {
      bridge = turnAt(end);
      cut = wheel * std::tan(std::abs(bridge) / 2);
      if (!(cut < length && cut < sides[end].length)) bridge = cut = 0;
    }
    length -= cut;
    pivotTo(from, side.normal);
    pieces.push_back({u, length, s, from, *normal, 0, Kind::kSide, side.along});
    u += length;
    s += length;
    if (bridge != 0) {
      const Pointf at{from.x + length * side.along.x + r * std::cos(*normal),
                      from.y + length * side.along.y + r * std::sin(*normal)};
      const double span = wheel * std::abs(bridge);
      pieces.push_back({u, span, s, at, *normal, bridge, Kind::kBridge, {}});
      u += span;
      s += span;
      *normal += bridge;
      trim = cut;
    }
    ++i;
  }
  // Round to the first piece's normal a round on.
  if (normal) {
    const double turn = startNormal + kTwoPi - *normal;
    const double span = wheel * std::abs(turn);
    if (span > 0) {
      pieces.push_back({u, span, s, vertex(first), *normal, turn, Kind::kPivot, {}});
      u += span;
    }
  }
  if (!(u > 0) || pieces.empty()) return;
  const double total = u, rolled = s;

  // The start: where the normal points along +x and the contact lies
  // furthest right.
  size_t best = 0;
  double bestLocal = 0, bestX = -HUGE_VAL, bestRounds = 0;
  pieces_ = pieces;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    const double from = p.normal, to = from + p.turn;
    const double lo = std::min(from, to), hi = std::max(from, to);
    for (double k = std::ceil(lo / kTwoPi); k * kTwoPi <= hi; ++k) {
      const double local = p.turn == 0 ? 0 : (k * kTwoPi - from) / p.turn * p.span;
      const Place at = InPiece(i, local, 0);
      if (at.contact.x > bestX) best = i, bestLocal = local, bestX = at.contact.x, bestRounds = k;
    }
  }
  // Split there and turned to start: u, s and the normal measured from it.
  pieces_.clear();
  length_ = rolled;
  span_ = total;
  std::vector<Piece> order;
  const Piece& split = pieces[best];
  const double fraction = split.span > 0 ? bestLocal / split.span : 0;
  auto shifted = [&](Piece p, double du, double ds, double dn) {
    p.u += du;
    p.s += ds;
    p.normal += dn;
    return p;
  };
  const double baseU = split.u + bestLocal;
  const double baseS = split.s + (split.kind == Kind::kPivot ? 0 : bestLocal);
  const double baseN = bestRounds * kTwoPi;
  if (bestLocal < split.span) {
    Piece head = split;
    head.span = split.span - bestLocal;
    head.turn = split.turn * (1 - fraction);
    pieces_ = {split};
    const Place at = InPiece(0, bestLocal, 0);
    head.at = split.kind == Kind::kSide ? at.contact : split.at;
    head.normal = split.normal + split.turn * fraction;
    head.u = baseU;
    head.s = baseS;
    order.push_back(shifted(head, -baseU, -baseS, -baseN));
  }
  for (size_t i = best + 1; i < pieces.size(); ++i) order.push_back(shifted(pieces[i], -baseU, -baseS, -baseN));
  for (size_t i = 0; i < best; ++i) order.push_back(shifted(pieces[i], total - baseU, rolled - baseS, kTwoPi - baseN));
  if (bestLocal > 0) {
    Piece tail = split;
    tail.span = bestLocal;
    tail.turn = split.turn * fraction;
    order.push_back(shifted(tail, total - baseU, rolled - baseS, kTwoPi - baseN));
  }
  pieces_ = std::move(order);
  for (size_t i = 0; i < pieces_.size(); ++i) {
    const Piece& p = pieces_[i];
    const int m = std::max(1, int(std::ceil(double(kTrackSamplesPerRound) * p.span / span_)));
    for (int k = 0; k < m; ++k) {
      samples_.push_back(p.u + p.span * double(k) / double(m));
      samplePiece_.push_back(uint32_t(i));
      sampleLocal_.push_back(p.span * double(k) / double(m));
    }
  }
}

PathTrack::Place PathTrack::InPiece(size_t piece, double local, double rounds) const {
  const Piece& p = pieces_[piece];
  const double turned = kTwoPi * rounds;
  const double gone = rounds * length_;
  switch (p.kind) {
    case Kind::kSide:
      return {{p.at.x + local * p.along.x, p.at.y + local * p.along.y}, p.normal + turned, gone + p.s + local};
    case Kind::kPivot: {
      const double wheel = std::abs(wheelRadius_);
      return {p.at, p.normal + turned + (p.turn < 0 ? -local : local) / wheel, gone + p.s};
    }
    case Kind::kBridge: {
      // The centre still: the contact on the circle of the wheel about it.
      const double wheel = std::abs(wheelRadius_);
      const double normal = p.normal + (p.turn < 0 ? -local : local) / wheel;
      return {{p.at.x - wheelRadius_ * std::cos(normal), p.at.y - wheelRadius_ * std::sin(normal)}, normal + turned,
              gone + p.s + local};
    }
  }
  return {};
}

double PathTrack::SampleU(int64_t i) const {
  const int64_t m = int64_t(samples_.size());
  return double(i / m) * span_ + samples_[size_t(i % m)];
}

PathTrack::Place PathTrack::SamplePlace(int64_t i) const {
  const int64_t m = int64_t(samples_.size());
  const size_t k = size_t(i % m);
  return InPiece(samplePiece_[k], sampleLocal_[k], double(i / m));
}

PathTrack::Place PathTrack::At(double u) const {
  if (pieces_.empty()) return {};
  const double rounds = std::floor(u / span_);
  const double local = u - rounds * span_;
  auto it = std::upper_bound(pieces_.begin(), pieces_.end(), local, [](double v, const Piece& p) { return v < p.u; });
  const size_t piece = it == pieces_.begin() ? 0 : size_t(it - pieces_.begin()) - 1;
  return InPiece(piece, std::min(local - pieces_[piece].u, pieces_[piece].span), rounds);
}
