// Files for pen plotters and laser cutters: the simplification, G-code and
// HP-GL read back by a reader here and by hp2xx, SVG and DXF in millimetres
// read back by rsvg-convert and ezdxf.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <tuple>

#include "close_enough.h"
#include "export/output_formats.h"
#include "export/plotter_drawing.h"
#include "export/plotter_text.h"
#include "lines/simplify.h"
#include "export/vector_text.h"
#include "plot/design.h"
#include "plot/render_plot.h"
#include "external_tool.h"
#include "plot/render_plot.h"
#include "image_decode.h"
#include "plot_models.h"
#include "test_files.h"

namespace {

double SegmentDistance(const Pointf& p, const Pointf& a, const Pointf& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  const double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

// The exact roulette of these inputs at angle theta, in plot units.
Pointf Roulette(const CurveParams& params, double theta) {
  const int p = IsInner(params.family) ? -params.valueP : params.valueP;
  const double r = double(p) * params.baseRadius / double(params.valueQ);
  const double d = IsTrochoid(params.family) ? params.drawRadius : std::abs(r);
  const double b = r + params.baseRadius;
  return {std::cos(theta) * b + std::cos(b / r * theta) * d, std::sin(theta) * b + std::sin(b / r * theta) * d};
}

// A model of one curve through `samples` exact points of the roulette (the
// last the first again), with the extent the window gives it.
PlotModel DenseModel(const CurveParams& params, int samples) {
  PlotModel model = BuiltModel(params);
  std::vector<Pointf>& points = model.curves[0].points;
  points.resize(size_t(samples) + 1);
  const double sweep = 2 * std::numbers::pi * params.valueP;
  for (int i = 0; i < samples; ++i) points[size_t(i)] = Roulette(params, sweep * i / samples);
  points.back() = points.front();
  return model;
}

// What a plotter does with a G-code file: where the pen goes, up or down.
struct GcodeRun {
  QString error;  // the first thing no plotter should be asked to do
  std::vector<std::vector<Pointf>> strokes;  // the pen's path while down
  QStringList comments;
  int pauses = 0;
};

GcodeRun RunGcode(const QString& text, const QString& penUp, const QString& penDown, double feed) {
  GcodeRun run;
  bool millimetres = false, absolute = false, down = false, feedSet = false, ended = false;
  Pointf at;
  const auto fail = [&](const QString& what, int line) {
    if (run.error.isEmpty()) run.error = QString("line %1: %2").arg(line + 1).arg(what);
  };
  const QStringList lines = text.split('\n');
  if (!text.endsWith('\n')) fail("no line feed at the end", int(lines.size()));
  for (int n = 0; n < lines.size(); ++n) {
    QString line = lines[n];
    if (line.isEmpty()) continue;
    if (ended) fail("text after M2", n);
    const qsizetype semicolon = line.indexOf(';');
    if (semicolon >= 0) {
      run.comments << line.mid(semicolon + 1).trimmed();
      line = line.left(semicolon).trimmed();
      if (line.isEmpty()) continue;
    }
    if (line == penUp) {
      down = false;
      continue;
    }
    if (line == penDown) {
      if (!millimetres || !absolute) fail("pen down before G21 and G90", n);
      down = true;
      run.strokes.push_back({at});
      continue;
    }
    const QStringList words = line.split(' ');
    const QString& code = words[0];
    if (code == "G21") millimetres = true;
    else if (code == "G90") absolute = true;
    else if (code == "M0") ++run.pauses;
    else if (code == "M2") ended = true;
    else if (code == "G0" || code == "G1") {
      Pointf to = at;
      for (qsizetype i = 1; i < words.size(); ++i) {
        bool ok = false;
        const double v = words[i].mid(1).toDouble(&ok);
        if (!ok) fail("no number in " + words[i], n);
        if (words[i][0] == 'X') to.x = v;
        else if (words[i][0] == 'Y') to.y = v;
        else if (words[i][0] == 'F') {
          if (v != feed) fail("feed " + words[i], n);
          feedSet = true;
        } else fail("unknown word " + words[i], n);
      }
      if (code == "G0" && down) fail("travel with the pen down", n);
      if (code == "G1") {
        if (!down) fail("draw move with the pen up", n);
        if (!feedSet) fail("draw move without a feed rate", n);
        if (down) run.strokes.back().push_back(to);
      }
      at = to;
    } else {
      fail("unknown command " + line, n);
    }
  }
  if (!ended) fail("no M2", int(lines.size()));
  if (down) fail("the pen stays down", int(lines.size()));
  return run;
}

// An HP-GL file's strokes in plotter units, read as a plotter does.
std::vector<std::vector<Pointf>> RunHpgl(const QString& text, QString* error, QList<int>* pens) {
  std::vector<std::vector<Pointf>> strokes;
  bool down = false, initialised = false;
  Pointf at;
  for (QString instruction : text.split(';')) {
    instruction = instruction.trimmed();
    if (instruction.isEmpty()) continue;
    const QString code = instruction.left(2);
    const QStringList numbers = instruction.mid(2).split(',', Qt::SkipEmptyParts);
    std::vector<Pointf> points;
    for (qsizetype i = 0; i + 1 < numbers.size(); i += 2) {
      bool okX = false, okY = false;
      points.push_back({double(numbers[i].toInt(&okX)), double(numbers[i + 1].toInt(&okY))});
      if (!okX || !okY) *error = "not whole numbers: " + instruction;
    }
    if (numbers.size() % 2 != 0 && code != "SP") *error = "odd count of numbers: " + instruction;
    if (code == "IN") initialised = true;
    else if (!initialised) *error = "no IN first";
    if (code == "SP") pens->append(numbers.value(0).toInt());
    else if (code == "PU") {
      down = false;
      if (!points.empty()) at = points.back();
    } else if (code == "PD") {
      if (!down) strokes.push_back({at});
      down = true;
      for (const Pointf& p : points) strokes.back().push_back(p);
      if (!points.empty()) at = points.back();
    } else if (code != "IN") {
      *error = "unknown instruction " + instruction;
    }
  }
  if (down) *error = "the pen stays down";
  return strokes;
}

}  // namespace

Q_DECLARE_METATYPE(CurveParams)

class TestPlotterExport : public QObject {
  Q_OBJECT

