#include "plot/path_track.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "plot/track.h"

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

// A side as the wheel rolls it: from a to b along it.
struct Kept {
  size_t side = 0;
  double a = 0, b = 0;
};

// How the wheel gets from one kept side to the next.
struct Joint {
  bool pivot = true;
  double turn = 0;
  Pointf at;         // the vertex, or the bridge's centre
  double from = 0;   // the normal it starts from, wrapped
};

// Where the offset lines of two sides (at r along their normals) meet:
// the parameters along each, or none for parallel ones.
std::optional<std::pair<double, double>> Meet(const Side& p, const Side& q, double r) {
  const double nx = p.along.y, ny = -p.along.x, mx = q.along.y, my = -q.along.x;
  const Pointf a{p.from.x + r * nx, p.from.y + r * ny};
  const Pointf b{q.from.x + r * mx, q.from.y + r * my};
  const double det = p.along.x * (-q.along.y) - p.along.y * (-q.along.x);
  if (std::abs(det) < 1e-12) return std::nullopt;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double t = (dx * (-q.along.y) - dy * (-q.along.x)) / det;
  const double u = (p.along.x * dy - p.along.y * dx) / det;
  return std::pair{t, u};
}

// The centres of the wheel touching a side (at r along its normal) and a
// vertex at once: none, or the two places along the side.
std::vector<Pointf> TouchingBoth(const Side& side, Pointf vertex, double r) {
  const Pointf start{side.from.x + r * side.along.y, side.from.y - r * side.along.x};
  const double along = (vertex.x - start.x) * side.along.x + (vertex.y - start.y) * side.along.y;
  const double across = (vertex.x - start.x) * side.along.y - (vertex.y - start.y) * side.along.x;
  const double room = r * r - across * across;
  if (room < 0) return {};
  std::vector<Pointf> both;
  for (const double t : {along - std::sqrt(room), along + std::sqrt(room)})
    both.push_back({start.x + t * side.along.x, start.y + t * side.along.y});
  return both;
}

// Of the turns from `from` to the wheel's normal at these centres about
// the vertex, the least of the same sign as `within` and no larger: where
// the turning wheel first gets there. None if neither is.
std::optional<std::pair<Pointf, double>> FirstReached(const std::vector<Pointf>& centres, Pointf vertex, double r,
                                                      double from, double within) {
  std::optional<std::pair<Pointf, double>> best;
  for (const Pointf& c : centres) {
    const double turn = Wrapped(std::atan2((c.y - vertex.y) / r, (c.x - vertex.x) / r) - from);
    if (turn * within < 0 || std::abs(turn) > std::abs(within) + 1e-12) continue;
    if (!best || std::abs(turn) < std::abs(best->second)) best = std::pair{c, turn};
  }
  return best;
}

// How far along a side the foot of a wheel centre on its offset line is.
double Along(const Side& side, Pointf centre, double r) {
  const Pointf start{side.from.x + r * side.along.y, side.from.y - r * side.along.x};
  return (centre.x - start.x) * side.along.x + (centre.y - start.y) * side.along.y;
}

}  // namespace

