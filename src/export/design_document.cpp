#include "export/design_document.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/atomic_file.h"
#include "base/color.h"
#include "base/regular_file.h"
#include "base/xml_text.h"
#include "export/xml_element.h"
#include "paint/svg_painter.h"
#include "plot/blend_layer.h"
#include "settings/settings_file.h"

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Our document nests four deep; anything deeper is not ours and is dropped
// while parsing, so that a deep file costs no memory for its depth.
constexpr int kMaxDepth = 8;

// A null colour is written as JSON null, which ColorOf turns back into Color::Null().
OrderedJson ColorJson(Color c) { return c.IsNull() ? OrderedJson(nullptr) : OrderedJson(ColorHex(c)); }

// Whole radii read as whole numbers.
OrderedJson NumberJson(double v) {
  // The bound lies below 2^53, so the cast is exact: 12.0 is written as 12, while 2.5 stays 2.5.
  // Infinities and NaN must not reach the cast, which is undefined for them.
  if (std::isfinite(v) && v == std::trunc(v) && std::abs(v) < 9.0e15) return OrderedJson(int64_t(v));
  return OrderedJson(v);
}

OrderedJson InputJson(const LayerInput& input, const CurveParams& p) {
  return input.Visit(Overloaded{
      [&](const ChoiceInput& c) { return OrderedJson(std::string(c.key(p.*c.member))); },
      [&](const RealInput& r) { return NumberJson(p.*r.member); },
      [&](const WholeInput& w) { return OrderedJson(p.*w.member); },
      [&](const ColorInput& c) { return ColorJson(p.*c.member); },
      [&](const ColorPairInput& c) { return OrderedJson::array({ColorJson(p.*c.first), ColorJson(p.*c.second)}); },
      [&](const FlagInput& f) { return OrderedJson(p.*f.member); },
      [&](const PaletteInput& c) {
        const LinePalette& palette = p.*c.member;
        OrderedJson colors;
        colors["mode"] = LineColorModeKey(palette.mode);
        OrderedJson stops = OrderedJson::array();
        for (const Color s : palette.stops) stops.push_back(ColorHex(s));
        colors["stops"] = std::move(stops);
        colors["repeat"] = palette.repeat;
        colors["steps"] = palette.steps;
        return colors;
      },
  });
}

// A path's points: one outline as a list of [x, y], several as a list of
// such lists.
OrderedJson OutlineJson(const TrackOutline& outline) {
  auto contour = [](const TrackOutline::Contour& c) {
    OrderedJson points = OrderedJson::array();
    for (const Pointf& q : c) points.push_back(OrderedJson::array({NumberJson(q.x), NumberJson(q.y)}));
    return points;
  };
  if (outline.Count() == 1) return contour(outline.Contours()[0]);
  OrderedJson all = OrderedJson::array();
  for (const TrackOutline::Contour& c : outline.Contours()) all.push_back(contour(c));
  return all;
}

// The members of a group as a default layer holds them.
OrderedJson GroupDefaults(std::string_view group) {
  const CurveParams defaults;
  OrderedJson j = OrderedJson::object();
  // Built through InputJson, like the group it is compared with in DesignDocumentText, so that
  // equal values give equal JSON.
  for (const LayerInput& input : kLayerInputs)
    if (input.group && input.group == group) j[std::string(input.key)] = InputJson(input, defaults);
  return j;
}

// The blend as the document holds it: its guides, then the steps' or the
// waves' members, the turn and the last colour only where set.
OrderedJson BlendJson(const Blend& b) {
  OrderedJson j;
  j["from"] = b.from;
  j["to"] = b.to;
  j["by"] = BlendByKey(b.by);
  if (b.wave) {
    j["waves"] = b.waves;
    j["lines"] = b.lines;
    j["shape"] = BlendShapeKey(b.shape);
    j["loop"] = NumberJson(b.loop);
  } else {
    j["steps"] = b.steps;
    j["ends"] = b.ends;
  }
  if (b.turnStep != 0) j["turnStep"] = NumberJson(b.turnStep);
  if (!b.lastLineColor.IsNull()) j["lastLineColor"] = ColorJson(b.lastLineColor);
  return j;
}

// Carries the path of the offending member and the type it should have had up to
// ParseJsonDocument, which refuses the document with both.
struct WrongType {
  std::string where, expected;
};

