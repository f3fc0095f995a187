#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/pointf.h"

// A wheel of signed radius r (negative inside) rolling without slipping
// round a closed polygon, the contact path (its vertices from the
// rightmost, running towards +y): along each side the contact point moves
// and the wheel turns by the distance over r; at each vertex the wheel
// pivots on it while the side's normal turns to the next. A pivot has no
// length on the path, so the samples and the rounds are measured in u,
// the side's length along a side and the arc the wheel's centre sweeps,
// |r| times the turn, on a pivot: u grows wherever the wheel moves.
class PathTrack {
 public:
  struct Piece {
    double u = 0;        // where it starts, in u from the rightmost point
    double span = 0;     // its u
    double s = 0;        // the contact path's length before it
    Pointf at;           // a side's start, or the vertex pivoted on
    double normal = 0;   // the outward normal's angle at its start, from +x towards +y
    double turn = 0;     // a pivot's turn of the normal; 0 on a side
    bool side = false;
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
  double Length() const { return length_; }  // of the contact path, one round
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