 private slots:
  // The simplified line keeps to the exact curve: every point of a finer
  // evaluation lies within T of it, every point along it within T of the
  // curve, the seam is its first and last vertex, and it has fewer points.
  void SimplifiedStaysOnTheCurve_data() {
    QTest::addColumn<CurveParams>("params");
    QTest::addColumn<int>("samples");
    QTest::addColumn<double>("toleranceMm");
    CurveParams circle;  // an epicycloid with P = Q rolls a circle: a cardioid
    circle.family = Epicycloid;
    circle.valueP = 1;
    circle.valueQ = 1;
    QTest::newRow("cardioid, 0.01 mm") << circle << 100000 << 0.01;
    QTest::newRow("defaults, 0.01 mm") << CurveParams() << 200000 << 0.01;
    QTest::newRow("defaults, 0.5 mm") << CurveParams() << 200000 << 0.5;
    CurveParams dense;
    dense.valueP = 1000;
    dense.valueQ = 997;
    QTest::newRow("P=1000, 0.01 mm") << dense << 2000000 << 0.01;
  }
  void SimplifiedStaysOnTheCurve() {
    QFETCH(CurveParams, params);
    QFETCH(int, samples);
    QFETCH(double, toleranceMm);
    const PlotModel model = DenseModel(params, samples);
    const double width = 150;
    const auto simplified = MachineLines(model, width, toleranceMm, false, false);
    const auto exact = MachineLines(model, width, 0, false, false);
    QVERIFY(simplified && exact);
    const std::vector<Pointf>& line = simplified->layers[0].pens[0].lines[0].points;
    const std::vector<Pointf>& curve = exact->layers[0].pens[0].lines[0].points;
    QCOMPARE(curve.size(), size_t(samples) + 1);
    QVERIFY2(line.size() * 4 < curve.size(), qPrintable(QString("%1 of %2 points").arg(line.size()).arg(curve.size())));
    QCOMPARE(simplified->pointsBefore, curve.size());
    QCOMPARE(simplified->pointsAfter, line.size());
    QVERIFY(line.front() == curve.front());
    QVERIFY(line.back() == curve.back());
    // The dense samples' own chords stray from the curve by `sampling`.
    double sampling = 0;
    // Walk both lines together: the kept vertices are curve samples, in order.
    size_t k = 0;
    double worstOff = 0, worstBack = 0;
    const double side = *PlotBoxSide(model), scale = width / side, centre = std::floor(side / 2);
    const double sweep = 2 * std::numbers::pi * params.valueP;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
      const size_t from = k;
      while (k < curve.size() && !(curve[k] == line[i + 1] && k > from)) ++k;
      QVERIFY2(k < curve.size(), "a kept vertex is not on the curve");
      // Between two samples, the curve itself at a finer step.
      for (size_t j = from; j < k; ++j)
        for (int f = 0; f < 4; ++f) {
          const Pointf p = Roulette(params, sweep * (double(j) + f / 4.0) / samples);
          const Pointf mm{(p.x + centre) * scale, (p.y + centre) * scale};
          worstOff = std::max(worstOff, SegmentDistance(mm, line[i], line[i + 1]));
          sampling = std::max(sampling, SegmentDistance(mm, curve[j], curve[j + 1]));
        }
      // Along the kept segment, the nearest of the curve's samples it stands for.
      for (int f = 1; f < 8; ++f) {
        const Pointf q{line[i].x + (line[i + 1].x - line[i].x) * f / 8, line[i].y + (line[i + 1].y - line[i].y) * f / 8};
        double nearest = 1e300;
        for (size_t j = from; j < k; ++j) nearest = std::min(nearest, SegmentDistance(q, curve[j], curve[j + 1]));
        worstBack = std::max(worstBack, nearest);
      }
    }
    QCOMPARE(k, curve.size() - 1);
    QVERIFY2(sampling < toleranceMm / 5, qPrintable(QString("samples %1 mm apart from the curve").arg(sampling)));
    const double slack = sampling + 1e-12;
    QVERIFY2(worstOff <= toleranceMm + slack, qPrintable(QString("the curve strays %1 mm from the line").arg(worstOff)));
    QVERIFY2(worstBack <= toleranceMm + slack, qPrintable(QString("the line strays %1 mm from the curve").arg(worstBack)));
    // And it uses what it is allowed: a simplification to nothing would pass the rest.
    QVERIFY2(worstOff > toleranceMm / 4, qPrintable(QString("only %1 mm used").arg(worstOff)));
  }