class Reader {
 public:
  std::vector<std::string> corrections;
  // Set by ReadLayer before it reads any input, since WholeInput, ColorOf and ReadInput name the
  // layer through it.
  std::string said_;  // the layer being read, as corrections name it

  void Correct(const std::string& where, const std::string& what) {
    corrections.push_back(where + ": " + what);
  }

  // The member `key` of `object` if present (null counts only for colours).
  static const Json* Member(const Json& object, const char* key) {
    // A member that is null is still returned, so a null where a boolean or a number belongs is
    // refused as a wrong type and not taken for missing.
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
  }

  static bool Bool(const Json& object, const char* key, const std::string& at, bool fallback) {
    const Json* v = Member(object, key);
    if (!v) return fallback;
    if (!v->is_boolean()) throw WrongType{at + key, "true or false"};
    return v->get<bool>();
  }

  static double Number(const Json& object, const char* key, const std::string& at, double fallback) {
    const Json* v = Member(object, key);
    if (!v) return fallback;
    if (!v->is_number()) throw WrongType{at + key, "a number"};
    return v->get<double>();
  }

  // A whole number of the int32 range but its least value, the Null of an
  // integer field; nothing for one outside it, which the caller corrects
  // and says.
  static std::optional<int32_t> Whole(const Json& v, const std::string& where) {
    constexpr int64_t kHigh = std::numeric_limits<int32_t>::max();
    // Asked before is_number_integer, which is true of unsigned numbers as well: one above the
    // int64 range would turn negative in the signed branch.
    if (v.is_number_unsigned()) {
      const uint64_t u = v.get<uint64_t>();
      if (u > uint64_t(kHigh)) return std::nullopt;
      return int32_t(u);
    }
    if (v.is_number_integer()) {
      const int64_t i = v.get<int64_t>();
      if (i < -kHigh || i > kHigh) return std::nullopt;
      return int32_t(i);
    }
    if (v.is_number_float()) {
      const double d = v.get<double>();
      // 5.0 counts as 5, while 5.5 falls through to the throw. The size is checked before the
      // cast, which is undefined for a value that int32_t cannot hold.
      if (d == std::trunc(d)) {
        if (std::abs(d) > double(kHigh)) return std::nullopt;
        return int32_t(d);
      }
    }
    throw WrongType{where, "a whole number"};
  }

  // A layer's whole number; one out of the int32 range is put into the
  // input's range and said with that range, as the command line says it.
  void ReadWhole(const Json& object, const std::string& at, const LayerInput& input, int32_t& whole) {
    const Json* v = Member(object, input.key.data());
    if (!v) return;
    if (const std::optional<int32_t> w = Whole(*v, at + input.key.data())) {
      whole = *w;
      return;
    }
    double fixed = v->get<double>();
    input.Clamp(fixed);
    whole = int32_t(fixed);
    const std::string label = input.label;
    Correct(said_, label + " " + LayerInput::NumberText(v->get<double>()) + " is out of range; " + label +
                       " takes whole numbers from " + LayerInput::NumberText(input.low) + " to " +
                       LayerInput::NumberText(input.high) + "; corrected to " + LayerInput::NumberText(fixed));
  }

  // Null is a valid colour here and gives no correction. A string that is no colour gives the
  // fallback and a correction; any other type throws.
  Color ColorOf(const Json& v, const std::string& where, Color fallback) {
    if (v.is_null()) return Color::Null();
    if (!v.is_string()) throw WrongType{where, "a colour \"#rrggbb\" or null"};
    const std::string s = v.get<std::string>();
    if (const std::optional<Color> color = ParseColorHex(s)) return *color;
    // Said of the layer, the member named as in the file.
    const size_t dot = where.find('.');
    Correct(said_, "\"" + s + "\" is no colour for " + where.substr(dot == std::string::npos ? 0 : dot + 1) +
                       "; " + (fallback.IsNull() ? std::string("null") : ColorHex(fallback)) + " is used");
    return fallback;
  }

  Color ColorMember(const Json& object, const char* key, const std::string& at, Color fallback) {
    const Json* v = Member(object, key);
    return v ? ColorOf(*v, at + key, fallback) : fallback;
  }

  void ColorPair(const Json& object, const char* key, const std::string& at, Color& first, Color& second) {
    const Json* v = Member(object, key);
    if (!v) return;
    if (!v->is_array() || v->size() != 2) throw WrongType{at + key, "a list of two colours"};
    // Each colour falls back to its own present value, so one bad entry does not disturb the
    // other.
    first = ColorOf((*v)[0], at + key + "[0]", first);
    second = ColorOf((*v)[1], at + key + "[1]", second);
  }

