#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <optional>
#include <random>

#include "app/plotter_args.h"
#include "app/design_session.h"
#include "settings/settings_params.h"
#include "export/design_document.h"
#include "export/output_formats.h"
#include "plot/curve_facts.h"
#include "plot/curve_presets.h"
#include "plot/design.h"
#include "plot/plot_model.h"
#include "plot/render_plot.h"
#include "settings/settings_file.h"
#include "settings/settings_record.h"
#include "toolkit/error_text.h"

namespace {

// One line on standard error: the lines of a box's text joined, after a
// sentence by a blank, else by a colon.
void Say(const QString& text) {
  QString line;
  for (const QString& part : text.split(QLatin1Char('\n'))) {
    if (!line.isEmpty()) line += line.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(": ");
    line += part;
  }
  std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(line));
}

struct UsageError {
  QString text;
};

// "-p" or "--width", as typed.
QString Dashed(const QString& option) {
  return (option.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + option;
}

// The smallest view --fit draws in: Zoom to Fit keeps a 5-pixel margin on
// each side, and a view with no room left would scale the curve to nothing.
constexpr int kMinFit = 11;

// What the plot takes of a number, for the message about one it cannot.
struct Range {
  const char* name;  // the input's name in the window
  double low, high;
};

QString RangeText(const Range& range, bool whole) {
  return QStringLiteral("%1 takes %2 from %3 to %4")
      .arg(QLatin1String(range.name), whole ? QStringLiteral("whole numbers") : QStringLiteral("numbers"),
           QString::number(range.low, 'g', 15), QString::number(range.high, 'g', 15));
}

int ParseInt(const QString& option, const QString& text, const Range& range) {
  const QString t = text.trimmed();
  bool ok = false;
  const int v = t.toInt(&ok);
  if (ok && v != kIntNull) return v;
  static const QRegularExpression kWhole(QStringLiteral("^[+-]?[0-9]+$"));
  if (kWhole.match(t).hasMatch())
    throw UsageError{QStringLiteral("%1: %2 is out of range; %3").arg(Dashed(option), t, RangeText(range, true))};
  throw UsageError{QStringLiteral("%1: \"%2\" is not a whole number").arg(Dashed(option), text)};
}

double ParseDouble(const QString& option, const QString& text, const Range& range) {
  const QString t = text.trimmed();
  static const QRegularExpression kNumber(
      QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
  const QRegularExpressionMatch number = kNumber.match(t);
  if (!number.hasMatch()) throw UsageError{QStringLiteral("--%1: \"%2\" is not a number").arg(option, text)};
  // Read without the locale, which may want a decimal comma.
  const std::string digits = (t.startsWith(QLatin1Char('+')) ? t.mid(1) : t).toStdString();
  double v = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec == std::errc() && end == digits.data() + digits.size() && std::isfinite(v)) return v;
  // Out of the double range: too small a magnitude reads as 0, too large
  // a one is no radius at all.
  const QString mantissa = number.captured(1);
  const qsizetype point = mantissa.indexOf(QLatin1Char('.'));
  const QString whole = point < 0 ? mantissa : mantissa.left(point);
  qsizetype leading = 0;
  while (leading < whole.size() && whole[leading] == QLatin1Char('0')) ++leading;
  const long long exponent = number.captured(2).isEmpty() ? 0 : number.captured(2).mid(1).toLongLong();
  if (exponent + (whole.size() - leading) <= 0) return 0.0;
  throw UsageError{QStringLiteral("--%1: %2 is out of range; %3").arg(option, t, RangeText(range, false))};
}

Color ParseColor(const QString& option, const QString& text) {
  const QString t = text.trimmed().toLower();
  if (t == QLatin1String("none")) return Color::Null();
  static const QRegularExpression kHex(QStringLiteral("^#[0-9a-f]{6}$"));
  if (!kHex.match(t).hasMatch())
    throw UsageError{QStringLiteral("--%1: \"%2\" is no colour; use #rrggbb or none").arg(option, text)};
  const uint rgb = t.mid(1).toUInt(nullptr, 16);
  return Color(int(rgb >> 16 & 255), int(rgb >> 8 & 255), int(rgb & 255));
}

// "C" or "C1,C2": the two colours of a fill.
std::pair<Color, Color> ParseColorPair(const QString& option, const QString& text) {
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() > 2)
    throw UsageError{QStringLiteral("--%1: give one or two colours, \"C1,C2\"").arg(option)};
  const Color first = ParseColor(option, parts[0]);
  return {first, parts.size() == 2 ? ParseColor(option, parts[1]) : first};
}

