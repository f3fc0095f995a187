#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <memory>
#include <string_view>
#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <optional>
#include <random>

#include "app/design_session.h"
#include "app/option_values.h"
#include "app/plotter_args.h"
#include "app/track_sources.h"
#include "settings/settings_params.h"
#include "export/arms_from_svg.h"
#include "export/design_document.h"
#include "export/output_formats.h"
#include "export/theta_rho_text.h"
#include "plot/blend_layer.h"
#include "plot/curve_facts.h"
#include "plot/curve_presets.h"
#include "plot/design.h"
#include "plot/plot_model.h"
#include "plot/render_plot.h"
#include "plot/track.h"
#include "settings/settings_file.h"
#include "settings/settings_record.h"
#include "toolkit/error_text.h"

namespace {

// One line on standard error for each message: the lines of a box's text
// joined, after a sentence by a blank, else by a colon; the lines a colon
// brings in (one correction a line) each on a line of its own.
void Say(const QString& text) {
  QStringList lines{QString()};
  for (const QString& part : text.split(QLatin1Char('\n'))) {
    QString& line = lines.back();
    if (line.isEmpty())
      line = part;
    else if (line.endsWith(QLatin1Char(':')) || lines.size() > 1)
      lines << part;
    else
      line += (line.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(": ")) + part;
  }
  // Names and values from files and from the user are shown, never obeyed.
  for (const QString& line : lines)
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(TerminalText(line)));
}

constexpr int kMinFit = kMinFitView;

// The text ended as a sentence, so that one after it reads as one too.
QString Sentence(const QString& text) {
  if (text.isEmpty() || text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('!')) ||
      text.endsWith(QLatin1Char('?')))
    return text;
  return text + QLatin1Char('.');
}

Color ParseColor(const QString& option, const QString& text) {
  const QString t = text.trimmed().toLower();
  if (t == QLatin1String("none")) return Color::Null();
  const std::optional<Color> color = ParseColorHex(t.toStdString());
  if (!color)
    throw UsageError{QStringLiteral("--%1: \"%2\" is no colour; use #rrggbb or none").arg(option, text)};
  return *color;
}

// "C" or "C1,C2": the two colours of a fill.
std::pair<Color, Color> ParseColorPair(const QString& option, const QString& text) {
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() > 2)
    throw UsageError{QStringLiteral("--%1: give one or two colours, \"C1,C2\"").arg(option)};
  const Color first = ParseColor(option, parts[0]);
  return {first, parts.size() == 2 ? ParseColor(option, parts[1]) : first};
}

// The keys of a choice's rows, in its order.
QStringList KeysOf(const ChoiceInput& choice) {
  QStringList names;
  for (int32_t i = 0; i < choice.count; ++i) {
    const std::string_view key = choice.key(i);
    names << QLatin1String(key.data(), qsizetype(key.size()));
  }
  return names;
}

// The row of a choice by its key (case folded).
int32_t ParseChoice(const QString& option, const ChoiceInput& choice, const QString& text) {
  const QStringList names = KeysOf(choice);
  const qsizetype i = names.indexOf(text.trimmed().toLower());
  if (i < 0)
    throw UsageError{QStringLiteral("--%1: \"%2\" is none of %3").arg(option, text, names.join(QLatin1Char('|')))};
  return int32_t(i);
}

