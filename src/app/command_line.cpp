#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "app/settings_params.h"
#include "export/output_formats.h"
#include "plot/plot_model.h"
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

int ParseInt(const QString& option, const QString& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  if (!ok) throw UsageError{QStringLiteral("%1: \"%2\" is not a whole number").arg(Dashed(option), text)};
  return v;
}

double ParseDouble(const QString& option, const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);  // always a full stop
  if (!ok || !std::isfinite(v))
    throw UsageError{QStringLiteral("--%1: \"%2\" is not a number").arg(option, text)};
  return v;
}

Color ParseColor(const QString& option, const QString& text) {
  const QString t = text.trimmed().toLower();
  if (t == QLatin1String("none")) return Color::Null();
  bool ok = t.size() == 7 && t[0] == QLatin1Char('#');
  const uint rgb = ok ? t.mid(1).toUInt(&ok, 16) : 0;
  if (!ok)
    throw UsageError{QStringLiteral("--%1: \"%2\" is no colour; use #rrggbb or none").arg(option, text)};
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
  const QStringList names = {"epicycloid", "hypocycloid", "epitrochoid", "hypotrochoid"};
  const qsizetype i = names.indexOf(text.trimmed().toLower());
  if (i < 0)
    throw UsageError{QStringLiteral("--family: \"%1\" is none of %2").arg(text, names.join(QLatin1Char('|')))};
  return int(i);
}

void SayCorrections(const ParamCorrections& c) {
  const auto say = [](const char* name, const QString& value) {
    Say(QStringLiteral("%1 is out of range; corrected to %2").arg(QLatin1String(name), value));
  };
  if (c.baseRadius) say("Base Radius", QString::number(*c.baseRadius, 'g', 15));
  if (c.drawRadius) say("Draw Radius", QString::number(*c.drawRadius, 'g', 15));
  if (c.valueP) say("Value P", QString::number(*c.valueP));
  if (c.valueQ) say("Value Q", QString::number(*c.valueQ));
  if (c.penWidth) say("Width", QString::number(*c.penWidth));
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
      QStringLiteral("Write the plot to FILE: %1 (by its extension).").arg(QString::fromStdString(KnownExtensions())),
      "FILE");
  const QCommandLineOption settingsOpt("settings", "Read the settings from FILE instead of the stored ones.", "FILE");
  const QCommandLineOption familyOpt("family", "epicycloid, hypocycloid, epitrochoid or hypotrochoid.", "NAME");
  const QCommandLineOption baseOpt("base-radius", "Base Radius.", "R");
  const QCommandLineOption drawOpt("draw-radius", "Draw Radius (the trochoids).", "D");
  const QCommandLineOption pOpt("p", "Value P.", "P");
  const QCommandLineOption qOpt("q", "Value Q.", "Q");
  const QCommandLineOption widthOpt("width", "Pen width.", "W");
  const QCommandLineOption lineOpt("line-color", "Line colour: #rrggbb or none.", "C");
  const QCommandLineOption mainOpt("fill-main", "Main fill colours: C1,C2 (one colour sets both).", "C1,C2");
  const QCommandLineOption backOpt("fill-back", "Back fill colours: C1,C2 (one colour sets both).", "C1,C2");
  const QCommandLineOption noGradientOpt("no-gradient", "Plain fills instead of gradients.");
  const QCommandLineOption fitOpt("fit", "Scale the plot as Zoom to Fit does for a square view of N pixels.", "N");
  parser.addOptions({exportOpt, settingsOpt, familyOpt, baseOpt, drawOpt, pOpt, qOpt, widthOpt, lineOpt,
                     mainOpt, backOpt, noGradientOpt, fitOpt});

  if (!parser.parse(QCoreApplication::arguments())) {
    Say(parser.errorText() + QStringLiteral(" (see --help)"));
    return 2;
  }
  if (parser.isSet(QStringLiteral("help"))) {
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
  if (!parser.isSet(exportOpt)) {
    Say(QStringLiteral("nothing to do without --export FILE (see --help)"));
    return 2;
  }

  SettingsRecord record = DefaultSettings();
  const auto serialize = [&record](SettingsStream& s) { SerializeSettingsRecord(s, record); };
  // Sets an input as its control in the window would hold it.
  const auto set = [&record](SettingsRecord::Input input, const Value& v) {
    record.inputs[input] = HeldValue(input, v);
  };
  using In = SettingsRecord;
  const std::string settings = parser.isSet(settingsOpt) ? parser.value(settingsOpt).toStdString()
                                                         : SettingsPath(executablePath);
  std::error_code ec;
  const bool exists = std::filesystem::is_regular_file(settings, ec);
  if (parser.isSet(settingsOpt) && !exists) {
    Say(QStringLiteral("--settings: \"%1\" is no readable file").arg(parser.value(settingsOpt)));
    return 2;
  }
  if (exists && !LoadSettings(settings, serialize))
    Say(QStringLiteral("Error loading configuration file! The defaults are used: ") +
        QString::fromStdString(settings));

  std::optional<int> fit;
  try {
    if (parser.isSet(familyOpt)) set(In::kFamily, Value::FromInt(ParseFamily(parser.value(familyOpt))));
    if (parser.isSet(baseOpt))
      set(In::kBaseRadius, Value::FromDouble(ParseDouble("base-radius", parser.value(baseOpt))));
    if (parser.isSet(drawOpt))
      set(In::kDrawRadius, Value::FromDouble(ParseDouble("draw-radius", parser.value(drawOpt))));
    if (parser.isSet(pOpt)) set(In::kValueP, Value::FromInt(ParseInt("p", parser.value(pOpt))));
    if (parser.isSet(qOpt)) set(In::kValueQ, Value::FromInt(ParseInt("q", parser.value(qOpt))));
    if (parser.isSet(widthOpt))
      set(In::kPenWidth, Value::FromInt(ParseInt("width", parser.value(widthOpt))));
    if (parser.isSet(lineOpt))
      set(In::kLineColor, Value::FromColor(ParseColor("line-color", parser.value(lineOpt))));
    if (parser.isSet(mainOpt)) {
      const auto [c1, c2] = ParseColorPair("fill-main", parser.value(mainOpt));
      set(In::kFillMain1, Value::FromColor(c1));
      set(In::kFillMain2, Value::FromColor(c2));
    }
    if (parser.isSet(backOpt)) {
      const auto [c1, c2] = ParseColorPair("fill-back", parser.value(backOpt));
      set(In::kFillBack1, Value::FromColor(c1));
      set(In::kFillBack2, Value::FromColor(c2));
    }
    if (parser.isSet(noGradientOpt)) set(In::kGradient, Value::FromInt(0));
    if (parser.isSet(fitOpt)) {
      fit = ParseInt("fit", parser.value(fitOpt));
      if (*fit < 10) throw UsageError{QStringLiteral("--fit: the view needs at least 10 pixels")};
    }
  } catch (const UsageError& e) {
    Say(e.text);
    return 2;
  }

  // The window's correction, said instead of shown; zoom only by --fit, as
  // there is no plot view to fit.
  CurveParams raw = ParamsOfSettings(record);
  raw.zoomToFit = fit.has_value();
  const NormalisedParams normalised = NormaliseParams(raw);
  SayCorrections(normalised.corrections);
  PlotModel model;
  model.Replace(normalised.params, GenerateCurve(normalised.params, fit.value_or(0), fit.value_or(0)));

  const Error error = WriteOutput(model, parser.value(exportOpt).toStdString());
  if (!error.IsError()) return 0;
  Say(SaveFailureText(error));
  return 1;
}
