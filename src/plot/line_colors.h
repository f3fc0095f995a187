#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/color.h"
#include "base/pointf.h"

struct CurveParams;
struct PlotCurve;
struct Mechanism;

// How a layer's line takes its colours: one (its line colour), along the
// length, a colour a loop (cusp, lobe, petal) or a colour a copy of a
// rosette. The palette's colours are mixed in OKLab.
enum class LineColorMode : int32_t { One, Length, Loop, Copy };
inline constexpr int32_t kLineColorModeCount = 4;

inline constexpr int32_t kMaxLineStops = 8;
inline constexpr int32_t kMaxLineRepeat = 100;
// The most pens a machine's file splits a palette into.
inline constexpr int32_t kMaxLinePens = 8;

struct LinePalette {
  LineColorMode mode = LineColorMode::One;
  std::vector<Color> stops;  // 1 to kMaxLineStops, none Null, outside One
  int32_t repeat = 1;        // along the length: the palette this many times over the line
  bool steps = false;        // hard bands of equal length instead of a smooth ramp

  // Whether the colour changes along one line (not just from copy to copy).
  bool Along() const { return (mode == LineColorMode::Length || mode == LineColorMode::Loop) && stops.size() > 1; }
  bool IsOne() const { return mode == LineColorMode::One; }
  friend bool operator==(const LinePalette&, const LinePalette&) = default;
};

std::string_view LineColorModeKey(LineColorMode mode);  // "one", "length", "loop", "copy"
std::optional<LineColorMode> LineColorModeOfKey(std::string_view key);
const char* LineColorModeLabel(LineColorMode mode);  // translated in the context "Curves"

// The palettes offered by name: "rainbow", "fire", "ocean", "ink".
struct NamedPalette {
  const char* key;
  const char* label;  // translated in the context "Curves"
  std::vector<Color> stops;
};
const std::vector<NamedPalette>& NamedPalettes();

// The palette's colour at t in [0, 1]: smooth, mixed between neighbouring
// stops; in steps, stop floor(t * n).
Color PaletteAt(const LinePalette& palette, double t);

// The palette a layer draws with: its own, or a rosette's ramp from the
// line colour to the last copy's (lastLineColor) as the copy mode of two
// stops; one colour (the line colour) otherwise.
LinePalette EffectivePalette(const CurveParams& params);

// Copy k's line colour of a layer of `copies` copies under `palette`
// (Copy mode: the ramp through the stops; Length or Loop: the first stop).
Color PaletteCopyColor(const LinePalette& palette, Color lineColor, int32_t copy, int32_t copies);

// `pens` colours (1 to kMaxLinePens; 0: one a stop) a machine draws the
// palette with, in drawing order: the stops themselves where there are as
// many, else evenly along the palette from its first colour to its last
// (hard colours, in steps or by loop: as many of the stops).
std::vector<Color> PenColors(const LinePalette& palette, int32_t pens);
// The index of the colour among `pens` nearest `c` in OKLab (the first of equals).
size_t NearestPen(std::span<const Color> pens, Color c);

// The text form "MODE:#c1,#c2,...[:R]" (MODE one, length, loop or copy;
// a colour may be a named palette's key instead of the list); a message
// naming what is wrong when the text is none.
std::optional<LinePalette> ParseLineColors(std::string_view text, std::string* error);
std::string LineColorsText(const LinePalette& palette);
// What is wrong with a palette as a file or the command line gives it:
// empty when nothing is.
std::string CheckLinePalette(const LinePalette& palette);

// What a curve whose colour runs along it needs to colour any of its
// points, its own or a part of them (the animation's): the palette, the
// length of one round of the line and, by loop, where each loop starts in
// point indices (i + fraction along segment i).
struct LineShade {
  LinePalette palette;
  double length = 0;
  std::vector<double> loopStarts;
  std::vector<Pointf> loopPoints;  // the line's point at each loop start, exactly (a cusp's tip)
  int32_t loops = 0;               // a round's loops
  // Along the length, the bands of one colour of one round of the
  // palette: where each starts (from 0, in shares of the round) and its
  // colour. A smooth ramp is its shades kShadeStep apart.
  std::vector<double> bandStarts;
  std::vector<Color> bandColors;
};

// How far apart in OKLab a smooth ramp's shades along a line lie: under
// what the eye tells apart on a line, and few enough that a long line is
// drawn in few runs.
inline constexpr double kShadeStep = 0.02;

// The shade of one copy's line, made from its points as they are drawn;
// null for a line of one colour. `facts` give the loops: their count and
// kind (ComputeCurveFacts of the layer).
std::shared_ptr<const LineShade> MakeLineShade(const LinePalette& palette, const PlotCurve& curve,
                                               int32_t loops, double loopOffset);
// Where the loops start in the turn of the relative phase (0 or a half):
// the family and the kind of loop the facts name.
double LoopOffsetOf(int32_t family, int kind);

// One run of a line in one colour: from points[begin] up to the next run's
// begin (or the last point); consecutive runs share their boundary point.
struct ColorRun {
  size_t begin;
  Color color;
};
struct ShadedLine {
  std::vector<Pointf> points;  // the line's, with a point added where a colour starts mid-segment
  std::vector<ColorRun> runs;
};
// The line's points in runs of one colour: smooth palettes a colour a
// segment (equal ones merged), steps and loops split exactly where the band
// or loop changes.
void ShadeLine(const LineShade& shade, std::span<const Pointf> points, ShadedLine& out);
// The same as one colour a point (the colour of the segment from it on; the
// last point the last segment's).
std::vector<Color> PointColors(const ShadedLine& line);