// "a, b, c or d."
QString ChoiceList(const QStringList& names) {
  QString text;
  for (qsizetype i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  return text + QLatin1Char('.');
}

QString OptionName(const LayerInput& input) {
  return QString::fromLatin1(input.option.data(), qsizetype(input.option.size()));
}

// The options of a layer's inputs, in the table's order.
QList<QCommandLineOption> LayerOptions() {
  QList<QCommandLineOption> options;
  for (const LayerInput& input : kLayerInputs) {
    QString help = QString::fromUtf8(input.help);
    if (const auto* choice = std::get_if<ChoiceInput>(&input.value)) help += ChoiceList(KeysOf(*choice));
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
    input.Visit(Overloaded{
        [&](const ChoiceInput& c) { raw.*c.member = ParseChoice(name, c, value); },
        [&](const RealInput& r) { raw.*r.member = ParseDouble(name, value, range); },
        [&](const WholeInput& w) { raw.*w.member = ParseInt(name, value, range); },
        [&](const ColorInput& c) { raw.*c.member = ParseColor(name, value); },
        [&](const ColorPairInput& c) { std::tie(raw.*c.first, raw.*c.second) = ParseColorPair(name, value); },
        [&](const FlagInput& f) { raw.*f.member = f.option; },
        [&](const PaletteInput& c) {
          std::string why;
          const std::optional<LinePalette> palette = ParseLineColors(value.toStdString(), &why);
          if (!palette) throw UsageError{QStringLiteral("--%1: %2").arg(name, QString::fromStdString(why))};
          raw.*c.member = *palette;
        },
    });
  }
}

constexpr int kIntMax = std::numeric_limits<int32_t>::max();

// A plot too large to save, said in the command line's terms: what --fit
// (or smaller radii) would make it fit, where the window speaks of Zoom to
// Fit. --fit N makes a picture of N pixels, so the largest that can be
// saved is the largest --fit.
std::optional<QString> TooLargeText(const Error& error, std::optional<int> fit) {
  if (error.Code() == ErrorCode::kSvgTooLarge)
    return fit ? QStringLiteral("--fit: %1 is too large for an SVG file; use a smaller --fit").arg(*fit)
               : QStringLiteral("the picture is too large for an SVG file; add --fit N or use smaller radii");
  if (error.Code() != ErrorCode::kImageTooLarge) return std::nullopt;
  const QString size = QStringLiteral("%1 × %1 pixels, more than the largest that can be saved, %2 × %2")
                           .arg(error.Number())
                           .arg(error.Limit());
  if (fit)
    return QStringLiteral("--fit: %1 makes an image of %2; use --fit %3 or less")
        .arg(*fit)
        .arg(size)
        .arg(error.Limit());
  return QStringLiteral("the image would be %1; add --fit %2 (or less) or use smaller radii")
      .arg(size)
      .arg(error.Limit());
}

// What --list-layers adds to a layer's line: its track when it is not the
// circle, its copies when it has more than one and its arms when it has
// some; nothing for none.
std::string TrackAndCopies(const CurveParams& p) {
  QString text;
  if (p.track == TrackOval)
    text += QStringLiteral("\toval track, straight %1").arg(QString::fromStdString(LayerInput::NumberText(p.trackStraight)));
  else if (p.track == TrackPolygon)
    text += QStringLiteral("\tpolygon track, %1 sides, straight %2")
                .arg(p.trackSides)
                .arg(QString::fromStdString(LayerInput::NumberText(p.trackStraight)));
  else if (p.track == TrackClosedPath && !p.trackOutline.Empty())
    text += p.trackOutline.Count() == 1 ? QStringLiteral("\tpath track")
                                        : QStringLiteral("\tpath track, %1 outlines").arg(p.trackOutline.Count());
  if (p.copies > 1) text += QStringLiteral("\t%1 copies").arg(p.copies);
  if (!p.arms.empty())
    text += (p.arms.size() == 1 ? QStringLiteral("\t1 arm") : QStringLiteral("\t%1 arms").arg(p.arms.size())) +
            (p.armsAlone ? QStringLiteral(" alone") : QString());
  return text.toStdString();
}

// What --list-layers adds for a blend: the layers it joins, by their
// numbers in the list, and its lines.
std::string BlendOf(const Layer& layer) {
  if (!layer.blend) return {};
  const Blend& b = *layer.blend;
  const QString kind = b.wave ? QStringLiteral("%1 waves, %2 lines").arg(b.waves).arg(b.lines)
                              : QStringLiteral("%1 steps").arg(b.steps);
  return QStringLiteral("\tblend of %1 and %2, %3").arg(b.from + 1).arg(b.to + 1).arg(kind).toStdString();
}

void SayCorrections(const ParamCorrections& c) {
  for (size_t i = 0; i < kLayerInputs.size(); ++i)
    if (c.values[i])
      Say(QStringLiteral("%1 is out of range; corrected to %2")
              .arg(QLatin1String(kLayerInputs[i].label), QString::fromStdString(LayerInput::NumberText(*c.values[i]))));
}

}  // namespace

namespace {

// The command: its options, parsed and checked in steps (Parse, Load,
// Apply), and what it does (Act). Each step throws UsageError for a command
// line that cannot be used.
class CommandLine {
 public:
  CommandLine();
  // Reads the arguments and checks what needs no file: the exit code when
  // that is all there is to do (--help, --version).
  std::optional<int> Parse(const QStringList& arguments);
  // The stored settings, or those of --settings, and the design beside
  // them, or that of --design, restored into `session` as the window does.
  void Load(DesignSession& session, const std::string& executablePath);
  // --layer, --surprise, the layer's options, --fit, --frames and --fps,
  // with the window's corrections said.
  void Apply(Design& design);
  // --list-layers, --export, --info; the exit code.
  int Act(const Design& design) const;