  void ReadChoice(const Json& j, const std::string& at, const ChoiceInput& choice, const char* key, int32_t& v) {
    const Json* member = Member(j, key);
    if (!member) return;
    if (!member->is_string()) throw WrongType{at + key, choice.expected};
    const std::string k = member->get<std::string>();
    if (const std::optional<int32_t> found = choice.OfKey(k))
      v = *found;
    else
      Correct(said_, std::string("no ") + choice.noun + " \"" + k + "\"; " + std::string(choice.key(v)) + " is used");
  }

  void ReadInput(const Json& j, const std::string& at, const LayerInput& input, CurveParams& p) {
    const char* key = input.key.data();
    input.Visit(Overloaded{
        [&](const ChoiceInput& c) { ReadChoice(j, at, c, key, p.*c.member); },
        [&](const RealInput& r) { p.*r.member = Number(j, key, at, p.*r.member); },
        [&](const WholeInput& w) { ReadWhole(j, at, input, p.*w.member); },
        [&](const ColorInput& c) { p.*c.member = ColorMember(j, key, at, p.*c.member); },
        [&](const ColorPairInput& c) { ColorPair(j, key, at, p.*c.first, p.*c.second); },
        [&](const FlagInput& f) { p.*f.member = Bool(j, key, at, p.*f.member); },
        [&](const PaletteInput& c) {
          if (const Json* colors = Member(j, key)) p.*c.member = ReadLineColors(*colors, at + key);
        },
    });
  }

  // "lineColors": {"mode": ..., "stops": [...], "repeat": R, "steps": b};
  // a bad value refuses the file, as a palette cannot be guessed.
  static LinePalette ReadLineColors(const Json& j, const std::string& at) {
    if (!j.is_object()) throw WrongType{at, "an object"};
    LinePalette palette;
    const Json* mode = Member(j, "mode");
    const char* modes = "\"length\", \"loop\" or \"copy\"";
    if (!mode || !mode->is_string()) throw WrongType{at + ".mode", modes};
    const std::optional<LineColorMode> m = LineColorModeOfKey(mode->get<std::string>());
    if (!m || *m == LineColorMode::One) throw WrongType{at + ".mode", modes};
    palette.mode = *m;
    const Json* stops = Member(j, "stops");
    const std::string many = "a list of 1 to " + std::to_string(kMaxLineStops) + " colours \"#rrggbb\"";
    if (!stops || !stops->is_array() || stops->empty() || stops->size() > size_t(kMaxLineStops))
      throw WrongType{at + ".stops", many};
    for (size_t i = 0; i < stops->size(); ++i) {
      const Json& s = (*stops)[i];
      const std::optional<Color> c = s.is_string() ? ParseColorHex(s.get<std::string>()) : std::nullopt;
      if (!c) throw WrongType{at + ".stops[" + std::to_string(i) + "]", "a colour \"#rrggbb\""};
      palette.stops.push_back(*c);
    }
    if (const Json* repeat = Member(j, "repeat")) {
      const std::string whole = "a whole number from 1 to " + std::to_string(kMaxLineRepeat);
      if (!repeat->is_number()) throw WrongType{at + ".repeat", whole};
      const std::optional<int32_t> r = Whole(*repeat, at + ".repeat");
      if (!r || *r < 1 || *r > kMaxLineRepeat) throw WrongType{at + ".repeat", whole};
      palette.repeat = *r;
    }
    palette.steps = Bool(j, "steps", at + ".", false);
    return palette;
  }

  // An arm's numbers (kArmFields) in their ranges, or the file is refused:
  // they are not the panel's, which a file may hold out of range.
  static std::vector<Arm> ReadArms(const Json& layer, const std::string& at) {
    std::vector<Arm> arms;
    const Json* list = Member(layer, "arms");
    if (!list) return arms;
    const std::string most = "a list of at most " + std::to_string(kMaxArms) + " arms";
    if (!list->is_array() || list->size() > size_t(kMaxArms)) throw WrongType{at + "arms", most};
    for (size_t k = 0; k < list->size(); ++k) {
      const std::string arm = at + "arms[" + std::to_string(k) + "]";
      const Json& j = (*list)[k];
      if (!j.is_object()) throw WrongType{arm, "an object"};
      Arm a;
      for (const ArmField& field : kArmFields) {
        const Json* v = Member(j, field.key);
        if (!v && !field.required) continue;
        const double d = v && v->is_number() ? v->get<double>() : std::nan("");
        if (!(d >= field.low && d <= field.high) || (field.whole && d != std::trunc(d)))
          throw WrongType{arm + "." + field.key, ArmFieldExpected(field)};
        field.set(a, d);
      }
      arms.push_back(a);
    }
    return arms;
  }

