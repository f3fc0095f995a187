#include "plot/line_colors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>

#include "plot/curve_facts.h"
#include "plot/curve_params.h"
#include "plot/plot_model.h"
#include "plot/rosette.h"

#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(context, text) text
#endif

namespace {

struct ModeRow {
  std::string_view key;
  const char* label;
};
constexpr ModeRow kModes[kLineColorModeCount] = {
    {"one", QT_TRANSLATE_NOOP("Curves", "One Colour")},
    {"length", QT_TRANSLATE_NOOP("Curves", "Along the Length")},
    {"loop", QT_TRANSLATE_NOOP("Curves", "By Loop")},
    {"copy", QT_TRANSLATE_NOOP("Curves", "By Copy")},
};

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> Split(std::string_view s, char by) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t at = s.find(by);
    parts.push_back(Trimmed(s.substr(0, at)));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}



}  // namespace

std::string_view LineColorModeKey(LineColorMode mode) {
  const int i = int(mode);
  return kModes[i >= 0 && i < kLineColorModeCount ? i : 0].key;
}

const char* LineColorModeLabel(LineColorMode mode) {
  const int i = int(mode);
  return kModes[i >= 0 && i < kLineColorModeCount ? i : 0].label;
}

std::optional<LineColorMode> LineColorModeOfKey(std::string_view key) {
  for (int i = 0; i < kLineColorModeCount; ++i)
    if (kModes[i].key == key) return LineColorMode(i);
  return std::nullopt;
}

const std::vector<NamedPalette>& NamedPalettes() {
  static const std::vector<NamedPalette> palettes = {
      {"rainbow", QT_TRANSLATE_NOOP("Curves", "Rainbow"),
       {Color(228, 26, 28), Color(255, 127, 0), Color(230, 200, 0), Color(77, 175, 74), Color(55, 126, 184),
        Color(152, 78, 163)}},
      {"fire", QT_TRANSLATE_NOOP("Curves", "Fire"),
       {Color(60, 0, 0), Color(190, 20, 0), Color(255, 130, 0), Color(255, 220, 60)}},
      {"ocean", QT_TRANSLATE_NOOP("Curves", "Ocean"),
       {Color(0, 24, 72), Color(0, 90, 160), Color(0, 170, 190), Color(150, 230, 210)}},
      {"ink", QT_TRANSLATE_NOOP("Curves", "Ink"), {Color(0, 0, 0), Color(0, 0, 128), Color(150, 0, 0)}},
  };
  return palettes;
}

Color PaletteAt(const LinePalette& palette, double t) {
  const std::vector<Color>& stops = palette.stops;
  const size_t n = stops.size();
  if (n == 0) return Color::Null();
  if (n == 1) return stops[0];
  if (!(t > 0)) t = 0;
  if (t > 1) t = 1;
  if (palette.steps) return stops[std::min(n - 1, size_t(t * double(n)))];
  const double x = t * double(n - 1);
  const size_t seg = std::min(n - 2, size_t(x));
  return MixOklab(stops[seg], stops[seg + 1], x - double(seg));
}

LinePalette EffectivePalette(const CurveParams& params) {
  if (!params.lineColors.IsOne()) return params.lineColors;
  LinePalette palette;
  if (params.copies > 1 && !params.lineColor.IsNull() && !params.lastLineColor.IsNull()) {
    palette.mode = LineColorMode::Copy;
    palette.stops = {params.lineColor, params.lastLineColor};
  }
  return palette;
}

Color PaletteCopyColor(const LinePalette& palette, Color lineColor, int32_t copy, int32_t copies) {
  if (palette.IsOne() || palette.stops.empty()) return lineColor;
  if (palette.mode != LineColorMode::Copy || copies <= 1) return palette.stops.front();
  // In steps each stop takes a band of copies of about equal size.
  const double t = palette.steps ? (double(copy) + 0.5) / double(copies) : double(copy) / double(copies - 1);
  return PaletteAt(palette, t);
}

