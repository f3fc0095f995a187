#pragma once

#include <cstdint>
#include <vector>

#include "base/color.h"
#include "plot/arms.h"
#include "plot/curve_family.h"
#include "plot/line_colors.h"
#include "plot/track.h"
#include "plot/track_outline.h"

// Largest values the inputs are clamped to: past them a redraw takes seconds
// or the geometry stops being finite.
inline constexpr int32_t kMaxValueP = 1000;
inline constexpr int32_t kMaxPenWidth = 1000;
inline constexpr double kMaxRadius = 1.0e6;

inline constexpr int32_t kMinValue = 1;
inline constexpr double kMinBaseRadius = 10.0;
inline constexpr double kMinDrawRadius = 0.0;

// A layer's repeat: at most this many copies; each turned by at most a
// whole turn more than the one before, and scaled by at most ten times the
// layer's size more (or shrunk towards nothing).
inline constexpr int32_t kMaxCopies = 720;
inline constexpr double kMaxTurnStep = 360.0;
inline constexpr double kMinScaleStep = -100.0;
inline constexpr double kMaxScaleStep = 1000.0;
// The smallest scale a copy is drawn at, in percent of the layer's.
inline constexpr double kMinCopyScale = 1.0;

// The inputs of one rebuild; default-constructed, the inputs of a first
// start. Before normalisation the numeric fields may hold the Null values of
// base/null.h.
struct CurveParams {
  int32_t family = Epitrochoid;
  int32_t valueP = 5;
  int32_t valueQ = 12;
  int32_t penWidth = 5;
  double baseRadius = 145;
  double drawRadius = 112;
  bool zoomToFit = false;

  // The track the wheel rolls around (TrackShape), its straight length L
  // (the oval's sides, the polygon's) and the polygon's sides. A track of
  // no straight length is the circle.
  int32_t track = TrackCircle;
  double trackStraight = 100;
  int32_t trackSides = 3;
  // The path's outlines (the track "path"); none: the path is the circle.
  TrackOutline trackOutline;

  bool gradientFill = true;
  Color lineColor{0, 0, 128};
  Color fillMain1{0, 255, 0};
  Color fillMain2{255, 255, 0};
  Color fillBack1{0, 0, 128};
  Color fillBack2{0, 255, 255};

  // The repeat: the layer drawn `copies` times, copy k (from 0) with Draw
  // Radius d + k * drawRadiusStep, scaled about the centre by
  // 1 + k * scaleStep / 100 and turned k * turnStep degrees counter-clockwise
  // on screen; its line colour goes from lineColor to lastLineColor (Null:
  // every copy in lineColor).
  int32_t copies = 1;
  double turnStep = 0;
  double drawRadiusStep = 0;
  double scaleStep = 0;
  Color lastLineColor = Color::Null();

  // How the line's colour runs along it (line_colors.h); one colour: as
  // above.
  LinePalette lineColors;
  // More arms turning on the curve's pen (Arm), in their order along the
  // chain; with armsAlone the curve is theirs alone and the roulette gives
  // way (an outline drawn by wheels).
  std::vector<Arm> arms;
  bool armsAlone = false;

  friend bool operator==(const CurveParams&, const CurveParams&) = default;
};