  // A line that goes round itself (P and Q share a factor) is drawn once:
  // the first round of samples, closed on its first point, and every sample
  // of the other rounds lies on it. 150 mm wide.
  void ALineRoundItselfIsDrawnOnce_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("p");
    QTest::addColumn<int>("q");
    QTest::addColumn<int>("tracings");
    QTest::newRow("5:12, once anyway") << int(Epitrochoid) << 5 << 12 << 1;
    QTest::newRow("10:24, twice") << int(Epitrochoid) << 10 << 24 << 2;
    QTest::newRow("6:9 inside, three times") << int(Hypotrochoid) << 6 << 9 << 3;
    QTest::newRow("7:7, seven times") << int(Epicycloid) << 7 << 7 << 7;
  }
  void ALineRoundItselfIsDrawnOnce() {
    QFETCH(int, family);
    QFETCH(int, p);
    QFETCH(int, q);
    QFETCH(int, tracings);
    CurveParams params;
    params.family = family;
    params.valueP = p;
    params.valueQ = q;
    const PlotModel model = BuiltModel(params);
    QCOMPARE(model.curves[0].rolling.tracings, tracings);
    PlotModel allRounds = model;
    allRounds.curves[0].rolling.tracings = 1;
    const std::vector<Pointf> once = MachineLines(model, 150, 0, true, false)->layers[0].pens[0].lines[0].points;
    const std::vector<Pointf> all = MachineLines(allRounds, 150, 0, true, false)->layers[0].pens[0].lines[0].points;
    QCOMPARE(all.size(), size_t(360 * p + 2));
    // The samples of one round: angles below 2 pi P / tracings.
    QCOMPARE(once.size(), size_t((360 * p + 1 + tracings - 1) / tracings + 1));
    QVERIFY(std::equal(once.begin(), once.end() - 1, all.begin()));
    QVERIFY(once.back() == all.front());
    double worst = 0;
    for (const Pointf& point : all) {
      double nearest = 1e300;
      for (size_t i = 0; i + 1 < once.size(); ++i) nearest = std::min(nearest, SegmentDistance(point, once[i], once[i + 1]));
      worst = std::max(worst, nearest);
    }
    // Off by no more than the chords between samples stray from the curve,
    // a small part of the finest pen's width.
    QVERIFY2(worst < 0.05, qPrintable(QStringLiteral("a sample %1 mm off the line drawn").arg(worst)));
  }

  // A line that turns back on itself keeps its turning points: measured
  // against the infinite line through the ends, they would all be dropped.
  void SimplifyKeepsTurningPoints() {
    const std::vector<Pointf> points = {{0, 0}, {10, 0}, {-5, 0}, {-2, 0.001}, {0, 0}};
    const std::vector<Pointf> kept = SimplifyPolyline(points, 0.01);
    QCOMPARE(kept.size(), size_t(4));
    QVERIFY(kept[1] == points[1]);
    QVERIFY(kept[2] == points[2]);
    QCOMPARE(SimplifyPolyline(points, 0).size(), points.size());
    QCOMPARE(SimplifyPolyline(points, std::nan("")).size(), points.size());
  }

  // G-code read back as a plotter runs it: millimetres and absolute first,
  // the pen up before every travel and down for every draw move, every
  // draw move inside the box, each path back at its start, and the points
  // the drawing's.
  void GcodeRunsAsAPlotter_data() {
    QTest::addColumn<int>("origin");
    QTest::addColumn<QString>("penUp");
    QTest::addColumn<QString>("penDown");
    QTest::addColumn<double>("feed");
    QTest::addColumn<bool>("layers");
    QTest::newRow("defaults") << int(PlotOrigin::LowerLeft) << "M5" << "M3 S1000" << 3000.0 << false;
    QTest::newRow("centre origin, Z pair") << int(PlotOrigin::Centre) << "G0 Z5" << "G1 Z0 F500" << 1200.0 << false;
    QTest::newRow("two layers with a pause") << int(PlotOrigin::LowerLeft) << "M5" << "M3 S1000" << 3000.0 << true;
  }
  void GcodeRunsAsAPlotter() {
    QFETCH(int, origin);
    QFETCH(QString, penUp);
    QFETCH(QString, penDown);
    QFETCH(double, feed);
    QFETCH(bool, layers);
    const PlotModel first = BuiltModel();
    CurveParams hypo;
    hypo.family = Hypotrochoid;
    hypo.valueP = 3;
    hypo.valueQ = 7;
    const PlotModel second = BuiltModel(hypo);
    DesignPlot list = {first};
    list[0].name.clear();
    if (layers) {
      list[0].name = "Rosette";
      list.push_back(second);
      list.back().name = "Star\nline";
    }
    const double width = 150;
    const auto drawing = MachineLines(list, width, kPlotterToleranceMm, true);
    QVERIFY(drawing);
    PlotterOptions options;
    options.origin = PlotOrigin(origin);
    options.penUp = penUp.toStdString();
    options.penDown = penDown.toStdString();
    options.feed = feed;
    options.pauseForPens = layers;
    const std::optional<std::string> text = BuildGcode(*drawing, options);
    QVERIFY(text);
    const GcodeRun run = RunGcode(QString::fromStdString(*text), penUp, penDown, feed);
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
    QCOMPARE(run.strokes.size(), list.size());
    QCOMPARE(run.pauses, layers ? 1 : 0);
    QVERIFY(run.comments.join('|').contains("Simplified: no point moved more than 0.01 mm"));
    if (layers) {
      QVERIFY(run.comments.contains("Layer: Rosette"));
      QVERIFY(run.comments.contains("Layer: Star line"));  // the line break cannot start a line
    }
    const double low = origin == int(PlotOrigin::Centre) ? -width / 2 : 0;
    for (size_t s = 0; s < run.strokes.size(); ++s) {
      const std::vector<Pointf>& stroke = run.strokes[s];
      const std::vector<Pointf>& path = drawing->layers[s].pens[0].lines[0].points;
      QVERIFY(stroke.size() > 100);
      QCOMPARE_NEAR(stroke.front().x, stroke.back().x, 1e-9);
      QCOMPARE_NEAR(stroke.front().y, stroke.back().y, 1e-9);
      for (const Pointf& p : stroke) {
        QVERIFY2(p.x >= low && p.x <= low + width && p.y >= low && p.y <= low + width,
                 qPrintable(QString("(%1, %2) is outside the box").arg(p.x).arg(p.y)));
      }
      // The drawing's points to the micrometre, none left out.
      QCOMPARE(stroke.size(), path.size());
      for (size_t i = 0; i < path.size(); ++i) {
        QCOMPARE_NEAR(stroke[i].x, path[i].x + low, 0.0005 + 1e-12);
        QCOMPARE_NEAR(stroke[i].y, path[i].y + low, 0.0005 + 1e-12);
      }
    }
    // Y up: a triangle pointing up on screen points up here too.
    PlotModel triangle;
    triangle.extent = 100;
    triangle.curves.emplace_back().points = {{0, -100}, {50, 50}, {-50, 50}, {0, -100}};
    const auto up = MachineLines(triangle, 220, 0, true, false);
    const GcodeRun apex = RunGcode(QString::fromStdString(*BuildGcode(*up, options)), penUp, penDown, feed);
    QCOMPARE(apex.strokes.size(), size_t(1));
    QCOMPARE_NEAR(apex.strokes[0][0].x, 110 + (low ? -110 : 0), 1e-9);
    QCOMPARE_NEAR(apex.strokes[0][0].y, 210 + (low ? -110 : 0), 1e-9);
    QCOMPARE_NEAR(apex.strokes[0][1].y, 60 + (low ? -110 : 0), 1e-9);
  }

  // A pen command is written as given, so it must stay one line: anything
  // that would add a line of its own is refused, and no file is made.
  void GcodeRefusesCommandsOfMoreThanOneLine_data() {
    QTest::addColumn<QString>("penUp");
    QTest::addColumn<QString>("penDown");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("defaults") << "M5" << "M3 S1000" << true;
    QTest::newRow("line feed") << "M5\nG28" << "M3 S1000" << false;
    QTest::newRow("carriage return") << "M5" << "M3 S1000\rM30" << false;
    QTest::newRow("tab") << "M5\tX" << "M3" << false;
    QTest::newRow("escape") << "M5" << "M3\x1b" << false;
    QTest::newRow("empty") << "" << "M3" << false;
    QTest::newRow("a blank") << "M5" << " " << false;
    QTest::newRow("blanks") << "   " << "M3" << false;
    QTest::newRow("blanks around") << " M5 " << "M3" << true;
    QTest::newRow("not ASCII") << "M5" << QString::fromUtf8("M3 S1000 \xc3\xa9") << false;
  }
  void GcodeRefusesCommandsOfMoreThanOneLine() {
    QFETCH(QString, penUp);
    QFETCH(QString, penDown);
    QFETCH(bool, accepted);
    PlotterOptions options;
    options.penUp = penUp.toStdString();
    options.penDown = penDown.toStdString();
    const auto drawing = MachineLines(BuiltModel(), 100, 0.01, true, false);
    QCOMPARE(BuildGcode(*drawing, options).has_value(), accepted);
  }

  // Numbers are written in fixed point with the file's decimals and judged
  // as written: a feed or size the file would write as 0, or pen heights
  // alike as written, are refused with the reason, and no file is made.
  void GcodeNumbersAsWritten_data() {
    QTest::addColumn<double>("up");    // not a number: the default pen commands
    QTest::addColumn<double>("down");
    QTest::addColumn<double>("feed");
    QTest::addColumn<double>("size");
    QTest::addColumn<QString>("problem");  // empty: written
    QTest::addColumn<QStringList>("holds");  // text the file holds
    const double none = std::numeric_limits<double>::quiet_NaN();
    const QString alike = "the pen's up height must be above its down height as the file writes them, with 3 "
                          "decimals: ";
    const QString tooSmall = "give 0.0005 or more; the file writes 3 decimals";
    QTest::newRow("pen heights") << 5.0 << 0.0 << 3000.0 << 150.0 << "" << QStringList{"\nG0 Z5\n", "\nG1 Z0\n"};
    QTest::newRow("pen heights to the micrometre")
        << 0.0016 << -0.5 << 3000.0 << 150.0 << "" << QStringList{"\nG0 Z0.002\n", "\nG1 Z-0.5\n"};
    QTest::newRow("pen heights below a micrometre") << 0.00001 << 0.0 << 3000.0 << 150.0 << alike + "0 and 0"
                                                    << QStringList{};
    QTest::newRow("pen heights alike as written") << 5.00000000001 << 5.0 << 3000.0 << 150.0 << alike + "5 and 5"
                                                  << QStringList{};
    QTest::newRow("pen heights upside down") << 0.0 << 5.0 << 3000.0 << 150.0
                                             << "the pen's up height must be above its down height" << QStringList{};
    QTest::newRow("slowest feed") << none << none << 0.0005 << 150.0 << "" << QStringList{" F0.001\n"};
    QTest::newRow("feed written as 0") << none << none << 0.0004 << 150.0 << tooSmall << QStringList{};
    // The smallest size the options take, but the plot is a single point there.
    QTest::newRow("smallest size") << none << none << 3000.0 << 0.0005 << "" << QStringList{};
    QTest::newRow("size written as 0") << none << none << 3000.0 << 1e-300 << tooSmall << QStringList{};
    QTest::newRow("no size") << none << none << 3000.0 << 0.0 << "give more than 0" << QStringList{};
  }
  void GcodeNumbersAsWritten() {
    QFETCH(double, up);
    QFETCH(double, down);
    QFETCH(double, feed);
    QFETCH(double, size);
    QFETCH(QString, problem);
    QFETCH(QStringList, holds);
    PlotterOptions options;
    std::string said;
    if (!std::isnan(up)) std::tie(options.penUp, options.penDown) = PenZCommands(up, down, &said);
    if (said.empty()) said = PositiveValueProblem(feed, kMaxFeed);
    if (said.empty()) said = PositiveValueProblem(size, kMaxSizeMm);
    QCOMPARE(QString::fromStdString(said), problem);
    options.feed = feed;
    options.sizeMm = size;
    QCOMPARE(PlotterOptionsValid(options), problem.isEmpty());
    const OutputFormat& gcode = *FormatOfFile("x.gcode");
    const Result<std::string> text = EncodeOutput(gcode, BuiltModel(), options);
    const bool onePoint = problem.isEmpty() && holds.isEmpty();
    QCOMPARE(text.HasValue(), problem.isEmpty() && !onePoint);
    if (!text) {
      QCOMPARE(text.GetError().Code(), onePoint ? ErrorCode::kPlotTooSmall : ErrorCode::kPlotterOptions);
      return;
    }
    for (const QString& expected : holds)
      QVERIFY2(QString::fromStdString(*text).contains(expected), qPrintable(expected));
    // No number in exponent form.
    QVERIFY(!QString::fromStdString(*text).contains(QRegularExpression("[0-9][eE][-+0-9]")));
  }

  // HP-GL read back here (pens, whole numbers, the pen up between paths)
  // and drawn by hp2xx: its drawn pixels follow the curve, and the curve
  // is drawn wherever it runs.
  void HpglDrawnByHp2xx() {
    CurveParams hypo;
    hypo.family = Hypotrochoid;
    hypo.valueP = 3;
    hypo.valueQ = 7;
    const PlotModel first = BuiltModel(), second = BuiltModel(hypo);
    const std::vector<std::string> names = {"a", "b"};
    DesignPlot list = {first, second};
    for (size_t i = 0; i < list.size(); ++i) list[i].name = names[i];
    const double width = 100;
    const auto drawing = MachineLines(list, width, kPlotterToleranceMm, true);
    QVERIFY(drawing);
    const std::string text = BuildHpgl(*drawing);
    QVERIFY(text.starts_with("IN;"));
    QString error;
    QList<int> pens;
    const auto strokes = RunHpgl(QString::fromStdString(text), &error, &pens);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(pens, QList<int>({1, 2, 0}));
    QCOMPARE(strokes.size(), size_t(2));
    for (size_t s = 0; s < strokes.size(); ++s) {
      QCOMPARE(strokes[s].front().x, strokes[s].back().x);
      QCOMPARE(strokes[s].front().y, strokes[s].back().y);
      const std::vector<Pointf>& path = drawing->layers[s].pens[0].lines[0].points;
      for (const Pointf& p : path) {
        const double d = std::hypot(p.x * kHpglUnitsPerMm - std::round(p.x * kHpglUnitsPerMm),
                                    p.y * kHpglUnitsPerMm - std::round(p.y * kHpglUnitsPerMm));
        QVERIFY(d <= 0.71);
      }
      QVERIFY(strokes[s].size() > path.size() / 2);
    }

    QTemporaryDir dir;
    QVERIFY(WriteAll(dir.filePath("plot.hpgl"), QByteArray::fromStdString(text)));
    // True size at 10 pixels a millimetre, the box's corners as the range.
    const QString units = QString::number(width * kHpglUnitsPerMm);
    QString err;
    const std::optional<QByteArray> ran =
        ToolOutput("hp2xx", {"-q", "-m", "png", "-t", "-d", "254", "-x", "0", "-X", units, "-y", "0", "-Y", units,
                          "-f", dir.filePath("plot.png"), dir.filePath("plot.hpgl")}, &err);
    QVERIFY2(ran, qPrintable(err + " (hp2xx is installed by tools/install-deps.sh)"));
    const DecodedPng png = DecodePng(ReadAll(dir.filePath("plot.png")));
    QVERIFY(png.ok);
    QVERIFY(std::abs(png.width - 1000) <= 8 && std::abs(png.height - 1000) <= 8);
    // hp2xx puts plotter unit (u, v) at pixel (1 + u / 4, height - 2 - v / 4).
    const auto pixel = [&](const Pointf& mm) {
      return Pointf{1 + mm.x * 10, double(png.height - 2) - mm.y * 10};
    };
    std::vector<char> dark(size_t(png.width) * png.height);
    int drawn = 0;
    for (int y = 0; y < png.height; ++y)
      for (int x = 0; x < png.width; ++x) {
        const uint8_t* p = &png.rgba[(size_t(y) * png.width + x) * 4];
        dark[size_t(y) * png.width + x] = p[0] + p[1] + p[2] < 3 * 128;
        drawn += dark[size_t(y) * png.width + x];
      }
    QVERIFY(drawn > 1000);
    // Every drawn pixel lies on some curve, within the pen's few pixels (0.35 mm).
    int astray = 0;
    QString firstAstray;
    for (int y = 0; y < png.height; ++y)
      for (int x = 0; x < png.width; ++x) {
        if (!dark[size_t(y) * png.width + x]) continue;
        double nearest = 1e300;
        for (const LinePen* pen : drawing->Pens()) {
          const std::vector<Pointf>& path = pen->lines[0].points;
          for (size_t i = 0; i + 1 < path.size() && nearest > 3.5; ++i)
            nearest = std::min(nearest, SegmentDistance({x + 0.5, y + 0.5}, pixel(path[i]), pixel(path[i + 1])));
        }
        if (nearest > 3.5 && astray++ == 0) firstAstray = QString("(%1, %2) %3 px away").arg(x).arg(y).arg(nearest);
      }
    QVERIFY2(astray == 0, qPrintable(QString("%1 drawn pixels off the curves, first %2").arg(astray).arg(firstAstray)));
    // Every vertex of the curves has a drawn pixel near it.
    for (const LinePen* pen : drawing->Pens())
      for (const Pointf& p : pen->lines[0].points) {
        const Pointf c = pixel(p);
        bool found = false;
        for (int y = int(c.y) - 2; y <= int(c.y) + 2 && !found; ++y)
          for (int x = int(c.x) - 2; x <= int(c.x) + 2 && !found; ++x)
            found = x >= 0 && y >= 0 && x < png.width && y < png.height && dark[size_t(y) * png.width + x];
        QVERIFY2(found, qPrintable(QString("nothing drawn at (%1, %2)").arg(c.x).arg(c.y)));
      }
  }

  // rsvg-convert at 96 dpi makes W mm into W / 25.4 * 96 pixels, for the
  // whole picture and for lines only.
  void SvgInMillimetres_data() {
    QTest::addColumn<double>("sizeMm");
    QTest::addColumn<bool>("linesOnly");
    QTest::newRow("150 mm, picture") << 150.0 << false;
    QTest::newRow("150 mm, lines only") << 150.0 << true;
    QTest::newRow("lines only at the printed size") << 0.0 << true;
    QTest::newRow("33.3 mm, picture") << 33.3 << false;
  }
  void SvgInMillimetres() {
    QFETCH(double, sizeMm);
    QFETCH(bool, linesOnly);
    PlotterOptions options;
    if (sizeMm > 0) options.sizeMm = sizeMm;
    options.linesOnly = linesOnly;
    const double width = sizeMm > 0 ? sizeMm : kPrintedWidthMm;
    const Result<std::string> svg = BuildSvg(BuiltModel(), options);
    QVERIFY(svg);
    QString err;
    const DecodedPng image = DrawnByRsvg(*svg, &err, {"--dpi-x", "96", "--dpi-y", "96"});
    QVERIFY2(image.ok, qPrintable(err));
    const double expected = width / 25.4 * 96;
    QVERIFY2(std::abs(image.width - expected) <= 1 && std::abs(image.height - expected) <= 1,
             qPrintable(QString("%1 x %2 pixels, expected %3").arg(image.width).arg(image.height).arg(expected)));
    // The root's user unit is a millimetre.
    QXmlStreamReader xml(QByteArray::fromStdString(*svg));
    QVERIFY(xml.readNextStartElement());
    const QString w = QString::number(width, 'g', 15);
    QCOMPARE(xml.attributes().value("width").toString(), w + "mm");
    QCOMPARE(xml.attributes().value("height").toString(), w + "mm");
    QCOMPARE(xml.attributes().value("viewBox").toString(), "0 0 " + w + " " + w);
    // The curve fills the same share of the picture at any size: its
    // drawn rows and columns span what the plot's do, scaled.
    const PlotModel model = BuiltModel();
    const double side = *PlotBoxSide(model);
    int minX = image.width, maxX = -1;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const uint8_t* p = &image.rgba[(size_t(y) * image.width + x) * 4];
        // The line colour, navy: drawn where it is opaque and dark blue.
        if (p[3] > 128 && p[0] < 80 && p[1] < 80 && p[2] > 60) {
          minX = std::min(minX, x);
          maxX = std::max(maxX, x);
        }
      }
    const double curveSpan = 2 * (model.extent) / side * expected;
    // Lines only to the pixel; the picture's thin navy line fades where it is antialiased.
    QCOMPARE_NEAR(maxX - minX + 1, curveSpan, linesOnly ? 3.0 : 3.0 + curveSpan / 50);
  }

  // Lines only: no fill and no background anywhere; every curve a stroke of
  // its line colour, the pen's width in millimetres. rsvg leaves the
  // inside of the curve and the corners transparent.
  void LinesOnlyHasNoFill_data() {
    QTest::addColumn<CurveParams>("params");
    QTest::newRow("defaults") << CurveParams();
    CurveParams flat;
    flat.gradientFill = false;
    flat.lineColor = Color::Null();
    QTest::newRow("flat fills, no line colour") << flat;
  }
  void LinesOnlyHasNoFill() {
    QFETCH(CurveParams, params);
    PlotterOptions options;
    options.linesOnly = true;
    options.penMm = 0.25;
    options.toleranceMm = 0.05;
    const std::string svg = *BuildSvg(BuiltModel(params), options);
    QXmlStreamReader xml(QByteArray::fromStdString(svg));
    int paths = 0;
    bool comment = false;
    while (!xml.atEnd()) {
      xml.readNext();
      if (xml.isComment()) comment = xml.text().contains(QLatin1String("no point moved more than 0.05 mm"));
      if (!xml.isStartElement()) continue;
      QVERIFY2(xml.name() == QLatin1String("svg") || xml.name() == QLatin1String("path") ||
                   xml.name() == QLatin1String("g"),
               qPrintable("unexpected element " + xml.name().toString()));
      if (xml.name() == QLatin1String("g")) {
        // One pen, one layer, numbered as plotter tools read them.
        QCOMPARE(xml.attributes().value("http://www.inkscape.org/namespaces/inkscape", "label").toString(), QString("1"));
        continue;
      }
      if (xml.name() != QLatin1String("path")) continue;
      ++paths;
      const QXmlStreamAttributes a = xml.attributes();
      QCOMPARE(a.value("fill").toString(), QString("none"));
      const Color line = params.lineColor.IsNull() ? Color(0, 0, 0) : params.lineColor;
      QCOMPARE(a.value("stroke").toString(), QString::asprintf("#%02x%02x%02x", line.Red(), line.Green(), line.Blue()));
      QCOMPARE(a.value("stroke-width").toString(), QString("0.25"));
      QVERIFY(!a.hasAttribute("style"));
    }
    QVERIFY(!xml.hasError());
    QCOMPARE(paths, 1);
    QVERIFY(comment);
    QString err;
    const DecodedPng image = DrawnByRsvg(svg, &err);
    QVERIFY2(image.ok, qPrintable(err));
    int opaque = 0;
    for (size_t i = 3; i < image.rgba.size(); i += 4) opaque += image.rgba[i] > 0;
    QCOMPARE(int(image.rgba[3]), 0);  // a corner
    const size_t middle = (size_t(image.height / 2) * image.width + image.width / 2) * 4 + 3;
    QCOMPARE(int(image.rgba[middle]), 0);  // inside the rosette, where the fill was
    QVERIFY2(opaque > 1000 && opaque < image.width * image.height / 8,
             qPrintable(QString("%1 of %2 pixels painted").arg(opaque).arg(image.width * image.height)));
  }

  // ezdxf reads the units and the extents in millimetres, the seam's vertex
  // scaled, the tolerance's comment ignored.
  void DxfInMillimetres() {
    const PlotModel model = BuiltModel();
    PlotterOptions options;
    options.sizeMm = 150;
    options.toleranceMm = 0.1;
    const std::string dxf = *BuildDxf(model, options);
    QVERIFY(QByteArray::fromStdString(dxf).startsWith("999\nSimplified: no point moved more than 0.1 mm\n"));
    QTemporaryDir dir;
    QVERIFY(WriteAll(dir.filePath("plot.dxf"), QByteArray::fromStdString(dxf)));
    const char* report = R"(
import ezdxf, json, sys
doc = ezdxf.readfile(sys.argv[1])
p = next(iter(doc.modelspace()))
print(json.dumps({"errors": len(doc.audit().errors), "insunits": doc.header.get("$INSUNITS", -1),
                  "measurement": doc.header.get("$MEASUREMENT", -1),
                  "extmin": list(doc.header["$EXTMIN"]), "extmax": list(doc.header["$EXTMAX"]),
                  "closed": p.is_closed, "count": len(p.vertices),
                  "first": list(p.vertices[0].dxf.location)}))
)";
    QString err;
    const std::optional<QByteArray> out = ToolOutput(SystemPython(), {"-c", report, dir.filePath("plot.dxf")}, &err);
    QVERIFY2(out, qPrintable(err + " (python3-ezdxf is installed by tools/install-deps.sh)"));
    const QJsonObject r = QJsonDocument::fromJson(*out).object();
    QCOMPARE(r["errors"].toInt(), 0);
    QCOMPARE(r["insunits"].toInt(), 4);
    QCOMPARE(r["measurement"].toInt(), 1);
    QVERIFY(r["closed"].toBool());
    const double scale = 150 / *PlotBoxSide(model);
    const std::vector<Pointf>& points = model.curves[0].points;
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (const Pointf& p : points) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
    // Simplified to 0.1 mm the extremes move no more than that.
    const QJsonArray lo = r["extmin"].toArray(), hi = r["extmax"].toArray();
    QCOMPARE_NEAR(lo[0].toDouble(), minX * scale, 0.1);
    QCOMPARE_NEAR(lo[1].toDouble(), minY * scale, 0.1);
    QCOMPARE_NEAR(hi[0].toDouble(), maxX * scale, 0.1);
    QCOMPARE_NEAR(hi[1].toDouble(), maxY * scale, 0.1);
    QVERIFY(r["count"].toInt() < int(points.size()) - 1);
    const QJsonArray first = r["first"].toArray();
    QCOMPARE_NEAR(first[0].toDouble(), points[0].x * scale, 1e-9);
    QCOMPARE_NEAR(first[1].toDouble(), points[0].y * scale, 1e-9);
  }

  // The plotter files put the curve where the picture has it, whatever the
  // side's parity: the centre of the ink drawn by AGG, of the lines-only
  // SVG drawn by rsvg-convert, and of the G-code's points (the curve is
  // symmetric about its centre) agree to a fraction of a pixel.
  void PlotterFilesLineUpWithThePicture_data() {
    QTest::addColumn<double>("baseRadius");
    QTest::addColumn<int>("side");
    QTest::newRow("even side") << 145.0 << 654;
    QTest::newRow("odd side") << 145.3 << 655;
  }
  void PlotterFilesLineUpWithThePicture() {
    QFETCH(double, baseRadius);
    QFETCH(int, side);
    CurveParams params;
    params.baseRadius = baseRadius;
    params.lineColor = Color(0, 0, 0);
    params.fillMain1 = params.fillMain2 = params.fillBack1 = params.fillBack2 = Color::Null();
    const PlotModel model = BuiltModel(params);
    QCOMPARE(ExportImageSide(model), side);
    // The ink's centre in pixels, weighted by how much of it is there.
    const auto inkCentre = [](int width, int height, const auto& alpha) {
      double sum = 0, x = 0, y = 0;
      for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
          const double a = alpha(i, j);
          sum += a;
          x += a * (i + 0.5);
          y += a * (j + 0.5);
        }
      return Pointf{x / sum, y / sum};
    };
    const ImageBuffer picture = *RenderPlotImage(model);
    // Black on white: the ink is what darkens the pixel.
    const Pointf drawn = inkCentre(side, side, [&](int i, int j) { return 255.0 - picture.Pixel(i, j).r; });

    PlotterOptions options;
    options.sizeMm = side;  // a millimetre a pixel
    options.toleranceMm = 0;
    options.linesOnly = true;
    const Result<std::string> svg = EncodeOutput(*FormatOfFile("a.svg"), model, options);
    QVERIFY(svg);
    QString err;
    const DecodedPng lines = DrawnByRsvg(*svg, &err, {"-w", QString::number(side)});
    QVERIFY2(lines.ok, qPrintable(err));
    QCOMPARE(lines.width, side);
    const Pointf stroked =
        inkCentre(side, side, [&](int i, int j) { return double(lines.rgba[(size_t(j) * side + i) * 4 + 3]); });

    options.linesOnly = false;
    const Result<std::string> gcode = EncodeOutput(*FormatOfFile("a.gcode"), model, options);
    QVERIFY(gcode);
    const GcodeRun run = RunGcode(QString::fromStdString(*gcode), "M5", "M3 S1000", kDefaultFeed);
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
    QCOMPARE(run.strokes.size(), size_t(1));
    // Every point once: the stroke's first is its last again.
    double x = 0, y = 0;
    const std::vector<Pointf>& stroke = run.strokes[0];
    for (size_t i = 1; i < stroke.size(); ++i) {
      x += stroke[i].x;
      y += side - stroke[i].y;  // Y up
    }
    const Pointf plotted{x / double(stroke.size() - 1), y / double(stroke.size() - 1)};
    const auto near = [&drawn](Pointf p) { return std::abs(p.x - drawn.x) < 0.2 && std::abs(p.y - drawn.y) < 0.2; };
    QVERIFY2(near(stroked) && near(plotted), qPrintable(QString("SVG (%1, %2), G-code (%3, %4), picture (%5, %6)")
                                                           .arg(stroked.x).arg(stroked.y).arg(plotted.x)
                                                           .arg(plotted.y).arg(drawn.x).arg(drawn.y)));
  }

  // G-code and HP-GL written through the format table with no options are
  // simplified to 0.01 mm: the same file as with that tolerance asked for,
  // and fewer points than with none.
  void PlotterFormatsSimplifyByDefault_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("G-code") << "a.gcode";
    QTest::newRow("HP-GL") << "a.hpgl";
  }
  void PlotterFormatsSimplifyByDefault() {
    QFETCH(QString, file);
    const OutputFormat& format = *FormatOfFile(file.toStdString());
    // Dense enough that 0.01 mm leaves points out.
    const PlotModel model = DenseModel(CurveParams(), 36000);
    PlotterOptions given, none;
    given.toleranceMm = 0.01;
    none.toleranceMm = 0;
    const std::string byDefault = *EncodeOutput(format, model);
    QCOMPARE(byDefault, *EncodeOutput(format, model, given));
    const std::string every = *EncodeOutput(format, model, none);
    QVERIFY2(byDefault.size() < every.size(), qPrintable(QString("%1 and %2 bytes").arg(byDefault.size()).arg(every.size())));
  }

  // A machine's G-code: the outline from the origin, starting at its vertex
  // nearest to it; every stroke as many times as the passes ask, the pen
  // down throughout; the fills as hatch lines in pens of their own after
  // the outline's, each line inside what the picture paints in its colour;
  // the motion MeasureMachineMotion gives is the file's.
  void MachineGcode_data() {
    QTest::addColumn<int>("passes");
    QTest::addColumn<double>("hatch");  // 0: none
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("copies");
    QTest::newRow("order alone") << 1 << 0.0 << 45.0 << 1;
    QTest::newRow("three passes") << 3 << 0.0 << 45.0 << 1;
    QTest::newRow("hatched") << 1 << 1.0 << 45.0 << 1;
    QTest::newRow("hatched rosette, level, two passes") << 2 << 1.5 << 0.0 << 4;
  }
  void MachineGcode() {
    QFETCH(int, passes);
    QFETCH(double, hatch);
    QFETCH(double, angle);
    QFETCH(int, copies);
    CurveParams params;
    params.gradientFill = false;
    params.lineColor = Color(255, 0, 0);
    params.fillMain1 = Color(0, 255, 0);
    params.fillBack1 = Color(0, 0, 255);
    params.penWidth = 1;
    params.copies = copies;
    params.turnStep = 20;
    Design design;
    design.SetParams(0, params);
    const DesignPlot plot = BuildDesignPlot(design, 0, 0);
    PlotterOptions options;
    options.sizeMm = 120;
    options.passes = passes;
    options.joinMm = 0;  // each stroke and hatch line on its own
    if (hatch > 0) options.hatchMm = hatch;
    options.hatchAngle = angle;
    const Result<std::string> text = EncodeOutput(*FormatOfFile("x.gcode"), plot, options);
    QVERIFY(text);
    const GcodeRun run = RunGcode(QString::fromStdString(*text), "M5", "M3 S1000", kDefaultFeed);
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error));

    // The drawing as written before: its outline strokes, unordered.
    const std::optional<LineDocument> plain = MachineLines(plot[0], 120, kPlotterToleranceMm, true, false);
    QVERIFY(plain);
    double nearest = std::numeric_limits<double>::infinity(), outline = 0;
    for (const Polyline& line : plain->layers[0].pens[0].lines) {
      const std::vector<Pointf>& path = line.points;
      for (const Pointf& p : path) nearest = std::min(nearest, std::hypot(p.x, p.y));
      for (size_t i = 1; i < path.size(); ++i) outline += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
    }
    QCOMPARE_NEAR(std::hypot(run.strokes[0][0].x, run.strokes[0][0].y), nearest, 0.001);
    double drawnOutline = 0;
    for (int c = 0; c < copies; ++c)
      for (size_t i = 1; i < run.strokes[size_t(c)].size(); ++i)
        drawnOutline += std::hypot(run.strokes[size_t(c)][i].x - run.strokes[size_t(c)][i - 1].x,
                                   run.strokes[size_t(c)][i].y - run.strokes[size_t(c)][i - 1].y);
    QCOMPARE_NEAR(drawnOutline / (outline * passes), 1.0, 1e-4);

    const PlotMotion motion = *MeasureMachineMotion(plot, options);
    QCOMPARE(motion.penLifts, int64_t(run.strokes.size()));
    if (hatch == 0) {
      QCOMPARE(run.strokes.size(), size_t(copies));
      QVERIFY(!run.comments.join(' ').contains("fill"));
      return;
    }
    // The outline's pen, then the fill's, then the back's.
    QCOMPARE(run.comments, (QStringList{"Orbiloq plot, 120 x 120 mm, origin at the lower-left corner, Y up",
                                        "Simplified: no point moved more than 0.01 mm", "Layer: Fill",
                                        "Layer: Back fill"}));
    // The pens as arranged, each line against the picture: a fill's lines
    // lie on its colour (or on the outline drawn over it), never on the other fill's.
    std::optional<LineDocument> drawing = MachineLines(plot[0], 120, kPlotterToleranceMm, true, false);
    ArrangeForMachine(*drawing, options, {0, 0});
    const std::vector<const LinePen*> pens = drawing->Pens();
    QCOMPARE(pens.size(), size_t(3));
    QVERIFY(pens[1]->color == Color(0, 255, 0));
    QVERIFY(pens[2]->color == Color(0, 0, 255));
    QCOMPARE(pens[1]->lines.size() + pens[2]->lines.size() + size_t(copies), run.strokes.size());
    const std::optional<ImageBuffer> picture = RenderPlotImage(plot);
    QVERIFY(picture);
    const double unit = 120.0 / picture->Width();
    const double a = angle * std::numbers::pi / 180;
    for (const bool back : {false, true}) {
      const LinePen& pen = *pens[back ? 2 : 1];
      QVERIFY(pen.lines.size() > 20);
      int wrong = 0;
      for (const Polyline& hatchLine : pen.lines) {
        const std::vector<Pointf>& line = hatchLine.points;
        QCOMPARE(line.size(), size_t(1 + passes));
        // Along the angle, counter-clockwise on the page.
        const double dx = line[1].x - line[0].x, dy = line[1].y - line[0].y;
        QCOMPARE_NEAR(dx * std::sin(a), dy * std::cos(a), 1e-9);
        // Midpoints a few pixels from either end, clear of the outline's antialiased edge.
        if (std::hypot(dx, dy) < 6 * unit) continue;
        const Pointf mid{(line[0].x + line[1].x) / 2, (line[0].y + line[1].y) / 2};
        const ImageBuffer::Rgba p = picture->Pixel(int(mid.x / unit), int(picture->Height() - mid.y / unit));
        // The other fill's own colour, not mixed with the outline's.
        wrong += p.r < 40 && (back ? p.g > 200 : p.b > 200);
      }
      QVERIFY2(wrong == 0,
               qPrintable(QString("%1 of %2 lines on the other fill").arg(wrong).arg(pen.lines.size())));
    }
  }

  // What the hatch is counted to cost before it is made, against the lines
  // it makes: a curve alone crosses each line into and out of its fill and
  // the back disc round it, so its lines are half the crossings (less the
  // few too short to write); overlapping copies merge theirs and make
  // fewer, never more.
  void HatchEstimateAgainstTheLines_data() {
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("back");  // a back fill hatched as well
    QTest::addColumn<double>("angle");
    QTest::newRow("one curve, its fill") << 1 << false << 45.0;
    QTest::newRow("one curve, fill and back, level") << 1 << true << 0.0;
    QTest::newRow("rosette of 6, fill and back") << 6 << true << 30.0;
  }
  void HatchEstimateAgainstTheLines() {
    QFETCH(int, copies);
    QFETCH(bool, back);
    QFETCH(double, angle);
    CurveParams params;
    params.gradientFill = false;
    params.fillMain1 = params.fillMain2 = Color(0, 255, 0);
    params.fillBack1 = params.fillBack2 = back ? Color(0, 0, 255) : Color::Null();
    params.copies = copies;
    params.turnStep = 360.0 / (copies * 2);
    Design design;
    design.SetParams(0, params);
    const DesignPlot plot = BuildDesignPlot(design, 0, 0);
    std::optional<LineDocument> drawing = MachineLines(plot, 150, kPlotterToleranceMm, true, false);
    QVERIFY(drawing);
    PlotterOptions options;
    options.hatchMm = 0.4;
    options.hatchAngle = angle;
    options.joinMm = 0;  // the lines as hatched, none too short for a pen left out
    options.penMm = 0.001;
    const int64_t crossings = EstimateHatchCrossings(*drawing, options);
    const LineDocument counted = *drawing;
    ArrangeForMachine(*drawing, options, {0, 0});
    const std::vector<const LinePen*> pens = drawing->Pens();
    QCOMPARE(pens.size(), size_t(back ? 3 : 2));
    int64_t lines = 0;
    for (size_t i = 1; i < pens.size(); ++i) lines += int64_t(pens[i]->lines.size());
    QVERIFY(lines > 200);
    QVERIFY2(lines * 2 <= crossings, qPrintable(QString("%1 lines, %2 crossings").arg(lines).arg(crossings)));
    if (copies == 1)
      QVERIFY2(lines * 2 >= crossings * 99 / 100, qPrintable(QString("%1 lines, %2 crossings").arg(lines).arg(crossings)));
    // The count goes as the size over the spacing, as the hints take it.
    PlotterOptions wider = options;
    wider.hatchMm = 0.8;
    QCOMPARE_NEAR(double(EstimateHatchCrossings(counted, wider)) / double(crossings), 0.5, 0.02);
    // No hatch, no cost.
    PlotterOptions none = options;
    none.hatchMm.reset();
    QCOMPARE(EstimateHatchCrossings(counted, none), int64_t(0));
  }

  // A curve that goes round itself is hatched as the picture fills it:
  // P = 3, Q = 9 as the same curve once round (P = 1, Q = 3), and P = 2,
  // Q = 4, whose even rounds fill nothing, with no main fill at all.
  void RoundsOnOneAnotherHatchOnce() {
    const auto hatched = [](int p, int q) {
      CurveParams params;
      params.gradientFill = false;
      params.valueP = p;
      params.valueQ = q;
      const PlotModel model = BuiltModel(params);
      std::optional<LineDocument> drawing = MachineLines(model, 150, kPlotterToleranceMm, true, false);
      PlotterOptions options;
      options.hatchMm = 0.5;
      options.joinMm = 0;  // the lines as hatched
      ArrangeForMachine(*drawing, options, {0, 0});
      // The pens alone: the model they were made from goes here.
      return drawing->layers[0].pens;
    };
    const std::vector<LinePen> once = hatched(1, 3), thrice = hatched(3, 9), twice = hatched(2, 4);
    QCOMPARE(thrice.size(), once.size());
    for (size_t i = 1; i < once.size(); ++i) {
      double a = 0, b = 0;
      for (const Polyline& l : once[i].lines) a += std::hypot(l.points[1].x - l.points[0].x, l.points[1].y - l.points[0].y);
      for (const Polyline& l : thrice[i].lines) b += std::hypot(l.points[1].x - l.points[0].x, l.points[1].y - l.points[0].y);
      QCOMPARE_NEAR(b / a, 1.0, 0.01);
      // No slivers: as many lines, give or take a few where the samples differ.
      QVERIFY2(std::abs(double(thrice[i].lines.size()) - double(once[i].lines.size())) <= 4,
               qPrintable(QString("%1 and %2 lines").arg(thrice[i].lines.size()).arg(once[i].lines.size())));
    }
    // The outline, then only the back disc's lines.
    QCOMPARE(twice.size(), size_t(2));
    QCOMPARE(twice[1].name, std::string("Back fill"));
  }

  // The lines-only SVG and the G-code of the same options hold the same
  // strokes, the SVG's y down: the same hatch lines (the grid through the
  // lower-left corner either way), none shorter than the pen; joined, the
  // same length drawn but for the hops each order joins from its own corner.
  void LinesSvgHoldsTheGcodesStrokes_data() {
    QTest::addColumn<double>("join");
    QTest::newRow("not joined") << 0.0;
    QTest::newRow("joined") << 0.5;
  }
  void LinesSvgHoldsTheGcodesStrokes() {
    QFETCH(double, join);
    CurveParams params;
    params.copies = 6;
    params.turnStep = 30;
    Design design;
    design.SetParams(0, params);
    const DesignPlot plot = BuildDesignPlot(design, 0, 0);
    PlotterOptions options;
    options.sizeMm = 100;
    options.hatchMm = 0.4;
    options.hatchAngle = 30;
    options.penMm = 0.5;
    options.joinMm = join;
    const Result<std::string> gcode = EncodeOutput(*FormatOfFile("x.gcode"), plot, options);
    QVERIFY(gcode);
    const GcodeRun run = RunGcode(QString::fromStdString(*gcode), "M5", "M3 S1000", kDefaultFeed);
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
    options.linesOnly = true;
    const Result<std::string> svg = BuildSvg(plot, options);
    QVERIFY(svg);
    std::vector<std::vector<Pointf>> svgStrokes;
    static const QRegularExpression path("d=\"M([^\"]*)\"");
    static const QRegularExpression pair("(-?[0-9.]+),(-?[0-9.]+)");
    for (auto m = path.globalMatch(QString::fromStdString(*svg)); m.hasNext();) {
      std::vector<Pointf>& stroke = svgStrokes.emplace_back();
      for (auto p = pair.globalMatch(m.next().captured(1)); p.hasNext();) {
        const auto xy = p.next();
        stroke.push_back({xy.captured(1).toDouble(), 100 - xy.captured(2).toDouble()});
      }
    }
    auto length = [](const std::vector<Pointf>& s) {
      double l = 0;
      for (size_t i = 1; i < s.size(); ++i) l += std::hypot(s[i].x - s[i - 1].x, s[i].y - s[i - 1].y);
      return l;
    };
    double gcodeDrawn = 0, svgDrawn = 0;
    for (const auto& s : run.strokes) gcodeDrawn += length(s);
    for (const auto& s : svgStrokes) svgDrawn += length(s);
    // The plotting time counts each file's own lifts.
    options.linesOnly = false;
    QCOMPARE(MeasureMachineMotion(plot, options)->penLifts, int64_t(run.strokes.size()));
    options.linesOnly = true;
    QCOMPARE(MeasureMachineMotion(plot, options, PlotterFormat::kSvg)->penLifts, int64_t(svgStrokes.size()));
    if (join > 0) {
      QVERIFY2(std::abs(svgDrawn / gcodeDrawn - 1) < 0.002, qPrintable(QString("%1 and %2 mm").arg(svgDrawn).arg(gcodeDrawn)));
      QVERIFY(run.strokes.size() * 10 < svgStrokes.size() * 11 && svgStrokes.size() * 10 < run.strokes.size() * 11);
      return;
    }
    QCOMPARE(svgStrokes.size(), run.strokes.size());
    QCOMPARE_NEAR(svgDrawn / gcodeDrawn, 1.0, 1e-5);
    // Each hatch line of the one is a line of the other, either way round,
    // to the micrometres the files write.
    std::vector<std::pair<Pointf, Pointf>> a, b;
    auto ends = [](const std::vector<Pointf>& s) {
      const bool swap = s.front().x > s.back().x || (s.front().x == s.back().x && s.front().y > s.back().y);
      return swap ? std::pair(s.back(), s.front()) : std::pair(s.front(), s.back());
    };
    for (const auto& s : run.strokes)
      if (s.size() == 2) {
        QVERIFY2(length(s) >= options.penMm - 1e-3, qPrintable(QString("a piece of %1 mm").arg(length(s))));
        a.push_back(ends(s));
      }
    for (const auto& s : svgStrokes)
      if (s.size() == 2) b.push_back(ends(s));
    QVERIFY(a.size() > 100);
    QCOMPARE(b.size(), a.size());
    std::sort(b.begin(), b.end(), [](const auto& p, const auto& q) { return p.first.x < q.first.x; });
    const double near = 0.003;
    for (const auto& [p, q] : a) {
      auto at = std::lower_bound(b.begin(), b.end(), p.x - near, [](const auto& e, double x) { return e.first.x < x; });
      bool found = false;
      for (; at != b.end() && at->first.x <= p.x + near && !found; ++at)
        found = std::hypot(at->first.x - p.x, at->first.y - p.y) < near &&
                std::hypot(at->second.x - q.x, at->second.y - q.y) < near;
      QVERIFY2(found, qPrintable(QString("(%1, %2) to (%3, %4) not in the SVG").arg(p.x).arg(p.y).arg(q.x).arg(q.y)));
    }
  }

  // The lines-only SVG keeps a layer per pen, numbered and named as plotter
  // tools read them, with vpype's colour and pen width; xmllint finds it
  // well formed.
  void LinesOnlyLayers() {
    Design design;
    design.Rename(0, "Ring");
    design.Add();
    design.Rename(1, "Star & <co>");
    CurveParams star = design.At(1).params;
    star.lineColor = Color(200, 0, 0);
    design.SetParams(1, star);
    PlotterOptions options;
    options.linesOnly = true;
    options.penMm = 0.5;
    const std::string svg = *BuildSvg(BuildDesignPlot(design, 0, 0), options);
    QXmlStreamReader xml(QByteArray::fromStdString(svg));
    QStringList labels, colours, widths;
    while (!xml.atEnd()) {
      xml.readNext();
      if (!xml.isStartElement() || xml.name() != QLatin1String("g")) continue;
      const QXmlStreamAttributes at = xml.attributes();
      QCOMPARE(at.value("http://www.inkscape.org/namespaces/inkscape", "groupmode").toString(), QString("layer"));
      labels << at.value("http://www.inkscape.org/namespaces/inkscape", "label").toString();
      colours << at.value("https://github.com/abey79/vpype", "vp_color").toString();
      widths << at.value("https://github.com/abey79/vpype", "vp_pen_width").toString();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(labels, (QStringList{"1 Ring", "2 Star & <co>"}));
    QCOMPARE(colours, (QStringList{"#000080", "#c80000"}));
    QCOMPARE_NEAR(widths[0].toDouble(), 0.5 / 25.4 * 96, 1e-6);
    QString err;
    QTemporaryDir dir;
    QVERIFY(WriteAll(dir.filePath("l.svg"), QByteArray::fromStdString(svg)));
    QVERIFY2(ToolOutput("xmllint", {"--noout", dir.filePath("l.svg")}, &err), qPrintable(err));
  }

  // Without the options the files are today's: plot units, no comment, no units.
  void DefaultsKeepTodaysFiles() {
    const PlotModel model = BuiltModel();
    PlotterOptions plotterOnly;  // options of G-code alone change neither
    plotterOnly.penUp = "G0 Z5";
    plotterOnly.feed = 100;
    plotterOnly.origin = PlotOrigin::Centre;
    QCOMPARE(*BuildSvg(model, plotterOnly), *BuildSvg(model));
    QCOMPARE(*BuildDxf(model, plotterOnly), *BuildDxf(model));
    const QByteArray svg = QByteArray::fromStdString(*BuildSvg(model));
    QVERIFY(svg.contains("width=\"654\" height=\"654\" viewBox=\"0 0 654 654\""));
    QVERIFY(!svg.contains("<!--"));
    const QByteArray dxf = QByteArray::fromStdString(*BuildDxf(model));
    QVERIFY(!dxf.contains("$INSUNITS"));
    QVERIFY(dxf.startsWith("  0\nSECTION\n"));
  }
};

QTEST_GUILESS_MAIN(TestPlotterExport)
#include "test_plotter_export.moc"