 private:
  void CheckExportFormat();
  void ReadSeed();
  void ChooseLayer(Design& design);
  // --track-svg or --track-text: the path and its outline.
  void ApplyTrackPath();
  void ReadFitAndAnimation();
  // --arm, --arms-from-svg and --arm-count into raw_.
  void ApplyArms();
  void ListLayers(const Design& design) const;
  int Export(const DesignPlot& plot, const Design& design) const;
  int ExportDesign(const Design& design) const;
  // The facts of the plot built for a square view of `view` pixels, 1 when
  // the plotting numbers asked for cannot be had.
  int PrintInfo(const DesignPlot& plot, const Design& design, int view) const;
  // The plot to export: scaled for a picture of --fit pixels, the view
  // it took put in `view`.
  DesignPlot BuildPlot(const Design& design, int& view) const;

  QCommandLineParser parser_;
  const QCommandLineOption exportOpt_{
      "export",
      QStringLiteral("Write the plot to FILE: %1 (by its extension), or the design as a document, .orbiloq.")
          .arg(QString::fromStdString(KnownExtensions())),
      "FILE"};
  const QCommandLineOption designOpt_{
      "design", "Start from the design in FILE (.orbiloq, or an SVG Orbiloq saved) instead of the stored one.",
      "FILE"};
  const QCommandLineOption settingsOpt_{"settings", "Read the settings from FILE instead of the stored ones.",
                                        "FILE"};
  const QCommandLineOption fitOpt_{
      "fit", "Scale the plot as Zoom to Fit does, for a picture of N x N pixels (margins included).", "N"};
  const QCommandLineOption framesOpt_{
      "frames", QStringLiteral("Frames of an animated WebP (.webp): %1 by default.").arg(kDefaultAnimationFrames),
      "N"};
  const QCommandLineOption fpsOpt_{
      "fps", QStringLiteral("Frames per second of an animated WebP: %1 by default.").arg(kDefaultAnimationFps),
      "F"};
  const QCommandLineOption infoOpt_{
      "info", "Print the curve's facts (name, counts, length, areas) as one JSON object on standard output."};
  const QCommandLineOption surpriseOpt_{
      "surprise",
      "Start from a random curve worth looking at instead of the stored one; the options above still change it."};
  const QCommandLineOption seedOpt_{"seed", "The random curve of --surprise for this seed, the same every time.",
                                    "N"};
  const QCommandLineOption layerOpt_{
      "layer", "The layer the options above change, counted from 1 at the bottom (default: the selected one).", "N"};
  const QCommandLineOption trackSvgOpt_{
      "track-svg",
      "The track is the outline of a closed shape in FILE, an SVG: the first, or the one with the id after #.",
      "FILE[#id]"};
  const QCommandLineOption trackTextOpt_{
      "track-text", "The track is the outline of TEXT: each letter's each contour a curve of its own.", "TEXT"};
  const QCommandLineOption trackFontOpt_{"track-font", "The font of --track-text (default: the system's).",
                                         "FAMILY"};
  const QCommandLineOption listOpt_{
      "list-layers",
      "Print one line per layer (number, name, family, P, Q, visible or hidden, then its track unless it is the "
      "circle, its copies when more than one and its arms when it has some); with --export, the file is written "
      "too."};
  const QCommandLineOption armOpt_{
      "arm",
      QStringLiteral("One more arm on the layer's curve, LENGTH:TURNS[:ANGLE]: LENGTH plot units long, turning TURNS "
                     "whole times (negative: the other way) while the curve is drawn once, from ANGLE degrees; "
                     "give it again for each arm (at most %1). The layer's arms are then these.")
          .arg(kMaxArms),
      "L:n[:a]"};
  const QCommandLineOption armsFromSvgOpt_{
      "arms-from-svg",
      "The layer's curve drawn by the Fourier arms of a closed path in an SVG file (FILE#id: the shape of that id), "
      "largest first; the roulette gives way to them.",
      "FILE"};
  const QCommandLineOption armCountOpt_{
      "arm-count", QStringLiteral("How many arms --arms-from-svg takes, 1 to %1 (default 100).").arg(kMaxArms), "N"};
  const QCommandLineOption armsAloneOpt_{
      "arms-alone", "The layer's curve is its arms alone: the roulette gives way to them."};
  const PlotterArgs plotterArgs_;

