#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/pointf.h"
#include "plot/curve_family.h"

// The shape of the track the wheel rolls around: the points at Base Radius
// from a core, which is a point (the circle), a horizontal straight piece
// (the oval) or a regular polygon with a corner on the positive x axis; or
// a closed outline of the user's (the path, plot/track_outline.h).
enum TrackShape : int32_t {
  TrackCircle = 0,
  TrackOval = 1,
  TrackPolygon = 2,
  TrackClosedPath = 3,
};

struct TrackRow {
  TrackShape id;
  // The design document's and the command line's name.
  std::string_view key;
  // The shape selector's text, translated in the context "Curves".
  const char* label;
};

inline constexpr std::array<TrackRow, 4> kTracks{{
    {TrackCircle, "circle", QT_TRANSLATE_NOOP("Curves", "Circle")},
    {TrackOval, "oval", QT_TRANSLATE_NOOP("Curves", "Oval")},
    {TrackPolygon, "polygon", QT_TRANSLATE_NOOP("Curves", "Polygon")},
    {TrackClosedPath, "path", QT_TRANSLATE_NOOP("Curves", "Path")},
}};

inline constexpr int kTrackCount = int(kTracks.size());
inline constexpr int32_t kMinTrackSides = 3;
inline constexpr int32_t kMaxTrackSides = 12;

// The row of a shape; one out of range is the circle.
constexpr const TrackRow& Track(int32_t shape) {
  return kTracks[shape >= 0 && shape < kTrackCount ? size_t(shape) : 0];
}
constexpr const char* TrackName(int32_t shape) { return Track(shape).key.data(); }
constexpr std::optional<int32_t> TrackOfKey(std::string_view key) {
  for (const TrackRow& row : kTracks)
    if (row.key == key) return row.id;
  return std::nullopt;
}

// The track at its drawn size, as pieces in the order the wheel meets them
// going round from the rightmost point, angles from +x towards +y.
class TrackPath {
 public:
  // A piece: an arc of `radius` about `corner`, or a straight from the
  // point at `radius` beside `corner` along the tangent. Its outward normal
  // starts at `normal` and turns by length / radius on an arc.
  struct Piece {
    double start = 0;   // arc length from the rightmost point
    double length = 0;
    Pointf corner;
    double normal = 0;
    bool straight = false;
  };
  // Where the track stands at an arc length: the core point the normal
  // comes from, and the normal's angle, rounds gone counted (2 pi each).
  struct Place {
    Pointf core;
    double normal = 0;
    bool straight = false;
  };

  TrackPath(int32_t shape, double radius, double straight, int32_t sides);

  // How many tracks this process has built: the tests hold a rebuild to
  // one a copy with it.
  static int64_t Builds();

  double Radius() const { return radius_; }
  double Perimeter() const { return perimeter_; }
  const std::vector<Piece>& Pieces() const { return pieces_; }
  // The symmetry the track has of its own: 2 for the oval, N for the polygon.
  int32_t Symmetry() const { return symmetry_; }

  // Arc lengths of the samples within one round, from 0: at least
  // `perRound` of them, every joint of two pieces one of them.
  const std::vector<double>& RoundSamples() const { return samples_; }
  // The arc length of sample i of the whole line, and the place there.
  double SampleLength(int64_t i) const;
  Place SamplePlace(int64_t i) const;
  // The place at any arc length (past the first round, or before it).
  Place At(double s) const;
  // The outline as a closed polyline, its pieces at most `step` long.
  std::vector<Pointf> Outline(double step) const;

 private:
  Place InPiece(size_t piece, double local, double rounds) const;

  double radius_ = 0;
  double perimeter_ = 0;
  int32_t symmetry_ = 1;
  std::vector<Piece> pieces_;
  std::vector<double> samples_;
  std::vector<uint32_t> sampleBase_;  // the piece each round sample lies on
  std::vector<double> sampleLocal_;   // and how far along it
};

// At least this many samples per round, as the circle has (360 P + 1 in
// P rounds).
inline constexpr int kTrackSamplesPerRound = 361;
