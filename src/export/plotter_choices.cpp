#include "export/plotter_choices.h"

#include <type_traits>

#include <nlohmann/json.hpp>

#include "export/output_formats.h"
#include "export/plotter_option_table.h"
#include "settings/recent_file.h"

namespace {

using Json = nlohmann::ordered_json;

const char kMember[] = "sizeAndPen";

const char* FormatKey(PlotterFormat format) {
  for (const OutputFormat& row : OutputFormats())
    if (row.plotter && row.plotter->format == format) return row.plotter->key;
  return "";
}

// The option's value as the recent file keeps it.
Json Kept(const PlotterOptions& o, const PlotterField& field) {
  return std::visit(
      [&o]<typename F>(const F& member) -> Json {
        if constexpr (std::is_same_v<F, PenHeights>) {
          return nullptr;
        } else if constexpr (std::is_same_v<F, std::optional<double> PlotterOptions::*>) {
          return o.*member ? Json(*(o.*member)) : Json(nullptr);
        } else if constexpr (std::is_same_v<F, PlotOrigin PlotterOptions::*>) {
          return OriginKey(o.*member);
        } else if constexpr (std::is_same_v<F, SandStart PlotterOptions::*>) {
          return SandStartKey(o.*member);
        } else if constexpr (std::is_same_v<F, double PlotterOptions::*> || std::is_same_v<F, int PlotterOptions::*> ||
                             std::is_same_v<F, bool PlotterOptions::*> ||
                             std::is_same_v<F, std::string PlotterOptions::*>) {
          return o.*member;
        } else {
          static_assert(kUnhandledField<F>);
        }
      },
      field);
}

// Reads the row's member of the entry into `o` when the dialog could have
// given it; a value of the wrong kind or out of range leaves the default.
void ReadKept(const Json& entry, const PlotterOptionRow& row, PlotterOptions& o) {
  const auto it = entry.find(row.key);
  if (it == entry.end()) return;
  const Json& v = *it;
  const auto number = [&]() -> std::optional<double> {
    if (!v.is_number() || !ValueProblem(row, v.get<double>()).empty()) return std::nullopt;
    return v.get<double>();
  };
  std::visit(
      [&]<typename F>(const F& member) {
        if constexpr (std::is_same_v<F, std::optional<double> PlotterOptions::*>) {
          if (const auto n = number()) o.*member = n;
        } else if constexpr (std::is_same_v<F, double PlotterOptions::*>) {
          if (const auto n = number()) o.*member = *n;
        } else if constexpr (std::is_same_v<F, int PlotterOptions::*>) {
          if (const auto n = number()) o.*member = int(*n);
        } else if constexpr (std::is_same_v<F, bool PlotterOptions::*>) {
          if (v.is_boolean()) o.*member = v.get<bool>();
        } else if constexpr (std::is_same_v<F, std::string PlotterOptions::*>) {
          if (v.is_string() && IsOneLineCommand(v.get<std::string>())) o.*member = v.get<std::string>();
        } else if constexpr (std::is_same_v<F, PlotOrigin PlotterOptions::*>) {
          if (v.is_string()) o.*member = OriginOfKey(v.get<std::string>()).value_or(o.*member);
        } else if constexpr (std::is_same_v<F, SandStart PlotterOptions::*>) {
          if (v.is_string()) o.*member = SandStartOfKey(v.get<std::string>()).value_or(o.*member);
        } else if constexpr (!std::is_same_v<F, PenHeights>) {
          static_assert(kUnhandledField<F>);
        }
      },
      row.field);
}

// Each value only when the dialog could have given it.
PlotterOptions OptionsOf(const Json& entry) {
  PlotterOptions o;
  for (const PlotterOptionRow& row : PlotterOptionRows())
    if (row.key) ReadKept(entry, row, o);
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
  Json entry = Json::object();
  for (const PlotterOptionRow& row : PlotterOptionRows())
    if (row.key) entry[row.key] = Kept(o, row.field);
  return UpdateRecentFile(recentPath, [&](RecentFile& file) {
    const Json* kept = file.Member(kMember);
    Json all = kept && kept->is_object() ? *kept : Json::object();
    all[FormatKey(format)] = entry;
    file.SetMember(kMember, all);
  });
}