std::vector<Color> PenColors(const LinePalette& palette, int32_t pens) {
  const size_t n = palette.stops.size();
  if (n == 0) return {};
  size_t k = pens <= 0 ? n : size_t(std::min(pens, kMaxLinePens));
  // Hard colours give no more inks than they have.
  const bool hard = palette.steps || palette.mode == LineColorMode::Loop;
  if (hard) k = std::min(k, n);
  std::vector<Color> out;
  if (k == n) {
    out = palette.stops;
  } else if (k == 1) {
    out.push_back(palette.stops.front());
  } else {
    for (size_t i = 0; i < k; ++i)
      out.push_back(hard ? palette.stops[size_t(std::lround(double(i) * double(n - 1) / double(k - 1)))]
                         : PaletteAt(palette, double(i) / double(k - 1)));
  }
  // A colour twice is one pen.
  std::vector<Color> unique;
  for (const Color c : out)
    if (std::find(unique.begin(), unique.end(), c) == unique.end()) unique.push_back(c);
  return unique;
}

size_t NearestPen(std::span<const Color> pens, Color c) {
  size_t best = 0;
  double bestDistance = 0;
  for (size_t i = 0; i < pens.size(); ++i) {
    const double d = OklabDistance(pens[i], c);
    if (i == 0 || d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}

std::string CheckLinePalette(const LinePalette& palette) {
  if (palette.IsOne()) return {};
  if (palette.stops.empty() || palette.stops.size() > size_t(kMaxLineStops))
    return "a palette takes 1 to " + std::to_string(kMaxLineStops) + " colours, not " +
           std::to_string(palette.stops.size());
  for (const Color c : palette.stops)
    if (c.IsNull()) return "a palette's colour cannot be none";
  if (palette.repeat < 1 || palette.repeat > kMaxLineRepeat)
    return "the repeat must be a whole number from 1 to " + std::to_string(kMaxLineRepeat) + ", not " +
           std::to_string(palette.repeat);
  return {};
}

std::optional<LinePalette> ParseLineColors(std::string_view text, std::string* error) {
  const auto fail = [error](std::initializer_list<std::string_view> parts) -> std::optional<LinePalette> {
    if (error) {
      error->clear();
      for (const std::string_view part : parts) error->append(part);
    }
    return std::nullopt;
  };
  const std::vector<std::string_view> parts = Split(text, ':');
  const std::optional<LineColorMode> mode = LineColorModeOfKey(parts[0]);
  if (!mode) return fail({"no line colour mode \"", parts[0], "\" (one, length, loop or copy)"});
  LinePalette palette;
  palette.mode = *mode;
  if (*mode == LineColorMode::One) {
    if (parts.size() > 1) return fail({"the mode one takes no colours: the layer's line colour is its colour"});
    return palette;
  }
  if (parts.size() < 2 || parts[1].empty()) return fail({"no colours after \"", parts[0], ":\""});
  for (const std::string_view item : Split(parts[1], ',')) {
    if (const std::optional<Color> c = ParseColorHex(item)) {
      palette.stops.push_back(*c);
      continue;
    }
    const auto& named = NamedPalettes();
    const auto it = std::find_if(named.begin(), named.end(), [&](const NamedPalette& p) { return item == p.key; });
    if (it == named.end())
      return fail({"\"", item, "\" is no colour: #rrggbb, or a palette (rainbow, fire, ocean, ink)"});
    palette.stops.insert(palette.stops.end(), it->stops.begin(), it->stops.end());
  }
  for (size_t i = 2; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    if (part == "steps" || part == "smooth") {
      palette.steps = part == "steps";
      continue;
    }
    int32_t r = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), r);
    if (ec != std::errc() || end != part.data() + part.size())
      return fail({"\"", part, "\" is no repeat: a whole number from 1 to 100, or steps or smooth"});
    palette.repeat = r;
  }
  if (const std::string message = CheckLinePalette(palette); !message.empty()) return fail({message});
  return palette;
}