  // A point [x, y] of finite numbers.
  static Pointf PointOf(const Json& v, const std::string& where) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
      throw WrongType{where, "a point [x, y]"};
    return {v[0].get<double>(), v[1].get<double>()};
  }

  // The path's outline: one list of points or a list of them, closed.
  void ReadOutline(const Json& layer, const std::string& at, CurveParams& p) {
    const Json* track = Member(layer, "track");
    const Json* points = track ? Member(*track, "points") : nullptr;
    const std::string where = at + "track.points";
    if (!points) {
      Correct(said_, "a path track without points; the circle is used");
      p.track = TrackCircle;
      return;
    }
    if (!points->is_array()) throw WrongType{where, "a list of points [x, y]"};
    if (!Bool(*track, "closed", at + "track.", true))
      Correct(said_, "the path is closed: the wheel goes round it");
    const bool several = !points->empty() && (*points)[0].is_array() && !(*points)[0].empty() &&
                         (*points)[0][0].is_array();
    std::vector<TrackOutline::Contour> contours;
    size_t total = 0;
    auto read = [&](const Json& list, const std::string& listWhere) {
      if (!list.is_array()) throw WrongType{listWhere, "a list of points [x, y]"};
      TrackOutline::Contour c;
      for (size_t k = 0; k < list.size(); ++k) {
        const Pointf q = PointOf(list[k], listWhere + "[" + std::to_string(k) + "]");
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) continue;
        if (++total > kMaxOutlinePoints) return;
        c.push_back(q);
      }
      if (c.size() >= 3) contours.push_back(std::move(c));
    };
    if (several) {
      for (size_t i = 0; i < points->size() && contours.size() < kMaxOutlineContours; ++i)
        read((*points)[i], where + "[" + std::to_string(i) + "]");
      if (points->size() > kMaxOutlineContours)
        Correct(said_, "more than " + std::to_string(kMaxOutlineContours) + " outlines; the first are used");
    } else {
      read(*points, where);
    }
    if (total > kMaxOutlinePoints)
      Correct(said_, "more than " + std::to_string(kMaxOutlinePoints) + " points; the first are used");
    if (contours.empty()) {
      Correct(said_, "a path of fewer than three points; the circle is used");
      p.track = TrackCircle;
      return;
    }
    p.trackOutline = TrackOutline(std::move(contours));
  }

  Layer ReadLayer(const Json& j, int index) {
    const std::string at = "layers[" + std::to_string(index) + "].";
    if (!j.is_object()) throw WrongType{"layers[" + std::to_string(index) + "]", "an object"};
    const std::string said = "layer " + std::to_string(index + 1);
    said_ = said;
    Layer layer;
    CurveParams& p = layer.params;
    if (const Json* name = Member(j, "name")) {
      if (!name->is_string()) throw WrongType{at + "name", "a text"};
      layer.name = name->get<std::string>();
    }
    const std::string given = layer.name;
    layer.name = TrimmedName(given);
    if (layer.name.empty()) {
      layer.name = "Curve " + std::to_string(index + 1);
      if (Member(j, "name")) Correct(said, "a blank name; \"" + layer.name + "\" is used");
    } else if (layer.name != given) {
      Correct(said, "the blanks around the name taken off; \"" + layer.name + "\" is used");
    }
    layer.visible = Bool(j, "visible", at, true);
    for (const LayerInput& input : kLayerInputs) {
      if (!input.group) {
        ReadInput(j, at, input, p);
        continue;
      }
      const Json* group = Member(j, input.group);
      if (!group) continue;
      if (!group->is_object()) throw WrongType{at + input.group, "an object"};
      ReadInput(*group, at + input.group + ".", input, p);
    }
    p.arms = ReadArms(j, at);
    p.armsAlone = Bool(j, "armsAlone", at, false);
    if (p.armsAlone && p.arms.empty()) throw WrongType{at + "armsAlone", "false where the layer has no arms"};

    if (p.track == TrackClosedPath) ReadOutline(j, at, p);

    // The panel's corrections, said as the command line says them; the
    // draw radius is judged whatever the family.
    const NormalisedParams n = NormaliseParams(p, true);
    for (size_t i = 0; i < kLayerInputs.size(); ++i) {
      const LayerInput& input = kLayerInputs[i];
      if (const std::optional<double>& fixed = n.corrections.values[i])
        Correct(said, std::string(input.label) + " " + LayerInput::NumberText(input.Number(p)) + " corrected to " +
                          LayerInput::NumberText(*fixed));
    }
    p = n.params;
    if (const Json* blend = Member(j, "blend")) layer.blend = ReadBlend(*blend, at + "blend.");
    return layer;
  }

  // A whole number of the blend, corrected into [low, high] and said.
  int32_t BlendWhole(const Json& j, const char* key, const std::string& at, int32_t fallback, int32_t low,
                     int32_t high) {
    const Json* v = Member(j, key);
    if (!v) return fallback;
    const std::optional<int32_t> whole = Whole(*v, at + key);
    const double given = whole ? double(*whole) : v->get<double>();
    const double fixed = std::clamp(given, double(low), double(high));
    if (fixed != given)
      Correct(said_, std::string("blend ") + key + " " + LayerInput::NumberText(given) + " corrected to " +
                         LayerInput::NumberText(fixed));
    return int32_t(fixed);
  }

  double BlendReal(const Json& j, const char* key, const std::string& at, double fallback, double low, double high) {
    const double given = Number(j, key, at, fallback);
    const double fixed = std::clamp(given, low, high);
    if (fixed != given)
      Correct(said_, std::string("blend ") + key + " " + LayerInput::NumberText(given) + " corrected to " +
                         LayerInput::NumberText(fixed));
    return fixed;
  }

  Blend ReadBlend(const Json& j, const std::string& at) {
    if (!j.is_object()) throw WrongType{at.substr(0, at.size() - 1), "an object"};
    Blend b;
    for (const char* key : {"from", "to"}) {
      const Json* v = Member(j, key);
      if (!v) throw WrongType{at + key, "a layer's index"};
      const std::optional<int32_t> index = v->is_number() ? Whole(*v, at + key) : std::nullopt;
      if (!index) throw WrongType{at + key, "a layer's index"};
      (std::string_view(key) == "from" ? b.from : b.to) = *index;
    }
    if (const Json* by = Member(j, "by")) {
      const std::optional<BlendBy> found = by->is_string() ? BlendByOfKey(by->get<std::string>()) : std::nullopt;
      if (!found) throw WrongType{at + "by", "\"t\" or \"length\""};
      b.by = *found;
    }
    b.wave = Member(j, "waves") != nullptr;
    if (b.wave) {
      b.waves = BlendWhole(j, "waves", at, b.waves, kMinBlendWaves, kMaxBlendWaves);
      b.lines = BlendWhole(j, "lines", at, b.lines, kMinBlendLines, kMaxBlendLines);
      if (const Json* shape = Member(j, "shape")) {
        const std::optional<BlendShape> found =
            shape->is_string() ? BlendShapeOfKey(shape->get<std::string>()) : std::nullopt;
        if (!found) throw WrongType{at + "shape", "\"sine\" or \"triangle\""};
        b.shape = *found;
      }
      b.loop = BlendReal(j, "loop", at, b.loop, kMinBlendLoop, kMaxBlendLoop);
    } else {
      b.steps = BlendWhole(j, "steps", at, b.steps, kMinBlendSteps, kMaxBlendSteps);
      b.ends = Bool(j, "ends", at, b.ends);
    }
    b.turnStep = BlendReal(j, "turnStep", at, b.turnStep, -kMaxBlendTurnStep, kMaxBlendTurnStep);
    b.lastLineColor = ColorMember(j, "lastLineColor", at, b.lastLineColor);
    return b;
  }
};

}  // namespace