int ParseFamily(const QString& text) {
  QStringList names;
  for (const FamilyRow& row : kFamilies) names << QLatin1String(row.key.data(), qsizetype(row.key.size()));
  const qsizetype i = names.indexOf(text.trimmed().toLower());
  if (i < 0)
    throw UsageError{QStringLiteral("--family: \"%1\" is none of %2").arg(text, names.join(QLatin1Char('|')))};
  return int(i);
}

QString OptionName(const LayerInput& input) {
  return QString::fromLatin1(input.option.data(), qsizetype(input.option.size()));
}

// The options of a layer's inputs, in the table's order.
QList<QCommandLineOption> LayerOptions() {
  QList<QCommandLineOption> options;
  for (const LayerInput& input : kLayerInputs) {
    QString help = QString::fromUtf8(input.help);
    if (input.kind == InputKind::kFamily) {
      // "a, b, c or d."
      for (size_t i = 0; i < kFamilies.size(); ++i)
        help += (i == 0 ? "" : i + 1 == kFamilies.size() ? " or " : ", ") + QString::fromLatin1(kFamilies[i].key.data());
      help += QLatin1Char('.');
    }
    options << (input.valueName ? QCommandLineOption(OptionName(input), help, QString::fromLatin1(input.valueName))
                                : QCommandLineOption(OptionName(input), help));
  }
  return options;
}

// The inputs the options give, over `raw`; a value no input takes throws.
void ApplyLayerOptions(const QCommandLineParser& parser, CurveParams& raw) {
  for (const LayerInput& input : kLayerInputs) {
    const QString name = OptionName(input);
    if (!parser.isSet(name)) continue;
    const QString value = input.valueName ? parser.value(name) : QString();
    const Range range{input.label, input.low, input.high};
    switch (input.kind) {
      case InputKind::kFamily: raw.family = ParseFamily(value); break;
      case InputKind::kReal: raw.*input.real = ParseDouble(name, value, range); break;
      case InputKind::kWhole: raw.*input.whole = ParseInt(name, value, range); break;
      case InputKind::kColor: raw.*input.color = ParseColor(name, value); break;
      case InputKind::kColorPair:
        std::tie(raw.*input.color, raw.*input.second) = ParseColorPair(name, value);
        break;
      case InputKind::kFlag: raw.*input.flag = input.flagOption; break;
    }
  }
}

constexpr int kIntMax = std::numeric_limits<int32_t>::max();

// The design's visible layers, scaled as Zoom to Fit does for a square
// view of `fit` pixels when one is given.
DesignPlot BuildPlot(Design design, std::optional<int> fit) {
  design.zoomToFit = fit.has_value();
  return BuildDesignPlot(design, fit.value_or(0), fit.value_or(0));
}

// The largest --fit whose image can be saved; 0 when none can.
int LargestFit(const Design& design) {
  const auto fits = [&](int fit) { return ExportImageSide(BuildPlot(design, fit)) <= kMaxExportSide; };
  int low = kMinFit, high = kMaxExportSide;
  if (!fits(low)) return 0;
  while (low < high) {
    const int mid = low + (high - low + 1) / 2;
    if (fits(mid))
      low = mid;
    else
      high = mid - 1;
  }
  return low;
}

// A plot too large to save, said in the command line's terms: what --fit
// (or smaller radii) would make it fit, where the window speaks of Zoom to
// Fit.
std::optional<QString> TooLargeText(const Error& error, const Design& design, std::optional<int> fit) {
  if (error.Code() == ErrorCode::kSvgTooLarge)
    return fit ? QStringLiteral("--fit: %1 is too large for an SVG file; use a smaller --fit").arg(*fit)
               : QStringLiteral("the picture is too large for an SVG file; add --fit N or use smaller radii");
  if (error.Code() != ErrorCode::kImageTooLarge) return std::nullopt;
  const int largest = LargestFit(design);
  const QString size = QStringLiteral("%1 × %1 pixels, more than the largest that can be saved, %2 × %2")
                           .arg(error.Number())
                           .arg(error.Limit());
  if (fit)
    return largest > 0 ? QStringLiteral("--fit: %1 makes an image of %2; use --fit %3 or less")
                             .arg(*fit)
                             .arg(size)
                             .arg(largest)
                       : QStringLiteral("--fit: %1 makes an image of %2; use a smaller --width").arg(*fit).arg(size);
  return QStringLiteral("the image would be %1; add --fit %2 (or less) or use smaller radii")
      .arg(size)
      .arg(largest > 0 ? largest : kMinFit);
}