std::string LineColorsText(const LinePalette& palette) {
  std::string out(LineColorModeKey(palette.mode));
  if (palette.IsOne()) return out;
  out += ':';
  for (size_t i = 0; i < palette.stops.size(); ++i) {
    if (i > 0) out += ',';
    AppendColorHex(out, palette.stops[i]);
  }
  if (palette.repeat != 1) {
    out += ':';
    out += std::to_string(palette.repeat);
  }
  if (palette.steps) out += ":steps";
  return out;
}

double LoopOffsetOf(int32_t family, int kind) {
  // The line starts with the arm pointing away from the base centre: on a
  // wheel inside that is at a cusp, outside half a turn from one. A loop
  // lies where the arm points to the wheel's contact, so its ends lie half
  // a turn from there; a lobe or petal is centred on the start.
  const bool inner = IsInner(family);
  switch (FeatureKind(kind)) {
    case FeatureKind::Cusps: return inner ? 0.0 : 0.5;
    case FeatureKind::Loops: return inner ? 0.5 : 0.0;
    case FeatureKind::Lobes:
    case FeatureKind::Petals:
    case FeatureKind::None: break;
  }
  return 0.5;
}

std::shared_ptr<const LineShade> MakeLineShade(const LinePalette& palette, const PlotCurve& curve, int32_t loops,
                                               double loopOffset) {
  if (!palette.Along()) return nullptr;
  auto shade = std::make_shared<LineShade>();
  shade->palette = palette;
  if (palette.mode == LineColorMode::Length) {
    const std::vector<Color>& stops = palette.stops;
    const size_t n = stops.size();
    if (palette.steps) {
      for (size_t k = 0; k < n; ++k) {
        shade->bandStarts.push_back(double(k) / double(n));
        shade->bandColors.push_back(stops[k]);
      }
    } else {
      // Each shade from the middle between its place and the one before.
      double before = 0;
      for (size_t i = 0; i + 1 < n; ++i) {
        const int32_t m =
            std::max(1, int32_t(std::ceil(OklabDistance(stops[i], stops[i + 1]) / kShadeStep)));
        for (int32_t j = i == 0 ? 0 : 1; j <= m; ++j) {
          const double at = (double(i) + double(j) / double(m)) / double(n - 1);
          shade->bandStarts.push_back(shade->bandColors.empty() ? 0.0 : (before + at) / 2);
          shade->bandColors.push_back(MixOklab(stops[i], stops[i + 1], double(j) / double(m)));
          before = at;
        }
      }
    }
  }
  std::vector<Pointf> once;
  const std::span<const Pointf> round = OnceRound(curve, once);
  for (size_t i = 1; i < round.size(); ++i)
    shade->length += std::hypot(round[i].x - round[i - 1].x, round[i].y - round[i - 1].y);
  if (palette.mode == LineColorMode::Loop && loops > 0) {
    shade->loops = loops;
    const Mechanism& m = curve.rolling;
    const size_t n = curve.points.size();
    const bool sampled = m.samples > 1 && n == size_t(m.samples) + 1;
    const double closes = sampled ? m.sweep / double(std::max(1, m.tracings)) : 0.0;
    // The relative phase in turns at point i: `loops` turns a round.
    const auto phase = [&](size_t i) {
      if (sampled && closes != 0.0) return m.SampleAngle(int32_t(i)) / closes * double(loops);
      return n > 1 ? double(i) / double(n - 1) * double(loops) : 0.0;
    };
    double lo = phase(0);
    for (size_t i = 0; i + 1 < n; ++i) {
      const double hi = phase(i + 1);
      const double a = std::min(lo, hi), b = std::max(lo, hi);
      // Each j + offset in (a, b], as a place on the segment.
      for (double j = std::ceil(a - loopOffset); j + loopOffset <= b; ++j) {
        const double at = j + loopOffset;
        if (!(at > a)) continue;
        const double f = b > a ? (at - lo) / (hi - lo) : 1.0;
        shade->loopStarts.push_back(double(i) + f);
        // The tip itself, which lies between two samples, not on their chord.
        const Pointf& p = curve.points[i];
        const Pointf& q = curve.points[i + 1];
        shade->loopPoints.push_back(sampled && closes != 0.0 && f > 0 && f < 1
                                        ? m.Pen(at / double(loops) * closes)
                                        : Pointf{p.x + (q.x - p.x) * f, p.y + (q.y - p.y) * f});
      }
      lo = hi;
    }
  }
  return shade;
}