  // What Parse found.
  QString file_;  // of --export
  PlotterOptions plotterOptions_;
  std::optional<uint64_t> seed_;
  // The inputs the options change, as the selected layer's fields hold them.
  CurveParams raw_;
  std::optional<int> fit_;
  AnimationRequest animation_;  // of a .webp
};

CommandLine::CommandLine() {
  parser_.setApplicationDescription(QStringLiteral(
      "Draws roulette curves. Without options it opens its window; with --export it writes\n"
      "the plot of the stored settings, changed by the options below, to a file."));
  parser_.addHelpOption();
  parser_.addVersionOption();
  parser_.addOptions({exportOpt_, settingsOpt_});
  parser_.addOptions(LayerOptions());
  parser_.addOptions({armOpt_, armsAloneOpt_, armsFromSvgOpt_, armCountOpt_});
  parser_.addOptions({trackSvgOpt_, trackTextOpt_, trackFontOpt_});
  parser_.addOptions({fitOpt_, framesOpt_, fpsOpt_, infoOpt_, surpriseOpt_, seedOpt_, layerOpt_, listOpt_, designOpt_});
  parser_.addOptions(plotterArgs_.Options());
}

std::optional<int> CommandLine::Parse(const QStringList& arguments) {
  if (!parser_.parse(arguments)) throw UsageError{parser_.errorText() + QStringLiteral(" (see --help)")};
  if (parser_.isSet(QStringLiteral("help")) || parser_.isSet(QStringLiteral("help-all"))) {
    std::fputs(qPrintable(parser_.helpText()), stdout);
    return 0;
  }
  if (parser_.isSet(QStringLiteral("version"))) {
    std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()), ORBILOQ_VERSION);
    return 0;
  }
  if (!parser_.positionalArguments().isEmpty())
    throw UsageError{
        QStringLiteral("unexpected argument \"%1\" (see --help)").arg(parser_.positionalArguments().first())};
  if (!parser_.isSet(exportOpt_) && !parser_.isSet(infoOpt_) && !parser_.isSet(listOpt_))
    throw UsageError{QStringLiteral("nothing to do without --export FILE, --info or --list-layers (see --help)")};
  // Requests that cannot all be done are refused rather than one skipped.
  if (parser_.values(exportOpt_).size() > 1)
    throw UsageError{QStringLiteral("--export: give one file; \"%1\" and \"%2\" were both asked for")
                         .arg(parser_.values(exportOpt_).value(0), parser_.values(exportOpt_).value(1))};
  if (parser_.isSet(listOpt_) && parser_.isSet(infoOpt_))
    throw UsageError{QStringLiteral("--list-layers and --info both print on standard output; give one of them")};
  ReadSeed();
  CheckExportFormat();
  return std::nullopt;
}

void CommandLine::ReadSeed() {
  if (!parser_.isSet(seedOpt_)) return;
  if (!parser_.isSet(surpriseOpt_)) throw UsageError{QStringLiteral("--seed: only --surprise takes a seed (see --help)")};
  bool ok = false;
  seed_ = parser_.value(seedOpt_).trimmed().toULongLong(&ok);
  if (!ok)
    throw UsageError{QStringLiteral("--seed: \"%1\" is not a whole number from 0 up").arg(parser_.value(seedOpt_))};
}

void CommandLine::CheckExportFormat() {
  // The format first: a name no format has ends the command before any work.
  const QString file = parser_.value(exportOpt_);
  const OutputFormat* format = FormatOfFile(file.toStdString());
  if (parser_.isSet(exportOpt_) && !format) {
    const QString extension = QString::fromStdString(FileExtension(file.toStdString()));
    const QString known = QString::fromStdString(ExtensionList([](const OutputFormat&) { return true; }));
    throw UsageError{extension.isEmpty()
            ? QStringLiteral("--export: \"%1\" has no extension to choose the format by; use %2").arg(file, known)
            : QStringLiteral("--export: file format \"%1\" not found; the formats are %2").arg(extension, known)};
  }
  // So are the plotter options: one the file's format does not take is a
  // mistake in the command, not something to ignore.
  // Without a file, --info takes G-code's options for the plotting time.
  std::optional<PlotterTakes> takes;
  if (parser_.isSet(exportOpt_)) takes = format->plotter;
  else if (parser_.isSet(infoOpt_)) takes = FormatOfFile("plot.gcode")->plotter;
  plotterOptions_ = plotterArgs_.Read(parser_, takes);
  file_ = file;
}

