#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/pointf.h"

// A wheel of signed radius r (negative inside) rolling without slipping
// round a closed polygon, the contact path (running so that its outward
// normal turns from +x towards +y): along each side the contact point
// moves and the wheel turns by the distance over r. At a vertex that turns
// away from the wheel the wheel pivots on it while the normal turns to the
// next side's. At one that turns towards the wheel (a hollow outside, a
// corner inside) the wheel cannot reach the vertex: it stops where it
// touches the next side too, its centre still while its contact runs
// round it at r (the rounding's own arc, on which it does not turn) to the
// next side; sides too short for the wheel to touch are bridged together.
// The wheel starts with the normal on +x at the rightmost place it
// touches. A pivot has no length on the path, so the samples and the
// rounds are measured in u: the length along a side, |r| times the turn on
// a pivot or a bridge. u grows wherever the wheel moves.
class PathTrack {
 public:
  enum class Kind { kSide, kPivot, kBridge };
  struct Piece {
    double u = 0;        // where it starts, in u from the start
    double span = 0;     // its u
    double s = 0;        // the length rolled before it
    Pointf at;           // a side's start, the vertex pivoted on, or a bridge's still centre
    double normal = 0;   // the outward normal's angle at its start, from +x towards +y
    double turn = 0;     // a pivot's or a bridge's turn of the normal; 0 on a side
    Kind kind = Kind::kSide;
    Pointf along;        // a side's unit direction
  };
  // Where the wheel touches at a u: the contact point, the normal's angle
  // (2 pi a round gone counted) and the contact path's length gone.
  struct Place {
    Pointf contact;
    double normal = 0;
    double s = 0;
  };

  PathTrack(std::vector<Pointf> contact, double wheelRadius);

  const std::vector<Pointf>& Contact() const { return contact_; }
  const std::vector<Piece>& Pieces() const { return pieces_; }
  double Length() const { return length_; }  // rolled in one round: the rounded contact path's
  double Span() const { return span_; }      // u of one round
  double WheelRadius() const { return wheelRadius_; }

  // The u of the samples within a round, from 0: at least `perRound`, each
  // piece's start one of them.
  const std::vector<double>& RoundSamples() const { return samples_; }
  double SampleU(int64_t i) const;
  Place SamplePlace(int64_t i) const;
  Place At(double u) const;
  Place InPiece(size_t piece, double local, double rounds) const;

 private:
  std::vector<Pointf> contact_;
  double wheelRadius_;
  double length_ = 0, span_ = 0;
  std::vector<Piece> pieces_;
  std::vector<double> samples_;
  std::vector<uint32_t> samplePiece_;
  std::vector<double> sampleLocal_;
};