namespace {

// The colour of the line by loop at point place x.
Color LoopColor(const LineShade& shade, double x) {
  const size_t k = size_t(std::upper_bound(shade.loopStarts.begin(), shade.loopStarts.end(), x) -
                          shade.loopStarts.begin());
  const size_t n = shade.palette.stops.size();
  const size_t loop = shade.loops > 0 ? k % size_t(shade.loops) : 0;
  return shade.palette.stops[loop % n];
}

}  // namespace

void ShadeLine(const LineShade& shade, std::span<const Pointf> points, ShadedLine& out) {
  out.points.clear();
  out.runs.clear();
  if (points.empty()) return;
  out.points.reserve(points.size() + 16);
  out.points.push_back(points[0]);
  const auto add = [&out](Pointf p, Color c) {
    // The piece that ends at p is in c.
    if (out.runs.empty() || !(out.runs.back().color == c)) out.runs.push_back({out.points.size() - 1, c});
    out.points.push_back(p);
  };
  const bool byLoop = shade.palette.mode == LineColorMode::Loop;
  // Along the length: the place in rounds of the palette (u), and the band
  // it is in, round `round`, band `band`; the next band starts at `next`.
  const std::vector<double>& starts = shade.bandStarts;
  const double perUnit = shade.length > 0 ? double(shade.palette.repeat) / shade.length : 0.0;
  const size_t bands = starts.size();
  double round = 0;
  size_t band = 0;
  const auto nextStart = [&] { return band + 1 < bands ? round + starts[band + 1] : round + 1.0; };
  const auto bandColor = [&] { return bands > 0 ? shade.bandColors[band] : shade.palette.stops.front(); };
  double u = 0;
  size_t nextLoop = 0;
  std::vector<std::pair<double, Color>> cuts;  // where on the segment a colour starts, and it
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const Pointf a = points[i], b = points[i + 1];
    cuts.clear();
    Color first;
    if (byLoop) {
      while (nextLoop < shade.loopStarts.size() && shade.loopStarts[nextLoop] <= double(i)) ++nextLoop;
      for (size_t k = nextLoop; k < shade.loopStarts.size() && shade.loopStarts[k] < double(i + 1); ++k)
        cuts.push_back({shade.loopStarts[k] - double(i), LoopColor(shade, shade.loopStarts[k])});
      first = LoopColor(shade, cuts.empty() ? double(i) + 0.5 : double(i) + cuts.front().first / 2);
    } else {
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      const double end = u + length * perUnit;
      first = bandColor();
      if (bands > 0 && end > u) {
        for (double at = nextStart(); at < end; at = nextStart()) {
          if (++band == bands) band = 0, round += 1.0;
          cuts.push_back({(at - u) / (end - u), bandColor()});
        }
      }
      u = end;
    }
    Color c = first;
    for (size_t k = 0; k < cuts.size(); ++k) {
      const double to = cuts[k].first;
      if (to > 0) {
        Pointf p{a.x + (b.x - a.x) * to, a.y + (b.y - a.y) * to};
        if (byLoop && nextLoop + k < shade.loopPoints.size()) p = shade.loopPoints[nextLoop + k];
        add(p, c);
      }
      c = cuts[k].second;
    }
    add(b, c);
  }
  if (out.runs.empty()) out.runs.push_back({0, byLoop ? LoopColor(shade, 0) : bandColor()});
}

std::vector<Color> PointColors(const ShadedLine& line) {
  std::vector<Color> colors(line.points.size());
  for (size_t r = 0; r < line.runs.size(); ++r) {
    const size_t end = r + 1 < line.runs.size() ? line.runs[r + 1].begin : line.points.size();
    std::fill(colors.begin() + std::ptrdiff_t(line.runs[r].begin), colors.begin() + std::ptrdiff_t(end),
              line.runs[r].color);
  }
  if (colors.size() >= 2) colors.back() = colors[colors.size() - 2];
  return colors;
}