void CommandLine::Load(DesignSession& session, const std::string& executablePath) {
  // The settings file, when read, holds the selected layer's inputs; the
  // design session puts them on the design beside it as it does for the
  // window. A design asked for by name is used as it is or not at all; its
  // selected layer is the one the options change.
  Design& design = session.EditDesign();
  SettingsRecord record = DefaultSettings();
  raw_ = design.SelectedLayer().params;
  const SessionInputs inputs{[&](SettingsStream& s) {
                               SerializeSettingsRecord(s, record);
                               if (!s.IsReading() || s.IsError()) return;
                               raw_ = LayerParamsOfSettings(record, design.SelectedLayer().params);
                               design.SetParams(design.Selected(), raw_);
                             },
                             [&record] { return record; },
                             [&](bool kept) {
                               // The settings' own values, for their corrections to be said.
                               raw_ = kept ? LayerParamsOfSettings(record, design.SelectedLayer().params)
                                           : design.SelectedLayer().params;
                             }};
  const bool namedSettings = parser_.isSet(settingsOpt_);
  const std::string settings =
      namedSettings ? parser_.value(settingsOpt_).toStdString() : SettingsPath(executablePath);
  const RestoreReport report = session.Restore({settings, namedSettings, parser_.value(designOpt_)}, inputs);
  using Refused = RestoreReport::Refused;
  if (report.refused == Refused::kSettingsMissing)
    throw UsageError{QStringLiteral("--settings: \"%1\" is no readable file").arg(parser_.value(settingsOpt_))};
  if (report.refused == Refused::kSettings)
    throw UsageError{QStringLiteral("--settings: \"%1\": %2 Nothing was written.")
                         .arg(parser_.value(settingsOpt_), Sentence(ErrorReason(report.settingsError)))};
  // The stored one gives way to the defaults, as in the window.
  if (report.settingsError.IsError())
    Say(QStringLiteral("Error loading configuration file! The defaults are used: ") + QString::fromStdString(settings));
  if (report.refused == Refused::kDesign)
    throw UsageError{Sentence(report.designError) + QStringLiteral("\nNothing was written.")};
  if (!report.designError.isEmpty())
    Say(Sentence(report.designError) + QStringLiteral("\nOnly the settings' layer is used."));
  if (!report.corrections.isEmpty()) Say(report.corrections);
}

void CommandLine::Apply(Design& design) {
  ChooseLayer(design);
  if (parser_.isSet(surpriseOpt_)) {
    // The curve's inputs as Surprise Me sets them; the options below still apply.
    raw_ = SurpriseCurve(seed_ ? *seed_ : std::random_device{}());
  }
  ApplyLayerOptions(parser_, raw_);
  ApplyArms();
  ApplyTrackPath();
  ReadFitAndAnimation();
  // The window's correction, said instead of shown; zoom only by --fit, as
  // there is no plot view to fit.
  SayCorrections(design.SetParams(design.Selected(), KeptUnused(raw_, design.SelectedLayer().params)));
}

void CommandLine::ApplyTrackPath() {
  const bool svg = parser_.isSet(trackSvgOpt_), text = parser_.isSet(trackTextOpt_);
  if (svg && text) throw UsageError{QStringLiteral("--track-svg and --track-text both give the track; give one of them")};
  if (parser_.isSet(trackFontOpt_) && !text)
    throw UsageError{QStringLiteral("--track-font: only --track-text takes a font (see --help)")};
  if (!svg && !text) return;
  // Placed at the Base Radius the layer will have, as the window places it.
  double radius = raw_.baseRadius;
  InputRow(kInputBaseRadius).Clamp(radius);
  if (svg) {
    const SvgSource source = ParseSvgSource(parser_.value(trackSvgOpt_).toStdString());
    const Result<TrackOutline> read = OutlineFromSvg(source, radius);
    if (!read) throw UsageError{QStringLiteral("--track-svg: ") + SvgOutlineErrorText(QString::fromStdString(source.path), read.GetError())};
    raw_.trackOutline = *read;
  } else {
    const QString words = parser_.value(trackTextOpt_);
    raw_.trackOutline = OutlineFromText(words, TrackFont(parser_.value(trackFontOpt_)), radius);
    if (raw_.trackOutline.Empty())
      throw UsageError{QStringLiteral("--track-text: \"%1\" has no letter with an outline").arg(words)};
  }
  raw_.track = TrackClosedPath;
}

void CommandLine::ChooseLayer(Design& design) {
  if (!parser_.isSet(layerOpt_)) return;
  const int n = ParseInt("layer", parser_.value(layerOpt_), {"--layer", 1, kIntMax});
  if (n < 1 || n > design.Count())
    throw UsageError{QStringLiteral("--layer: there is no layer %1; the design has %2, counted from 1")
                         .arg(n)
                         .arg(design.Count())};
  // The options change that layer's inputs, as its fields would hold them.
  if (n - 1 != design.Selected()) {
    design.Select(n - 1);
    raw_ = design.SelectedLayer().params;
  }
}

