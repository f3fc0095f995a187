#include "plot/path_track.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "plot/track.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Into (-pi, pi].
double Wrapped(double a) {
  while (a > std::numbers::pi) a -= kTwoPi;
  while (a <= -std::numbers::pi) a += kTwoPi;
  return a;
}

}  // namespace

PathTrack::PathTrack(std::vector<Pointf> contact, double wheelRadius)
    : contact_(std::move(contact)), wheelRadius_(wheelRadius) {
  const size_t n = contact_.size();
  if (n < 3) return;
  const double wheel = std::abs(wheelRadius_);
  double u = 0, s = 0;
  // Starting with the normal on +x at the rightmost vertex.
  double normal = 0;
  auto pivot = [&](const Pointf& at, double turn) {
    const double span = wheel * std::abs(turn);
    if (span > 0) pieces_.push_back({u, span, s, at, normal, turn, false, {}});
    u += span;
    normal += turn;
  };
  for (size_t i = 0; i < n; ++i) {
    const Pointf& a = contact_[i];
    const Pointf& b = contact_[(i + 1) % n];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    if (!(len > 0)) continue;
    // The normal a quarter turn back from the direction of travel.
    const double sideNormal = std::atan2(-dx, dy);
    pivot(a, i == 0 ? Wrapped(sideNormal) : Wrapped(sideNormal - normal));
    pieces_.push_back({u, len, s, a, normal, 0, true, {dx / len, dy / len}});
    u += len;
    s += len;
  }
  // Back at the start, the normal turned to a whole round.
  pivot(contact_[0], kTwoPi - normal);
  length_ = s;
  span_ = u;
  if (!(span_ > 0)) {
    pieces_.clear();
    return;
  }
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
  if (p.side)
    return {{p.at.x + local * p.along.x, p.at.y + local * p.along.y}, p.normal + turned, gone + p.s + local};
  const double wheel = std::abs(wheelRadius_);
  return {p.at, p.normal + turned + (p.turn < 0 ? -local : local) / wheel, gone + p.s};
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
