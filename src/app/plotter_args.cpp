#include "app/plotter_args.h"

#include <QCommandLineParser>
#include <cmath>
#include <tuple>
#include <type_traits>

#include "app/option_values.h"
#include "export/output_formats.h"
#include "export/plotter_option_table.h"

namespace {

using Id = PlotterOptionId;

QString OptionName(const PlotterOptionRow& row) { return Dashed(QLatin1String(row.flag)); }

// The extensions of the formats that take plotter options.
// The extensions of the formats that take the row's option.
QString PlotterExtensions(const PlotterOptionRow& row, std::string_view separator, std::string_view last) {
  return QString::fromStdString(ExtensionList(
      [&row](const OutputFormat& format) { return format.plotter && format.plotter->Takes(row.id); }, separator,
      last));
}

// "--pen-z replaces --pen-up and --pen-down; give one or the other".
QString ReplacesText(const PlotterOptionRow& row) {
  QStringList replaced;
  for (const PlotterOptionRow& other : PlotterOptionRows())
    if (row.replaces & OptionBit(other.id)) replaced << OptionName(other);
  const QString last = replaced.takeLast();
  const QString list = replaced.isEmpty() ? last : replaced.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
  return QStringLiteral("%1 replaces %2; give one or the other").arg(OptionName(row), list);
}

double Number(const PlotterOptionRow& row, const QString& text) {
  const double v = ParseNumber(QLatin1String(row.flag), text);
  const std::string problem = ValueProblem(row, v);
  if (!problem.empty()) throw UsageError{OptionName(row) + QStringLiteral(": ") + QString::fromStdString(problem)};
  return v;
}

std::string Command(const PlotterOptionRow& row, const QString& text) {
  const std::string bytes = text.toStdString();
  const std::string problem = PenCommandProblem(bytes);
  if (!problem.empty()) throw UsageError{OptionName(row) + QStringLiteral(": ") + QString::fromStdString(problem)};
  return bytes;
}

PlotOrigin Origin(const QString& text) {
  const QString where = text.trimmed().toLower();
  // Either spelling of the centre.
  if (where == QLatin1String("center")) return PlotOrigin::Centre;
  if (const auto origin = OriginOfKey(where.toStdString())) return *origin;
  throw UsageError{QStringLiteral("--origin: \"%1\" is none of lower-left|centre").arg(text)};
}

SandStart Start(const QString& text) {
  const QString where = text.trimmed().toLower();
  if (where == QLatin1String("center")) return SandStart::kCentre;
  if (const auto start = SandStartOfKey(where.toStdString())) return *start;
  throw UsageError{QStringLiteral("--thr-start: \"%1\" is none of centre|rim").arg(text)};
}

void ReadPenHeights(const QString& text, PlotterOptions& out) {
  const QStringList parts = text.split(QLatin1Char(','));
  const double up = ReadNumber(parts.value(0)).value_or(std::nan(""));
  const double down = ReadNumber(parts.value(1)).value_or(std::nan(""));
  if (parts.size() != 2 || !std::isfinite(up) || !std::isfinite(down) || std::abs(up) > 1e4 || std::abs(down) > 1e4)
    throw UsageError{QStringLiteral("--pen-z: give the two heights in millimetres, \"UP,DOWN\", such as \"5,0\"")};
  std::string problem;
  std::tie(out.penUp, out.penDown) = PenZCommands(up, down, &problem);
  if (!problem.empty()) throw UsageError{QStringLiteral("--pen-z: ") + QString::fromStdString(problem)};
}

// The option's value read into `out`.
void ReadValue(const PlotterOptionRow& row, const QString& text, PlotterOptions& out) {
  std::visit(
      [&]<typename F>(const F& member) {
        if constexpr (std::is_same_v<F, PenHeights>) ReadPenHeights(text, out);
        else if constexpr (std::is_same_v<F, bool PlotterOptions::*>) out.*member = true;
        else if constexpr (std::is_same_v<F, std::string PlotterOptions::*>) out.*member = Command(row, text);
        else if constexpr (std::is_same_v<F, PlotOrigin PlotterOptions::*>) out.*member = Origin(text);
        else if constexpr (std::is_same_v<F, SandStart PlotterOptions::*>) out.*member = Start(text);
        else if constexpr (std::is_same_v<F, int PlotterOptions::*>) out.*member = int(Number(row, text));
        else if constexpr (std::is_same_v<F, double PlotterOptions::*>) out.*member = Number(row, text);
        else if constexpr (std::is_same_v<F, std::optional<double> PlotterOptions::*>) out.*member = Number(row, text);
        else static_assert(kUnhandledField<F>);
      },
      row.field);
}

}  // namespace

PlotterArgs::PlotterArgs() {
  for (const PlotterOptionRow& row : PlotterOptionRows()) {
    if (!row.flag) continue;
    QString help = QLatin1String(row.help);
    if (help.contains(QLatin1String("%1"))) help = help.arg(PlotterExtensions(row, " ", " "));
    options_.append(QCommandLineOption(QLatin1String(row.flag), help, QLatin1String(row.valueName)));
    rows_.push_back(&row);
  }
}

PlotterOptions PlotterArgs::Read(const QCommandLineParser& parser, const std::optional<PlotterTakes>& format) const {
  const auto given = [&](Id id) {
    for (size_t i = 0; i < rows_.size(); ++i)
      if (rows_[i]->id == id) return parser.isSet(options_[qsizetype(i)]);
    return false;
  };
  // What the file's format takes, as the option table says.
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (!parser.isSet(options_[qsizetype(i)]) || (format && format->Takes(rows_[i]->id))) continue;
    const QString name = OptionName(*rows_[i]);
    throw UsageError{format ? QStringLiteral("%1 does not apply to %2 files").arg(name, QLatin1String(format->name))
                            : QStringLiteral("%1 applies only to %2 files").arg(name, PlotterExtensions(*rows_[i], ", ", " and "))};
  }
  PlotterOptions out;
  for (size_t i = 0; i < rows_.size(); ++i) {
    const PlotterOptionRow& row = *rows_[i];
    if (!parser.isSet(options_[qsizetype(i)])) continue;
    // An SVG draws strokes for a machine only as lines; an angle needs its hatch.
    for (const PlotterOptionRow& needed : PlotterOptionRows())
      if ((row.needs & OptionBit(needed.id)) && format->Takes(needed.id) && !given(needed.id))
        throw UsageError{QStringLiteral("%1 needs %2").arg(OptionName(row), OptionName(needed))};
    // One way of saying the pens or the other, not both.
    for (const PlotterOptionRow& other : PlotterOptionRows())
      if (given(other.id) && ((other.replaces & OptionBit(row.id)) || (row.replaces & OptionBit(other.id))))
        throw UsageError{ReplacesText(row.replaces ? row : other)};
    ReadValue(row, parser.value(options_[qsizetype(i)]), out);
  }
  return out;
}