void CommandLine::ApplyArms() {
  const QStringList given = parser_.values(armOpt_);
  if (!given.isEmpty() && parser_.isSet(armsFromSvgOpt_))
    throw UsageError{QStringLiteral("--arm and --arms-from-svg both give the layer's arms; give one of them")};
  if (parser_.isSet(armCountOpt_) && !parser_.isSet(armsFromSvgOpt_))
    throw UsageError{QStringLiteral("--arm-count: only --arms-from-svg takes a count of arms")};
  if (given.size() > kMaxArms)
    throw UsageError{QStringLiteral("--arm: %1 arms given; a layer has at most %2").arg(given.size()).arg(kMaxArms)};
  if (!given.isEmpty()) {
    std::vector<Arm> arms;
    for (const QString& text : given) {
      const QStringList parts = text.split(QLatin1Char(':'));
      if (parts.size() < 2 || parts.size() > 3)
        throw UsageError{QStringLiteral("--arm: \"%1\" is not LENGTH:TURNS or LENGTH:TURNS:ANGLE").arg(text)};
      // The parts in kArmFields' order, each in its range.
      Arm arm;
      for (const ArmField& field : kArmFields) {
        if (field.id >= parts.size()) continue;
        const Range range{field.noun, field.low, field.high};
        const QString& part = parts[field.id];
        const double v = field.whole ? double(ParseInt("arm", part, range)) : ParseDouble("arm", part, range);
        if (!(v >= field.low && v <= field.high))
          throw UsageError{QStringLiteral("--arm: \"%1\" is out of range; %2").arg(text, RangeText(range, field.whole))};
        field.set(arm, v);
      }
      arms.push_back(arm);
    }
    raw_.arms = std::move(arms);
    raw_.armsAlone = false;
  }
  if (parser_.isSet(armsFromSvgOpt_)) {
    int count = kDefaultFourierArms;
    if (parser_.isSet(armCountOpt_)) {
      const Range range{"The arm count", 1, double(kMaxArms)};
      count = ParseInt("arm-count", parser_.value(armCountOpt_), range);
      if (count < 1 || count > kMaxArms)
        throw UsageError{QStringLiteral("--arm-count: %1 is out of range; %2").arg(count).arg(RangeText(range, true))};
    }
    const QString given = parser_.value(armsFromSvgOpt_);
    const SvgSource source = ParseSvgSource(given.toStdString());
    const Result<std::vector<Arm>> found = FourierArmsOfSvg(source, count);
    if (!found)
      throw UsageError{QStringLiteral("--arms-from-svg: \"%1\": %2 Nothing was written.")
                           .arg(TerminalText(given), Sentence(ErrorReason(found.GetError())))};
    raw_.arms = *found;
    raw_.armsAlone = true;
  }
  if (parser_.isSet(armsAloneOpt_)) {
    if (raw_.arms.empty())
      throw UsageError{QStringLiteral("--arms-alone: the layer has no arms; give them with --arm")};
    raw_.armsAlone = true;
  }
}

void CommandLine::ReadFitAndAnimation() {
  if (parser_.isSet(fitOpt_)) {
    // The picture's side; whether it leaves room for the plot is known once
    // the plot is built.
    fit_ = ParseInt("fit", parser_.value(fitOpt_), {"The picture", kMinFit, kIntMax});
  }
  const OutputFormat* format = FormatOfFile(file_.toStdString());
  if ((parser_.isSet(framesOpt_) || parser_.isSet(fpsOpt_)) && !(format && format->animated))
    throw UsageError{QStringLiteral("--frames and --fps are for an animated WebP (.webp) only")};
  if (parser_.isSet(framesOpt_)) {
    const Range range{"An animation", kMinAnimationFrames, kMaxAnimationFrames};
    animation_.frames = ParseInt("frames", parser_.value(framesOpt_), range);
    if (animation_.frames < kMinAnimationFrames || animation_.frames > kMaxAnimationFrames)
      throw UsageError{QStringLiteral("--frames: %1 is out of range; %2")
                           .arg(animation_.frames)
                           .arg(RangeText(range, true))};
  }
  if (parser_.isSet(fpsOpt_)) {
    const Range range{"An animation", kMinAnimationFps, kMaxAnimationFps};
    animation_.fps = ParseDouble("fps", parser_.value(fpsOpt_), range);
    if (!(animation_.fps >= kMinAnimationFps && animation_.fps <= kMaxAnimationFps))
      throw UsageError{QStringLiteral("--fps: %1 is out of range; %2")
                           .arg(parser_.value(fpsOpt_).trimmed())
                           .arg(RangeText(range, false))};
  }
}