std::string DesignDocumentText(const Design& design) {
  OrderedJson doc;
  doc["format"] = kDesignFormat;
  doc["version"] = kDesignVersion;
  doc["zoomToFit"] = design.zoomToFit;
  doc["selected"] = design.Selected();
  OrderedJson layers = OrderedJson::array();
  for (const Layer& layer : design.Layers()) {
    const CurveParams& p = layer.params;
    OrderedJson j;
    j["name"] = layer.name;
    j["visible"] = layer.visible;
    // A group of inputs all at their defaults is left out: such a layer is
    // written as before the group existed.
    std::vector<std::pair<const char*, OrderedJson>> groups;
    for (const LayerInput& input : kLayerInputs) {
      if (!input.group) {
        // One colour is written as before palettes: not at all.
        if (const auto* palette = std::get_if<PaletteInput>(&input.value); palette && (p.*palette->member).IsOne())
          continue;
        j[std::string(input.key)] = InputJson(input, p);
        continue;
      }
      if (groups.empty() || std::string_view(groups.back().first) != input.group)
        groups.emplace_back(input.group, OrderedJson::object());
      groups.back().second[std::string(input.key)] = InputJson(input, p);
    }
    for (auto& [name, group] : groups) {
      // The circle is the track of a layer without one.
      if (std::string_view(name) == "track" ? p.track == TrackCircle : group == GroupDefaults(name)) continue;
      if (std::string_view(name) == "track" && p.track == TrackClosedPath) {
        group["points"] = OutlineJson(p.trackOutline);
        group["closed"] = true;
      }
      j[name] = std::move(group);
    }
    // A layer without arms is written as before they existed.
    if (!p.arms.empty()) {
      OrderedJson arms = OrderedJson::array();
      for (const Arm& arm : p.arms) {
        OrderedJson j = OrderedJson::object();
        for (const ArmField& field : kArmFields) j[field.key] = NumberJson(field.get(arm));
        arms.push_back(std::move(j));
      }
      j["arms"] = std::move(arms);
      if (p.armsAlone) j["armsAlone"] = true;
    }
    if (layer.blend) j["blend"] = BlendJson(*layer.blend);
    layers.push_back(std::move(j));
  }
  doc["layers"] = std::move(layers);
  // A name that is not UTF-8 (it came from elsewhere) keeps its readable part.
  return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

namespace {

constexpr std::string_view kMetadataElement = "metadata";

// The document with U+FFFE and U+FFFF, which XML does not allow, written as
// JSON escapes, so that a name keeps them. The document is UTF-8 (it is
// written so), where they can stand only inside strings.
std::string WithXmlCharacters(const std::string& json) {
  std::string out;
  out.reserve(json.size());
  for (size_t i = 0; i < json.size(); ++i) {
    // Both characters take three bytes, EF BF BE and EF BF BF. The loop skips two here and the
    // third by its own step. Left raw, they would be dropped by AppendXmlText.
    if (json.compare(i, 2, "\xef\xbf") == 0 && i + 2 < json.size() &&
        (json[i + 2] == '\xbe' || json[i + 2] == '\xbf')) {
      out += json[i + 2] == '\xbe' ? "\\ufffe" : "\\uffff";
      i += 2;
    } else {
      out += json[i];
    }
  }
  return out;
}

}  // namespace

std::string SvgDesignElement(const Design& design) {
  std::string element = "<";
  element.append(kMetadataElement).append(" id=\"").append(kSvgDesignId).append("\">");
  AppendXmlText(element, WithXmlCharacters(DesignDocumentText(design)));
  element.append("</").append(kMetadataElement).append(">");
  element += '\n';
  return element;
}

std::string SvgWithDesign(std::string svg, const Design& design) {
  const size_t open = svg.find("<svg");
  if (open == std::string::npos) return svg;
  const size_t close = svg.find('>', open);
  if (close == std::string::npos) return svg;
  const std::string element = SvgDesignElement(design);
  const size_t at = close + 1 < svg.size() && svg[close + 1] == '\n' ? close + 2 : close + 1;
  svg.insert(at, element);
  return svg;
}

std::string DesignTextOfSvg(std::string_view svg) {
  return XmlElementText(svg, kMetadataElement, kSvgDesignId).value_or(std::string());
}

namespace {
// Declared ahead because ParseDesignDocument calls it before its definition.
DesignReadResult ParseJsonDocument(std::string_view text);
}  // namespace

DesignReadResult ParseDesignDocument(std::string_view text) {
  {
    // An SVG is read for the document it carries.
    std::string_view rest = text;
    // The byte order mark and blanks are passed over only to find the first character; a JSON
    // document goes to the parser as it came.
    if (rest.substr(0, 3) == "\xef\xbb\xbf") rest.remove_prefix(3);
    const size_t first = rest.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && rest[first] == '<') {
      const std::string carried = DesignTextOfSvg(rest);
      if (carried.empty()) {
        DesignReadResult result;
        result.error = Error(ErrorCode::kDesignForeignSvg);
        return result;
      }
      // Read as JSON only: what an SVG carries is never an SVG again.
      return ParseJsonDocument(carried);
    }
  }
  return ParseJsonDocument(text);
}