void SayCorrections(const ParamCorrections& c) {
  for (size_t i = 0; i < kLayerInputs.size(); ++i)
    if (c.values[i])
      Say(QStringLiteral("%1 is out of range; corrected to %2")
              .arg(QLatin1String(kLayerInputs[i].label), QString::fromStdString(LayerInput::NumberText(*c.values[i]))));
}

}  // namespace

// Qt's own notes (for example about the off-screen platform's missing
// runtime folder) are not the user's business here; failures are.
void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtCriticalMsg || type == QtFatalMsg) Say(text);
}

int RunCommandLine(int& argc, char** argv) {
  // No window and no widgets: no display is needed.
  qInstallMessageHandler(QuietQt);
  QCoreApplication app(argc, argv);
  const QString executable = QCoreApplication::applicationFilePath();
  const std::string executablePath = executable.toStdString();
  QCoreApplication::setApplicationName(QFileInfo(executable).completeBaseName());
  QCoreApplication::setApplicationVersion(QStringLiteral(ORBILOQ_VERSION));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Draws roulette curves. Without options it opens its window; with --export it writes\n"
      "the plot of the stored settings, changed by the options below, to a file."));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption exportOpt(
      "export",
      QStringLiteral("Write the plot to FILE: %1 (by its extension), or the design as a document, .orbiloq.")
          .arg(QString::fromStdString(KnownExtensions())),
      "FILE");
  const QCommandLineOption designOpt(
      "design", "Start from the design in FILE (.orbiloq, or an SVG Orbiloq saved) instead of the stored one.",
      "FILE");
  const QCommandLineOption settingsOpt("settings", "Read the settings from FILE instead of the stored ones.", "FILE");
  const QCommandLineOption fitOpt("fit", "Scale the plot as Zoom to Fit does for a square view of N pixels.", "N");
  const QCommandLineOption framesOpt(
      "frames", QStringLiteral("Frames of an animated WebP (.webp): %1 by default.").arg(kDefaultAnimationFrames),
      "N");
  const QCommandLineOption fpsOpt(
      "fps", QStringLiteral("Frames per second of an animated WebP: %1 by default.").arg(kDefaultAnimationFps), "F");
  const QCommandLineOption infoOpt(
      "info", "Print the curve's facts (name, counts, length, areas) as one JSON object on standard output.");
  const QCommandLineOption surpriseOpt(
      "surprise", "Start from a random curve worth looking at instead of the stored one; the options above still change it.");
  const QCommandLineOption seedOpt("seed", "The random curve of --surprise for this seed, the same every time.", "N");
  const QCommandLineOption layerOpt("layer", "The layer the options above change, counted from 1 at the bottom (default: the selected one).", "N");
  const QCommandLineOption listOpt("list-layers", "Print one line per layer (number, name, family, P, Q, visible or hidden) and exit.");
  parser.addOptions({exportOpt, settingsOpt});
  parser.addOptions(LayerOptions());
  parser.addOptions({fitOpt, framesOpt, fpsOpt, infoOpt, surpriseOpt, seedOpt, layerOpt, listOpt, designOpt});
  const PlotterArgs plotterArgs;
  parser.addOptions(plotterArgs.Options());

  if (!parser.parse(QCoreApplication::arguments())) {
    Say(parser.errorText() + QStringLiteral(" (see --help)"));
    return 2;
  }
  if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
    std::fputs(qPrintable(parser.helpText()), stdout);
    return 0;
  }
  if (parser.isSet(QStringLiteral("version"))) {
    std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()), ORBILOQ_VERSION);
    return 0;
  }
  if (!parser.positionalArguments().isEmpty()) {
    Say(QStringLiteral("unexpected argument \"%1\" (see --help)").arg(parser.positionalArguments().first()));
    return 2;
  }
  if (!parser.isSet(exportOpt) && !parser.isSet(infoOpt) && !parser.isSet(listOpt)) {
    Say(QStringLiteral("nothing to do without --export FILE, --info or --list-layers (see --help)"));
    return 2;
  }
  std::optional<uint64_t> seed;
  if (parser.isSet(seedOpt)) {
    if (!parser.isSet(surpriseOpt)) {
      Say(QStringLiteral("--seed: only --surprise takes a seed (see --help)"));
      return 2;
    }
    bool ok = false;
    seed = parser.value(seedOpt).trimmed().toULongLong(&ok);
    if (!ok) {
      Say(QStringLiteral("--seed: \"%1\" is not a whole number from 0 up").arg(parser.value(seedOpt)));
      return 2;
    }
  }

  // The format first: a name no format has ends the command before any work.
  const QString file = parser.value(exportOpt);
  const bool exportDesign = FileExtension(file.toStdString()) == kDesignExtension;
  if (parser.isSet(exportOpt) && !exportDesign && !FormatOfFile(file.toStdString())) {
    const QString extension = QString::fromStdString(FileExtension(file.toStdString()));
    const QString known = QString::fromStdString(KnownExtensions()).replace(QStringLiteral(" or "), QStringLiteral(", ")) +
                          QStringLiteral(" or ") + QLatin1String(kDesignExtension.data(), kDesignExtension.size());
    Say(extension.isEmpty()
            ? QStringLiteral("--export: \"%1\" has no extension to choose the format by; use %2").arg(file, known)
            : QStringLiteral("--export: file format \"%1\" not found; the formats are %2").arg(extension, known));
    return 2;
  }
  // So are the plotter options: one the file's format does not take is a
  // mistake in the command, not something to ignore.
  QString plotterError;
  const std::optional<PlotterOptions> plotterOptions =
      plotterArgs.Read(parser, parser.isSet(exportOpt) && !exportDesign ? FormatOfFile(file.toStdString())->plotter : std::nullopt,
                       &plotterError);
  if (!plotterOptions) {
    Say(plotterError);
    return 2;
  }

  // The settings and the layers beside them, as the window restores them:
  // the settings file, when read, holds the selected layer's inputs. A
  // design asked for by name is used as it is or not at all; its selected
  // layer is the one the options change.
  DesignSession session;
  Design& design = session.EditDesign();
  SettingsRecord record = DefaultSettings();
  // The inputs the options change, as the selected layer's fields hold them.
  CurveParams raw = design.SelectedLayer().params;
  const auto take = [&record, &design, &raw] {
    raw = LayerParamsOfSettings(record, design.SelectedLayer().params);
    design.SetParams(design.Selected(), raw);
  };
  const SessionInputs inputs{[&record, &take](SettingsStream& s) {
                               SerializeSettingsRecord(s, record);
                               if (s.IsReading() && !s.IsError()) take();
                             },
                             [&](bool keep) { keep ? take() : void(raw = design.SelectedLayer().params); }};
  const bool namedSettings = parser.isSet(settingsOpt);
  const std::string settings =
      namedSettings ? parser.value(settingsOpt).toStdString() : SettingsPath(executablePath);
  const RestoreReport report = session.Restore({settings, namedSettings, parser.value(designOpt)}, inputs);
  using Refused = RestoreReport::Refused;
  if (report.refused == Refused::kSettingsMissing) {
    Say(QStringLiteral("--settings: \"%1\" is no readable file").arg(parser.value(settingsOpt)));
    return 2;
  }
  if (report.refused == Refused::kSettings) {
    Say(QStringLiteral("--settings: \"%1\": %2 Nothing was written.")
            .arg(parser.value(settingsOpt), ErrorReason(report.settingsError)));
    return 2;
  }
  // The stored one gives way to the defaults, as in the window.
  if (report.settingsError.IsError())
    Say(QStringLiteral("Error loading configuration file! The defaults are used: ") + QString::fromStdString(settings));
  if (report.refused == Refused::kDesign) {
    Say(report.designError + QStringLiteral("\nNothing was written."));
    return 2;
  }
  if (!report.designError.isEmpty()) Say(report.designError + QStringLiteral("\nOnly the settings' layer is used."));
  if (!report.corrections.isEmpty()) Say(report.corrections);

  try {
    if (parser.isSet(layerOpt)) {
      const int n = ParseInt("layer", parser.value(layerOpt), {"--layer", 1, kIntMax});
      if (n < 1 || n > design.Count())
        throw UsageError{QStringLiteral("--layer: there is no layer %1; the design has %2, counted from 1")
                             .arg(n)
                             .arg(design.Count())};
      // The options change that layer's inputs, as its fields would hold them.
      if (n - 1 != design.Selected()) {
        design.Select(n - 1);
        raw = design.SelectedLayer().params;
      }
    }
  } catch (const UsageError& e) {
    Say(e.text);
    return 2;
  }

  if (parser.isSet(surpriseOpt)) {
    // The curve's inputs as Surprise Me sets them; the options below still apply.
    raw = SurpriseCurve(seed ? *seed : std::random_device{}());
  }

  std::optional<int> fit;
  AnimationRequest animation;  // of a .webp
  try {
    ApplyLayerOptions(parser, raw);
    if (parser.isSet(fitOpt)) {
      fit = ParseInt("fit", parser.value(fitOpt), {"The view", kMinFit, kIntMax});
      if (*fit < kMinFit)
        throw UsageError{QStringLiteral("--fit: %1 is too small to draw in; the smallest view is %2 pixels")
                             .arg(*fit)
                             .arg(kMinFit)};
    }
    if ((parser.isSet(framesOpt) || parser.isSet(fpsOpt)) &&
        FileExtension(parser.value(exportOpt).toStdString()) != ".webp")
      throw UsageError{QStringLiteral("--frames and --fps are for an animated WebP (.webp) only")};
    if (parser.isSet(framesOpt)) {
      const Range range{"An animation", 1, kMaxAnimationFrames};
      animation.frames = ParseInt("frames", parser.value(framesOpt), range);
      if (animation.frames < 1 || animation.frames > kMaxAnimationFrames)
        throw UsageError{QStringLiteral("--frames: %1 is out of range; %2")
                             .arg(animation.frames)
                             .arg(RangeText(range, true))};
    }
    if (parser.isSet(fpsOpt)) {
      const Range range{"An animation", kMinAnimationFps, kMaxAnimationFps};
      animation.fps = ParseDouble("fps", parser.value(fpsOpt), range);
      if (!(animation.fps >= kMinAnimationFps && animation.fps <= kMaxAnimationFps))
        throw UsageError{QStringLiteral("--fps: %1 is out of range; %2")
                             .arg(parser.value(fpsOpt).trimmed())
                             .arg(RangeText(range, false))};
    }
  } catch (const UsageError& e) {
    Say(e.text);
    return 2;
  }

  // The window's correction, said instead of shown; zoom only by --fit, as
  // there is no plot view to fit.
  SayCorrections(design.SetParams(design.Selected(), KeptUnused(raw, design.SelectedLayer().params)));

  if (parser.isSet(listOpt)) {
    for (int i = 0; i < design.Count(); ++i) {
      const Layer& layer = design.At(i);
      // One line a layer, whatever the name holds.
      std::string name = layer.name;
      for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
      std::printf("%d\t%s\t%s\t%d\t%d\t%s\n", i + 1, name.c_str(),
                  FamilyName(layer.params.family), int(layer.params.valueP),
                  int(layer.params.valueQ), layer.visible ? "visible" : "hidden");
    }
    return 0;
  }

  // Out of memory for the points: said, instead of an abort.
  DesignPlot plot;
  try {
    plot = BuildPlot(design, fit);
  } catch (const std::bad_alloc&) {
    Say(QStringLiteral("Not enough memory for this plot. Lower -p: the points grow with it."));
    return 1;
  }
  int code = 0;
  // An animation draws the selected layer over the others.
  animation.layer = design.AnimatedLayer();
  if (parser.isSet(exportOpt)) {
    // A design document, or the picture (an SVG carrying the design).
    const Error error = exportDesign ? WriteDesignFile(file.toStdString(), design)
                                     : WriteOutput(plot, file.toStdString(), *plotterOptions, animation, &design);
    if (error.IsError()) {
      Say(TooLargeText(error, design, fit).value_or(SaveFailureText(error)));
      code = 1;
    }
  }
  if (parser.isSet(infoOpt)) {
    // The facts of the selected layer, drawn or hidden, at the picture's scale.
    Design zoomed = design;
    zoomed.zoomToFit = fit.has_value();
    const std::optional<double> scale = DesignFitScale(zoomed, fit.value_or(0), fit.value_or(0));
    const CurveParams& params = design.SelectedLayer().params;
    const CurveGeometry geometry = GenerateScaledCurve(params, scale);
    const CurveFacts facts = ComputeCurveFacts(params, scale.value_or(1.0));
    const std::string json =
        CurveFactsJson(params, facts, geometry.points, geometry.extent, PrintedMillimetresPerUnit(plot));
    std::fputs(json.c_str(), stdout);
  }
  return code;
}