int CommandLine::Act(const Design& design) const {
  // The layers as the options left them, then the file.
  if (parser_.isSet(listOpt_)) ListLayers(design);
  const bool exporting = parser_.isSet(exportOpt_);
  // A design document is the design itself: it is written without the plot,
  // whatever the plot would hold.
  const bool document = exporting && FormatOfFile(file_.toStdString())->command == SaveCommand::kDesign;
  int code = document ? ExportDesign(design) : 0;
  if (!(exporting && !document) && !parser_.isSet(infoOpt_)) return code;
  // Past the cap, said as such: memory is not what ran out.
  if (CountPlotPoints(design).total > kMaxPlotPoints) {
    Say(TooManyPointsText(design));
    return 1;
  }
  // Out of memory for the points: said, instead of an abort.
  DesignPlot plot;
  int view = 0;
  try {
    plot = BuildPlot(design, view);
  } catch (const std::bad_alloc&) {
    Say(QStringLiteral("Not enough memory for this plot. Lower -p: the points grow with it."));
    return 1;
  }
  if (exporting && !document) code = Export(plot, design);
  const int infoCode = parser_.isSet(infoOpt_) ? PrintInfo(plot, design, view) : 0;
  return code != 0 ? code : infoCode;
}

DesignPlot CommandLine::BuildPlot(const Design& design, int& view) const {
  if (!fit_) {
    Design unzoomed = design;
    unzoomed.zoomToFit = false;
    return BuildDesignPlot(unzoomed, 0, 0);
  }
  // Scaled as Zoom to Fit does for the view whose picture is --fit pixels.
  SidedPlot sided = BuildDesignPlotOfSide(design, *fit_);
  if (sided.side > *fit_)
    throw UsageError{QStringLiteral("--fit: %1 is too small for this plot and its pen; the smallest picture is %2 pixels")
                         .arg(*fit_)
                         .arg(sided.side)};
  view = sided.view;
  return std::move(sided.plot);
}

int CommandLine::ExportDesign(const Design& design) const {
  const Error error = WriteOutput(DesignPlot(), file_.toStdString(), plotterOptions_, {}, &design);
  if (!error.IsError()) return 0;
  Say(DesignSaveFailureText(error, file_));
  return 1;
}

void CommandLine::ListLayers(const Design& design) const {
  for (int i = 0; i < design.Count(); ++i) {
    const Layer& layer = design.At(i);
    // One line a layer, whatever the name holds.
    const QByteArray name = TerminalText(QString::fromStdString(layer.name)).toUtf8();
    if (layer.blend) {
      // A blend draws no family, P nor Q of its own: in their columns what
      // it is, its lines and the waves a line swings (0 for steps).
      std::printf("%d\t%s\tblend\t%d\t%d\t%s%s\n", i + 1, name.constData(), int(BlendLineCount(*layer.blend)),
                  layer.blend->wave ? int(layer.blend->waves) : 0, layer.visible ? "visible" : "hidden",
                  BlendOf(layer).c_str());
      continue;
    }
    std::printf("%d\t%s\t%s\t%d\t%d\t%s%s\n", i + 1, name.constData(),
                FamilyName(layer.params.family), int(layer.params.valueP),
                int(layer.params.valueQ), layer.visible ? "visible" : "hidden",
                TrackAndCopies(layer.params).c_str());
  }
}

int CommandLine::Export(const DesignPlot& plot, const Design& design) const {
  // An animation draws the selected layer over the others.
  AnimationRequest animation = animation_;
  animation.layer = design.AnimatedLayer();
  // The picture (an SVG carries the design too).
  const Error error = WriteOutput(plot, file_.toStdString(), plotterOptions_, animation, &design);
  if (!error.IsError()) return 0;
  Say(TooLargeText(error, fit_)
          .value_or(SaveFailureText(error, fit_ ? FitAdvice::kSmallerFit : FitAdvice::kAddFit, file_)));
  return 1;
}

