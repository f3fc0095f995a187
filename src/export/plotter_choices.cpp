/*
 * Keeps one set of plotter options per format as JSON in the recent file. Reading starts from
 * default options and takes over a stored value only when its JSON type and its range are right,
 * so a bad value costs only itself. Writing replaces one format's entry and leaves the others. The
 * key strings of the writer must match those the reader looks up, or a value is dropped without a
 * message. travelFeed is not stored, so a read gives its default.
 */
#include "export/plotter_choices.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "settings/recent_file.h"

namespace {

using Json = nlohmann::ordered_json;

const char kMember[] = "sizeAndPen";

// These strings are the keys in the kept file: changing one orphans the answers already stored
// under it.
const char* FormatKey(PlotterFormat format) {
  switch (format) {
    case PlotterFormat::kSvg: return "svg";
    case PlotterFormat::kDxf: return "dxf";
    case PlotterFormat::kGcode: return "gcode";
    case PlotterFormat::kHpgl: return "hpgl";
  }
  return "";
}

const char* OriginKey(PlotOrigin origin) { return origin == PlotOrigin::Centre ? "centre" : "lower-left"; }

// Null stands for an unset option: on reading it fails is_number(), so Number returns nothing and
// the option stays unset.
Json OptionalNumber(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }

// The entry's member as a number, when it is one.
std::optional<double> Number(const Json& entry, const char* key) {
  const auto it = entry.find(key);
  if (it == entry.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

std::optional<bool> Flag(const Json& entry, const char* key) {
  const auto it = entry.find(key);
  if (it == entry.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

std::optional<std::string> Text(const Json& entry, const char* key) {
  const auto it = entry.find(key);
  if (it == entry.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Each value only when the dialog could have given it.
PlotterOptions OptionsOf(const Json& entry) {
  PlotterOptions o;
  if (const auto v = Number(entry, "sizeMm"); v && PositiveValueProblem(*v, kMaxSizeMm).empty()) o.sizeMm = v;
  if (const auto v = Flag(entry, "linesOnly")) o.linesOnly = *v;
  if (const auto v = Number(entry, "penMm"); v && PositiveValueProblem(*v, kMaxPenMm).empty()) o.penMm = *v;
  // Zero is a valid tolerance, which PositiveValueProblem would refuse, so the range is tested
  // here.
  if (const auto v = Number(entry, "toleranceMm"); v && *v >= 0 && *v <= kMaxToleranceMm) o.toleranceMm = v;
  if (const auto v = Text(entry, "penUp"); v && IsOneLineCommand(*v)) o.penUp = *v;
  if (const auto v = Text(entry, "penDown"); v && IsOneLineCommand(*v)) o.penDown = *v;
  if (const auto v = Number(entry, "feed"); v && PositiveValueProblem(*v, kMaxFeed).empty()) o.feed = *v;
  if (const auto v = Text(entry, "origin")) {
    if (*v == OriginKey(PlotOrigin::Centre)) o.origin = PlotOrigin::Centre;
  }
  if (const auto v = Flag(entry, "pauseForPens")) o.pauseForPens = *v;
  // The range is tested before the cast, so int(*v) cannot overflow. 3.0 gives 3; 2.5 differs from
  // its trunc and leaves the default 1.
  if (const auto v = Number(entry, "passes"); v && *v >= 1 && *v <= kMaxPasses && *v == std::trunc(*v))
    o.passes = int(*v);
  if (const auto v = Number(entry, "hatchMm"); v && HatchProblem(*v).empty()) o.hatchMm = v;
  // Narrower than PlotterOptionsValid, which asks only for a finite angle.
  if (const auto v = Number(entry, "hatchAngle"); v && *v >= -360 && *v <= 360) o.hatchAngle = *v;
  return PlotterOptionsValid(o) ? o : PlotterOptions();
}

}  // namespace

PlotterOptions ReadPlotterChoice(const std::string& recentPath, PlotterFormat format) {
  const RecentFile file = RecentFile::Load(recentPath);
  const Json* all = file.Member(kMember);
  if (!all || !all->is_object()) return {};
  const auto entry = all->find(FormatKey(format));
  if (entry == all->end() || !entry->is_object()) return {};
  return OptionsOf(*entry);
}

Error WritePlotterChoice(const std::string& recentPath, PlotterFormat format, const PlotterOptions& o) {
  const Json entry = {{"sizeMm", OptionalNumber(o.sizeMm)},
                      {"linesOnly", o.linesOnly},
                      {"penMm", o.penMm},
                      {"toleranceMm", OptionalNumber(o.toleranceMm)},
                      {"penUp", o.penUp},
                      {"penDown", o.penDown},
                      {"feed", o.feed},
                      {"origin", OriginKey(o.origin)},
                      {"pauseForPens", o.pauseForPens},
                      {"passes", o.passes},
                      {"hatchMm", OptionalNumber(o.hatchMm)},
                      {"hatchAngle", o.hatchAngle}};
  return UpdateRecentFile(recentPath, [&](RecentFile& file) {
    const Json* kept = file.Member(kMember);
    // Starts from the entries already in the file so that the other formats' stay; a member of
    // another kind gives way to an empty object, as indexing it by key could throw.
    Json all = kept && kept->is_object() ? *kept : Json::object();
    all[FormatKey(format)] = entry;
    file.SetMember(kMember, all);
  });
}