PathTrack::PathTrack(std::vector<Pointf> contact, double wheelRadius)
    : contact_(std::move(contact)), wheelRadius_(wheelRadius) {
  const double r = wheelRadius_, wheel = std::abs(r);
  std::vector<Side> sides;
  for (size_t i = 0; i < contact_.size(); ++i) {
    const Pointf& a = contact_[i];
    const Pointf& b = contact_[(i + 1) % contact_.size()];
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    if (!(len > 0)) continue;
    // The normal a quarter turn back from the direction of travel.
    sides.push_back({a, {dx / len, dy / len}, len, std::atan2(-dx, dy)});
  }
  const size_t n = sides.size();
  if (n < 3 || !(wheel > 0)) return;
  auto turnAt = [&](size_t k) { return Wrapped(sides[k].normal - sides[(k + n - 1) % n].normal); };
  // A turn towards the wheel's side is bridged, one away from it pivoted.
  auto bridged = [&](double turn) { return turn * r < 0; };
  // From a side the wheel reaches from a pivot, or else the longest.
  size_t first = 0;
  bool found = false;
  for (size_t k = 0; k < n && !found; ++k)
    if (!bridged(turnAt(k))) first = k, found = true;
  if (!found)
    for (size_t k = 1; k < n; ++k)
      if (sides[k].length > sides[first].length) first = k;

  std::vector<Kept> kept;
  std::vector<Joint> joints;  // joints[j] leads from kept[j] to kept[j + 1], the last back to kept[0]
  // Joins side k (or the first again when closing) to the last kept one.
  auto join = [&](size_t k, double turn, bool closing) {
    if (!bridged(turn)) {
      const Pointf vertex = sides[k].from;
      // The bridge before went past this vertex: the wheel touches the
      // side before it and the vertex at once, then pivots on the vertex.
      if (kept.size() > 1 && kept.back().a > kept.back().b && !joints.back().pivot) {
        const double total = joints.back().turn + turn;
        const Kept& before = kept[kept.size() - 2];
        const double from = sides[before.side].normal;
        if (const auto first = FirstReached(TouchingBoth(sides[before.side], vertex, r), vertex, r, from,
                                            joints.back().turn)) {
          const auto [centre, bridge] = *first;
          joints.pop_back();
          kept.pop_back();
          kept.back().b = std::min(kept.back().b, Along(sides[kept.back().side], centre, r));
          joints.push_back({false, bridge, centre, from});
          kept.push_back({k, 0, 0});
          turn = total - bridge;
          joints.push_back({true, turn, vertex, Wrapped(from + bridge)});
          if (!closing) kept.push_back({k, 0, sides[k].length});
          return;
        }
      }
      joints.push_back({true, turn, vertex, sides[kept.back().side].normal});
      if (!closing) kept.push_back({k, 0, sides[k].length});
      return;
    }
    Kept next = closing ? kept.front() : Kept{k, 0, sides[k].length};
    for (;;) {
      Kept& back = kept.back();
      const std::optional<std::pair<double, double>> m = Meet(sides[back.side], sides[k], r);
      if (!m) {
        // Parallel: no corner to wedge in; pivoted instead.
        joints.push_back({true, turn, sides[k].from, sides[back.side].normal});
        break;
      }
      // A side the wheel never touches (it meets the next before it is
      // reached) is bridged over with its neighbours.
      const bool vanishes = (m->first < back.a || back.a > back.b) && kept.size() > 1 && !joints.empty() &&
                            !joints.back().pivot;
      // A pivot before, and the wheel meets this side before it leaves the
      // vertex: it pivots only until it touches the side too.
      if (!vanishes && m->first < back.a && !joints.empty() && joints.back().pivot && kept.size() > 1) {
        const Pointf vertex = sides[back.side].from;
        const double normalBefore = joints.back().from;
        const double pivotTurn = joints.back().turn;
        if (const auto first = FirstReached(TouchingBoth(sides[k], vertex, r), vertex, r, normalBefore, pivotTurn)) {
          const auto [centre, pivot] = *first;
          joints.back().turn = pivot;
          back.a = 0;
          back.b = 0;
          next.a = Along(sides[k], centre, r);
          joints.push_back({false, pivotTurn + turn - pivot, centre, Wrapped(normalBefore + pivot)});
          break;
        }
      }
      if (!vanishes) {
        back.b = std::min(back.b, m->first);
        next.a = m->second;
        const Side& q = sides[k];
        joints.push_back({false, turn,
                          {q.from.x + next.a * q.along.x + r * q.along.y, q.from.y + next.a * q.along.y - r * q.along.x},
                          sides[back.side].normal});
        break;
      }
      turn += joints.back().turn;
      joints.pop_back();
      kept.pop_back();
    }
    if (closing)
      kept.front() = next;
    else
      kept.push_back(next);
  };
  kept.push_back({first, 0, sides[first].length});
  for (size_t j = 1; j < n; ++j) {
    const size_t k = (first + j) % n;
    join(k, turnAt(k), false);
  }
  join(first, turnAt(first), true);

  // The pieces in order, from the first kept side.
  double u = 0, s = 0, normal = sides[kept[0].side].normal;
  std::vector<Piece> pieces;
  for (size_t j = 0; j < kept.size(); ++j) {
    const Side& side = sides[kept[j].side];
    const double len = kept[j].b - kept[j].a;
    if (len > 0) {
      pieces.push_back({u, len, s,
                        {side.from.x + kept[j].a * side.along.x, side.from.y + kept[j].a * side.along.y}, normal, 0,
                        Kind::kSide, side.along});
      u += len;
      s += len;
    }
    const Joint& joint = joints[j];
    const double span = wheel * std::abs(joint.turn);
    if (span > 0) {
      pieces.push_back({u, span, s, joint.at, normal, joint.turn, joint.pivot ? Kind::kPivot : Kind::kBridge, {}});
      u += span;
      if (!joint.pivot) s += span;
    }
    normal += joint.turn;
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