namespace {

DesignReadResult ParseJsonDocument(std::string_view text) {
  DesignReadResult result;
  const auto fail = [&result](Error error) {
    result.error = std::move(error);
    result.corrections.clear();
    result.design = Design();
    return result;
  };

  Json doc;
  try {
    doc = Json::parse(
        text.begin(), text.end(),
        [](int depth, Json::parse_event_t, Json&) { return depth <= kMaxDepth; }, true, false);
  } catch (const Json::exception& e) {
    return fail(Error::WithDetail(ErrorCode::kDesignNotJson, e.what()));
  }
  if (!doc.is_object()) return fail(Error(ErrorCode::kDesignWrongFormat));
  const Json* format = Reader::Member(doc, "format");
  if (!format || !format->is_string() || format->get<std::string>() != kDesignFormat)
    return fail(Error(ErrorCode::kDesignWrongFormat));

  Reader reader;
  try {
    if (const Json* version = Reader::Member(doc, "version")) {
      if (!version->is_number()) throw WrongType{"version", "a whole number"};
      if (version->get<double>() > kDesignVersion)
        return fail(Error::WithDetail(ErrorCode::kDesignNewerVersion, version->dump()));
    }
    Design design;
    design.zoomToFit = Reader::Bool(doc, "zoomToFit", "", false);
    // A selection past the int32 range is past every layer: the nearest end.
    std::optional<int32_t> selected = 0;
    const Json* selectedMember = Reader::Member(doc, "selected");
    if (selectedMember) selected = Reader::Whole(*selectedMember, "selected");
    std::vector<Layer> layers;
    if (const Json* list = Reader::Member(doc, "layers")) {
      if (!list->is_array()) throw WrongType{"layers", "a list of layers"};
      if (list->size() > size_t(Design::kMaxLayers))
        return fail(Error::WithNumber(ErrorCode::kDesignTooManyLayers, int64_t(list->size()), Design::kMaxLayers));
      for (size_t i = 0; i < list->size(); ++i)
        layers.push_back(reader.ReadLayer((*list)[i], int(i)));
    }
    if (layers.empty()) {
      reader.Correct("layers", "none; one layer of the defaults is used");
      layers.push_back(Design().At(0));
    }
    const int32_t last = int32_t(layers.size() - 1);
    int32_t chosen = 0;
    if (!selected) {
      chosen = selectedMember->get<double>() < 0 ? 0 : last;
      reader.Correct("selected", LayerInput::NumberText(selectedMember->get<double>()) + " corrected to " +
                                     std::to_string(chosen));
    } else {
      chosen = std::clamp(*selected, int32_t(0), last);
      if (chosen != *selected)
        reader.Correct("selected", std::to_string(*selected) + " corrected to " + std::to_string(chosen));
    }
    if (const std::optional<BlendFault> fault = BlendReferenceFault(layers))
      return fail(Error::WithDetail(ErrorCode::kDesignBlend, fault->text));
    design.Assign(std::move(layers), int(chosen));
    result.design = std::move(design);
  } catch (const WrongType& e) {
    return fail(Error::WithDetail(ErrorCode::kDesignWrongType, e.where, e.expected));
  }
  result.corrections = std::move(reader.corrections);
  return result;
}

}  // namespace

DesignReadResult ReadDesignFile(const std::string& path) {
  // Opened without blocking: a pipe in the file's place must not hang the
  // window (the design beside the settings is read at every start).
  const Result<std::string> text = ReadRegularFile(path, kMaxDesignFileBytes);
  // Corrections and errors of the content come from the parser; below, the error is that of
  // opening or reading the file.
  if (text) return ParseDesignDocument(*text);
  DesignReadResult result;
  result.error = text.GetError();
  return result;
}

Error WriteDesignFile(const std::string& path, const Design& design) {
  // The whole text is built before the file is touched.
  const std::string text = DesignDocumentText(design);
  return WriteFileAtomically(path, text.data(), text.size());
}

std::string DesignPathBeside(const std::string& settingsPath) {
  return PathBesideSettings(settingsPath, ".design");
}