int CommandLine::PrintInfo(const DesignPlot& plot, const Design& design, int view) const {
  // The facts of the selected layer, drawn or hidden, at the picture's scale.
  Design zoomed = design;
  zoomed.zoomToFit = fit_.has_value();
  const std::optional<double> scale = DesignFitScale(zoomed, view, view);
  // Given a size, what a G-code file of these options takes to plot; for a
  // sand table, the ball's travel.
  std::vector<std::pair<std::string, double>> motion;
  int code = 0;
  const OutputFormat* format = file_.isEmpty() ? nullptr : FormatOfFile(file_.toStdString());
  const bool sand = plotterOptions_.sandTable ||
                    (format && format->plotter && format->plotter->format == PlotterFormat::kThetaRho);
  if (format && format->plotter && format->plotter->format == PlotterFormat::kDst) {
    // What the embroidery file sews, at its size (the printed one unless given).
    const Result<StitchPlan> m = MeasureStitches(plot, plotterOptions_);
    if (m) {
      motion = {{"sewnMm", m->sewnMm},
                {"stitches", double(m->stitches)},
                {"jumps", double(m->jumps)},
                {"trims", double(m->trims)},
                {"colorChanges", double(m->colorChanges)}};
    } else {
      Say(ErrorReason(m.GetError(), FitAdvice::kAddFit));
      code = 1;
    }
  } else if (sand) {
    // The ball's way, in radii for a theta-rho file and in millimetres for a table of a size.
    const Result<SandMotion> m = MeasureSandTravel(plot, plotterOptions_);
    if (m) {
      motion = {{"ballTravelRadii", m->travelRadii},
                {"rimHops", double(m->rimHops)},
                {"centreHops", double(m->centreHops)},
                {"pathPoints", double(m->points)}};
      if (plotterOptions_.sandTable) {
        motion.push_back({"ballTravelMm", m->travelMm});
        motion.push_back({"plotSeconds", 60.0 * m->travelMm / plotterOptions_.feed});
      }
    } else if (const Error error = m.GetError(); error.Code() == ErrorCode::kHatchTooLarge) {
      Say(ErrorReason(error, FitAdvice::kAddFit));
      code = 1;
    }
  } else if (plotterOptions_.sizeMm) {
    const Result<PlotMotion> m = MeasureMachineMotion(plot, plotterOptions_);
    if (m) {
      motion = {{"penDownMm", m->penDownMm},
                {"penUpMm", m->penUpMm},
                {"penLifts", double(m->penLifts)},
                {"plotSeconds", m->Seconds(plotterOptions_.feed, plotterOptions_.travelFeed, plotterOptions_.liftSeconds)}};
    } else if (const Error error = m.GetError();
               error.Code() == ErrorCode::kHatchTooLarge || error.Code() == ErrorCode::kPlotTooSmall ||
               error.Code() == ErrorCode::kMachinePoints) {
      // The file these options make would be refused: so is its plotting time.
      Say(ErrorReason(error, FitAdvice::kAddFit));
      code = 1;
    }
  }
  const Layer& layer = design.SelectedLayer();
  const double mm = PrintedMillimetresPerUnit(plot);
  if (layer.blend) {
    // A blend's own facts: its curve inputs draw nothing.
    const int index = design.Selected();
    const Blend& b = *layer.blend;
    const BlendFacts blend = ComputeBlendFacts(design, index, scale);
    motion.insert(motion.begin(), {{"blendLines", double(blend.lines)},
                                   {"blendLength", blend.length},
                                   {"blendLengthMm", blend.length * mm},
                                   {"blendLinesCoincide", blend.coincide ? 1.0 : 0.0},
                                   {"extent", BlendLayerExtent(design, index, scale)},
                                   {"millimetresPerUnit", mm}});
    const QString name = QStringLiteral("Blend of %1 and %2")
                             .arg(TerminalText(QString::fromStdString(design.At(b.from).name)),
                                  TerminalText(QString::fromStdString(design.At(b.to).name)));
    std::fputs(BlendFactsJson(name.toStdString(), b, b.from + 1, b.to + 1, motion).c_str(), stdout);
    return code;
  }
  const CurveParams& params = layer.params;
  const CurveGeometry geometry = GenerateScaledCurve(params, scale);
  const CurveFacts facts = ComputeCurveFacts(params, scale.value_or(1.0));
  const std::string json = CurveFactsJson(params, facts, geometry.points, geometry.extent, mm, motion);
  std::fputs(json.c_str(), stdout);
  return code;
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
  // The letters of --track-text need the fonts, and so a graphical
  // application, which draws nothing off screen.
  bool fonts = false;
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--track-text" || std::string_view(argv[i]).starts_with("--track-text=")) fonts = true;
  if (fonts && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::unique_ptr<QCoreApplication> app =
      fonts ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
  const QString executable = QCoreApplication::applicationFilePath();
  QCoreApplication::setApplicationName(QFileInfo(executable).completeBaseName());
  QCoreApplication::setApplicationVersion(QStringLiteral(ORBILOQ_VERSION));
  CommandLine command;
  try {
    if (const std::optional<int> done = command.Parse(QCoreApplication::arguments())) return *done;
    DesignSession session;
    command.Load(session, executable.toStdString());
    command.Apply(session.EditDesign());
    return command.Act(session.GetDesign());
  } catch (const UsageError& e) {
    Say(e.text);
    return 2;
  }
}
