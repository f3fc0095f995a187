#include "plot/track.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

std::atomic<int64_t> builds{0};

Pointf Along(Pointf from, double normal, double length) {
  // The tangent the track runs along: the normal turned a quarter towards +y.
  return {from.x - length * std::sin(normal), from.y + length * std::cos(normal)};
}

}  // namespace

int64_t TrackPath::Builds() { return builds.load(std::memory_order_relaxed); }

TrackPath::TrackPath(int32_t shape, double radius, double straight, int32_t sides) : radius_(radius) {
  builds.fetch_add(1, std::memory_order_relaxed);
  // The oval is the polygon of two corners: its core runs from one to the other.
  const int32_t n = shape == TrackOval ? 2 : std::clamp(sides, kMinTrackSides, kMaxTrackSides);
  symmetry_ = n;
  const double circumradius = straight / (2.0 * std::sin(kPi / double(n)));
  std::vector<Pointf> corners(size_t(n) + 1);
  for (int32_t j = 0; j < n; ++j) {
    const double a = 2.0 * kPi * double(j) / double(n);
    corners[size_t(j)] = j == 0 ? Pointf{circumradius, 0.0}
                                : Pointf{circumradius * std::cos(a), circumradius * std::sin(a)};
  }
  corners[size_t(n)] = corners[0];
  const double corner = 2.0 * kPi / double(n);
  double s = 0;
  auto add = [&](Pointf c, double normal, double length, bool isStraight) {
    pieces_.push_back({s, length, c, normal, isStraight});
    s += length;
  };
  // Half a corner's arc, then each side and the next corner; the last corner
  // only to the rightmost point again.
  add(corners[0], 0.0, radius * corner / 2.0, false);
  for (int32_t j = 0; j < n; ++j) {
    const double normal = corner * (double(j) + 0.5);
    add(corners[size_t(j)], normal, straight, true);
    add(corners[size_t(j) + 1], normal, radius * (j + 1 == n ? corner / 2.0 : corner), false);
  }
  perimeter_ = s;

  // Each piece gets its share of the round's samples, rounded up, so that
  // every joint is a sample.
  for (size_t i = 0; i < pieces_.size(); ++i) {
    const Piece& p = pieces_[i];
    const int m = std::max(1, int(std::ceil(double(kTrackSamplesPerRound) * p.length / perimeter_)));
    for (int k = 0; k < m; ++k) {
      samples_.push_back(p.start + p.length * double(k) / double(m));
      sampleBase_.push_back(uint32_t(i));
      sampleLocal_.push_back(p.length * double(k) / double(m));
    }
  }
}

TrackPath::Place TrackPath::InPiece(size_t piece, double local, double rounds) const {
  const Piece& p = pieces_[piece];
  const double turned = 2.0 * kPi * rounds;
  if (p.straight) return {Along(p.corner, p.normal, local), p.normal + turned, true};
  return {p.corner, p.normal + local / radius_ + turned, false};
}

double TrackPath::SampleLength(int64_t i) const {
  const int64_t m = int64_t(samples_.size());
  return double(i / m) * perimeter_ + samples_[size_t(i % m)];
}

TrackPath::Place TrackPath::SamplePlace(int64_t i) const {
  const int64_t m = int64_t(samples_.size());
  const size_t k = size_t(i % m);
  return InPiece(sampleBase_[k], sampleLocal_[k], double(i / m));
}

TrackPath::Place TrackPath::At(double s) const {
  const double rounds = std::floor(s / perimeter_);
  const double local = s - rounds * perimeter_;
  // The last piece that starts at or before `local`.
  auto it = std::upper_bound(pieces_.begin(), pieces_.end(), local,
                             [](double v, const Piece& p) { return v < p.start; });
  const size_t piece = it == pieces_.begin() ? 0 : size_t(it - pieces_.begin()) - 1;
  return InPiece(piece, std::min(local - pieces_[piece].start, pieces_[piece].length), rounds);
}

std::vector<Pointf> TrackPath::Outline(double step) const {
  std::vector<Pointf> points;
  for (size_t i = 0; i < pieces_.size(); ++i) {
    const Piece& p = pieces_[i];
    const int m = p.straight ? 1 : std::clamp(int(std::ceil(p.length / std::max(step, 1e-9))), 2, 512);
    for (int k = 0; k < m; ++k) {
      const Place at = InPiece(i, p.length * double(k) / double(m), 0);
      points.push_back({at.core.x + radius_ * std::cos(at.normal), at.core.y + radius_ * std::sin(at.normal)});
    }
  }
  if (!points.empty()) points.push_back(points.front());
  return points;
}
