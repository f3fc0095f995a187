// Theta-rho files and sand-table G-code, read back as a sand table reads
// them: one "theta rho" pair a line, the ball moving theta and rho evenly
// from one pair to the next.

#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "close_enough.h"
#include "export/output_formats.h"
#include "export/theta_rho_text.h"
#include "external_tool.h"
#include "lines/line_document.h"
#include "lines/sand_path.h"
#include "plot/design.h"
#include "plot_models.h"
#include "test_files.h"

namespace {

constexpr double kPi = std::numbers::pi;

struct Xy {
  double x = 0, y = 0;
};

double SegmentDistance(Xy p, Xy a, Xy b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  const double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

// A theta-rho file as a table's player takes it: comments start with "#";
// every other line two numbers, theta in radians (x = rho cos theta,
// y = rho sin theta) and rho from 0 to 1.
struct ThetaRhoRead {
  QString error;  // empty: read
  QStringList comments;
  std::vector<double> theta, rho;
  // What the ball draws, each move sampled as the table makes it.
  std::vector<Xy> trace;
  std::vector<bool> hop;  // one a trace point: on a move that starts or ends at rho 0 or 1
  double travel = 0;      // in radii
};

ThetaRhoRead ReadThetaRho(const QString& text) {
  ThetaRhoRead read;
  const QStringList lines = text.split('\n');
  for (int i = 0; i < lines.size(); ++i) {
    const QString line = lines[i].trimmed();
    if (line.isEmpty()) {
      if (i + 1 != lines.size()) read.error = QString("line %1 is blank").arg(i + 1);
      continue;
    }
    if (line.startsWith('#')) {
      if (!read.theta.empty()) read.error = QString("line %1: a comment after the points").arg(i + 1);
      read.comments << line.mid(1).trimmed();
      continue;
    }
    const QStringList parts = line.simplified().split(' ');
    bool okT = false, okR = false;
    const double t = parts.value(0).toDouble(&okT), r = parts.value(1).toDouble(&okR);
    if (parts.size() != 2 || !okT || !okR) {
      read.error = QString("line %1 is not \"theta rho\": %2").arg(i + 1).arg(line);
      return read;
    }
    if (r < 0 || r > 1) {
      read.error = QString("line %1: rho %2 outside 0 to 1").arg(i + 1).arg(r);
      return read;
    }
    if (!read.theta.empty() && std::abs(t - read.theta.back()) > kPi + 1e-4) {
      // A player turns the arm the whole way it is told: a wrapped theta spins it round.
      read.error = QString("line %1: theta jumps by %2, not unwrapped").arg(i + 1).arg(t - read.theta.back());
      return read;
    }
    read.theta.push_back(t);
    read.rho.push_back(r);
  }
  if (read.theta.size() < 2) {
    read.error = "fewer than two points";
    return read;
  }
  auto at = [&](size_t i, double s) {
    const double t = read.theta[i] + s * (read.theta[i + 1] - read.theta[i]);
    const double r = read.rho[i] + s * (read.rho[i + 1] - read.rho[i]);
    return Xy{r * std::cos(t), r * std::sin(t)};
  };
  read.trace.push_back(at(0, 0));
  read.hop.push_back(true);
  for (size_t i = 0; i + 1 < read.theta.size(); ++i) {
    const bool edge = [&] {
      for (size_t k : {i, i + 1})
        if (read.rho[k] == 0 || read.rho[k] == 1) return true;
      return false;
    }();
    // The ball never jumps off the design: a move from or to the centre
    // or the rim goes straight in or out, or round the rim or the centre.
    const bool radial = read.theta[i] == read.theta[i + 1];
    const bool round = read.rho[i] == read.rho[i + 1] && (read.rho[i] == 0 || read.rho[i] == 1);
    if (edge && !radial && !round) {
      read.error = QString("move %1 leaves the rim or the centre askew: %2 %3 to %4 %5")
                       .arg(i + 1)
                       .arg(read.theta[i])
                       .arg(read.rho[i])
                       .arg(read.theta[i + 1])
                       .arg(read.rho[i + 1]);
      return read;
    }
    constexpr int kSamples = 8;
    for (int k = 1; k <= kSamples; ++k) {
      const Xy p = at(i, double(k) / kSamples);
      read.travel += std::hypot(p.x - read.trace.back().x, p.y - read.trace.back().y);
      read.trace.push_back(p);
      read.hop.push_back(edge);
    }
  }
  return read;
}

// The curves as the picture has them, every point, in the table's
// radii: the centre at the plot's origin, the farthest point at 1 - margin.
std::vector<std::vector<Xy>> CurveInRadii(PlotLayers plot, double margin) {
  const std::optional<LineDocument> lines = MachineLines(plot, 100, 0, true);
  std::vector<std::vector<Xy>> curves;
  double farthest = 0;
  lines->ForEachPen([&](const LinePen& pen) {
    for (const Polyline& line : pen.lines) {
      curves.emplace_back();
      for (const Pointf& p : line.points) {
        curves.back().push_back({p.x - 50, p.y - 50});
        farthest = std::max(farthest, std::hypot(p.x - 50, p.y - 50));
      }
    }
  });
  for (auto& curve : curves)
    for (Xy& p : curve) p = {p.x / farthest * (1 - margin), p.y / farthest * (1 - margin)};
  return curves;
}

double DistanceToCurves(Xy p, const std::vector<std::vector<Xy>>& curves) {
  double best = std::numeric_limits<double>::infinity();
  for (const auto& curve : curves)
    for (size_t i = 1; i < curve.size(); ++i) best = std::min(best, SegmentDistance(p, curve[i - 1], curve[i]));
  return best;
}

DesignPlot PlotOf(const CurveParams& params) {
  Design design;
  design.SetParams(0, params);
  return BuildDesignPlot(design, 0, 0);
}

// The read-back path as an SVG drawn by rsvg-convert: kept as a PNG where
// ORBILOQ_KEEP_PICTURES names a folder, to be looked at.
void DrawReadBack(const ThetaRhoRead& read, const QString& name) {
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"400\" viewBox=\"-1 -1 2 2\">"
      "<rect x=\"-1\" y=\"-1\" width=\"2\" height=\"2\" fill=\"#e8d9b0\"/>"
      "<circle r=\"1\" fill=\"none\" stroke=\"#806040\" stroke-width=\"0.01\"/>"
      "<path fill=\"none\" stroke=\"#503010\" stroke-width=\"0.004\" d=\"M";
  for (size_t i = 0; i < read.trace.size(); i += 2)
    svg.append(QString(" %1,%2").arg(read.trace[i].x, 0, 'f', 5).arg(-read.trace[i].y, 0, 'f', 5).toStdString());
  svg += "\"/></svg>";
  QString err;
  const DecodedPng png = DrawnByRsvg(svg, &err);
  QVERIFY2(png.ok, qPrintable(err));
  // Ink inside the rim: the path is drawn.
  int ink = 0;
  for (size_t i = 0; i + 3 < png.rgba.size(); i += 4) ink += png.rgba[i] < 0x90;
  QVERIFY(ink > 1000);
  const QString keep = QProcessEnvironment::systemEnvironment().value("ORBILOQ_KEEP_PICTURES");
  if (keep.isEmpty()) return;
  QTemporaryDir dir;
  const QString svgPath = dir.filePath("p.svg");
  QVERIFY(WriteAll(svgPath, QByteArray::fromStdString(svg)));
  const std::optional<QByteArray> bytes = ToolOutput("rsvg-convert", {"--format", "png", svgPath}, &err);
  QVERIFY(bytes && WriteAll(keep + "/" + name + ".png", *bytes));
}

// Points near which any point of a path lies, in cells of a grid.
class NearPoints {
 public:
  NearPoints(const std::vector<Xy>& points, double cell) : points_(points), cell_(cell) {
    for (size_t i = 0; i < points.size(); ++i) cells_[Key(points[i])].push_back(i);
  }
  double Distance(Xy p) const {
    double best = std::numeric_limits<double>::infinity();
    const long long cx = Cell(p.x), cy = Cell(p.y);
    for (long long dx = -1; dx <= 1; ++dx)
      for (long long dy = -1; dy <= 1; ++dy) {
        const auto it = cells_.find({cx + dx, cy + dy});
        if (it == cells_.end()) continue;
        for (size_t i : it->second) best = std::min(best, std::hypot(points_[i].x - p.x, points_[i].y - p.y));
      }
    return best;
  }

 private:
  long long Cell(double v) const { return (long long)std::floor(v / cell_); }
  std::pair<long long, long long> Key(Xy p) const { return {Cell(p.x), Cell(p.y)}; }
  const std::vector<Xy>& points_;
  double cell_;
  std::map<std::pair<long long, long long>, std::vector<size_t>> cells_;
};

}  // namespace

Q_DECLARE_METATYPE(CurveParams)

class TestThetaRho : public QObject {
  Q_OBJECT

 private slots:
  // Each file read back: one path from rho 0 or 1 to rho 0 or 1, theta
  // unwrapped, the farthest point at rho 1 less the margin, every point of
  // the drawn path within the tolerance of the curve and every point of
  // the curve on the path.
  void ReadBack_data() {
    QTest::addColumn<CurveParams>("params");
    QTest::addColumn<double>("hatchMm");  // 0: none
    QTest::addColumn<QString>("start");
    QTest::addColumn<double>("margin");     // percent
    QTest::addColumn<double>("tolerance");  // percent
    CurveParams rosette;
    rosette.copies = 6;
    rosette.turnStep = 10;
    CurveParams hatched;
    hatched.gradientFill = false;
    hatched.fillMain1 = Color(0, 255, 0);
    const CurveParams ellipse = Params(Hypotrochoid, 1, 2, 100, 30);
    QTest::newRow("one curve from the centre") << CurveParams() << 0.0 << "centre" << 2.0 << 0.1;
    QTest::newRow("from the rim, wide margin") << CurveParams() << 0.0 << "rim" << 10.0 << 0.1;
    QTest::newRow("coarse tolerance") << CurveParams() << 0.0 << "centre" << 2.0 << 1.0;
    QTest::newRow("wider than tall") << ellipse << 0.0 << "centre" << 2.0 << 0.1;
    QTest::newRow("rosette of six") << rosette << 0.0 << "centre" << 2.0 << 0.1;
    QTest::newRow("hatched fill") << hatched << 4.0 << "centre" << 2.0 << 0.1;
  }
  void ReadBack() {
    QFETCH(CurveParams, params);
    QFETCH(double, hatchMm);
    QFETCH(QString, start);
    QFETCH(double, margin);
    QFETCH(double, tolerance);
    const DesignPlot plot = PlotOf(params);
    PlotterOptions options;
    if (hatchMm > 0) options.hatchMm = hatchMm;
    options.sandStart = start == "rim" ? SandStart::kRim : SandStart::kCentre;
    options.sandMarginPercent = margin;
    options.sandTolerancePercent = tolerance;
    const Result<std::string> text = EncodeOutput(*FormatOfFile("x.thr"), plot, options);
    QVERIFY(text);
    const ThetaRhoRead read = ReadThetaRho(QString::fromStdString(*text));
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QVERIFY(read.comments.value(0).startsWith("Orbiloq theta-rho path"));
    QVERIFY(read.comments.contains("Layer: " + QString::fromStdString(plot[0].name)));
    QCOMPARE(read.rho.front(), start == "rim" ? 1.0 : 0.0);
    QVERIFY(read.rho.back() == 0 || read.rho.back() == 1);

    const double tol = tolerance / 100, written = 1e-5;
    // The farthest drawn point is where the margin puts it.
    double farthest = 0;
    for (size_t i = 0; i < read.trace.size(); ++i)
      if (!read.hop[i]) farthest = std::max(farthest, std::hypot(read.trace[i].x, read.trace[i].y));
    QCOMPARE_NEAR(farthest, 1 - margin / 100, tol + written);
    // The table's centre at the design's: a design wider than tall reaches
    // as far left as right, and less far up.
    double left = 0, right = 0, top = 0;
    for (size_t i = 0; i < read.trace.size(); ++i) {
      if (read.hop[i]) continue;
      left = std::min(left, read.trace[i].x);
      right = std::max(right, read.trace[i].x);
      top = std::max(top, read.trace[i].y);
    }
    QCOMPARE_NEAR(-left, right, 2 * tol);
    if (QTest::currentDataTag() == QString("wider than tall")) QVERIFY(top < 0.6 * right);

    // With a hatch the curve is the outline and the hatch lines: only the
    // outline's points are asked to be on the path.
    const std::vector<std::vector<Xy>> curve = CurveInRadii(plot, margin / 100);
    if (hatchMm == 0) {
      double worst = 0;
      for (size_t i = 0; i < read.trace.size(); ++i)
        if (!read.hop[i]) worst = std::max(worst, DistanceToCurves(read.trace[i], curve));
      QVERIFY2(worst <= tol + written, qPrintable(QString("the path leaves the curve by %1").arg(worst)));
    }
    double missed = 0;
    const std::vector<std::vector<Xy>> path{read.trace};
    for (const auto& line : curve)
      for (size_t i = 0; i < line.size(); i += 7) missed = std::max(missed, DistanceToCurves(line[i], path));
    QVERIFY2(missed <= tol + written, qPrintable(QString("a point of the curve is %1 from the path").arg(missed)));

    // --info's travel is the ball's, as read back.
    const Result<SandMotion> motion = MeasureSandTravel(plot, options);
    QVERIFY(motion);
    QCOMPARE_NEAR(motion->travelRadii / read.travel, 1.0, 0.01);
    DrawReadBack(read, QTest::currentDataTag());
  }

  // The hops between lines: none where they touch, else round the rim or
  // through the centre, whichever is shorter, the path never leaving the
  // table.
  void Hops_data() {
    QTest::addColumn<QList<double>>("lines");  // x0 y0 x1 y1 per line, a unit box around (0, 0)
    QTest::addColumn<int>("rimHops");
    QTest::addColumn<int>("centreHops");
    QTest::newRow("touching") << QList<double>{0.2, 0, 0.9, 0, 0.9, 0, 0.9, 0.3} << 0 << 0;
    QTest::newRow("near the rim") << QList<double>{0.9, 0, 0.95, 0.1, 0.9, 0.3, 0.95, 0.4} << 1 << 0;
    QTest::newRow("across the centre") << QList<double>{0.2, 0, 0.3, 0, -0.3, 0, -0.2, 0.05} << 0 << 1;
    QTest::newRow("opposite near the rim") << QList<double>{0.9, 0, 0.95, 0, -0.9, 0, -0.95, 0} << 0 << 1;
  }
  void Hops() {
    QFETCH(QList<double>, lines);
    QFETCH(int, rimHops);
    QFETCH(int, centreHops);
    LineDocument document;
    document.layers.emplace_back();
    LinePen& pen = document.layers[0].pens.emplace_back();
    for (qsizetype i = 0; i + 3 < lines.size(); i += 4)
      pen.lines.push_back({{{lines[i], lines[i + 1]}, {lines[i + 2], lines[i + 3]}}});
    double farthest = 0;
    for (const Polyline& line : pen.lines)
      for (const Pointf& p : line.points) farthest = std::max(farthest, std::hypot(p.x, p.y));
    const SandPath path = JoinForSand(document, {{0, 0}, 0.05, 0.001, false});
    QCOMPARE(path.rimHops, int64_t(rimHops));
    QCOMPARE(path.centreHops, int64_t(centreHops));
    QString text;
    for (const PolarPoint& p : path.points) text += QString("%1 %2\n").arg(p.theta, 0, 'f', 9).arg(p.rho, 0, 'f', 9);
    const ThetaRhoRead read = ReadThetaRho(text);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    // Every line drawn where it lies.
    const std::vector<std::vector<Xy>> path2{read.trace};
    for (const Polyline& line : pen.lines)
      for (const Pointf& p : line.points) QVERIFY(DistanceToCurves({p.x * 0.95 / farthest, p.y * 0.95 / farthest}, path2) < 1e-6);
  }

  // Many copies still make one path, every copy on it.
  void ManyCopies() {
    CurveParams params;
    params.copies = 720;
    params.turnStep = 0.5;
    const DesignPlot plot = PlotOf(params);
    const Result<std::string> text = EncodeOutput(*FormatOfFile("x.thr"), plot, PlotterOptions());
    QVERIFY(text);
    const ThetaRhoRead read = ReadThetaRho(QString::fromStdString(*text));
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    // Every copy's points on the path.
    const NearPoints near(read.trace, 0.002);
    double missed = 0;
    for (const auto& line : CurveInRadii(plot, 0.02))
      for (size_t i = 0; i < line.size(); i += 25) missed = std::max(missed, near.Distance(line[i]));
    QVERIFY2(missed <= 0.001 + 1e-5, qPrintable(QString("a point of a copy is %1 from the path").arg(missed)));
  }

  // Sand-table G-code: the same path in millimetres around the table's
  // centre, one G1 after another, nothing that lifts, within the table.
  void SandGcode() {
    CurveParams rosette;
    rosette.copies = 3;
    rosette.turnStep = 40;
    const DesignPlot plot = PlotOf(rosette);
    PlotterOptions options;
    options.sandTable = true;
    options.sizeMm = 500;
    options.feed = 2000;
    // Hatched, for hops along the rim, which G-code draws in short straight pieces.
    options.hatchMm = 10;
    const Result<SandMotion> motion = MeasureSandTravel(plot, options);
    QVERIFY(motion && motion->rimHops > 0);
    const Result<std::string> text = EncodeOutput(*FormatOfFile("x.gcode"), plot, options);
    QVERIFY(text);
    const Result<std::string> thr = EncodeOutput(*FormatOfFile("x.thr"), plot, options);
    const ThetaRhoRead read = ReadThetaRho(QString::fromStdString(*thr));
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    const QStringList lines = QString::fromStdString(*text).split('\n', Qt::SkipEmptyParts);
    QVERIFY(lines[0].startsWith("; Orbiloq sand table path, table 500 mm across"));
    QCOMPARE(lines.mid(1, 2), (QStringList{"G21", "G90"}));
    QCOMPARE(lines.back(), QString("M2"));
    const QRegularExpression move("^G1 X(-?[0-9.]+) Y(-?[0-9.]+)( F2000)?$");
    std::vector<Xy> drawn;
    for (qsizetype i = 3; i + 1 < lines.size(); ++i) {
      const QRegularExpressionMatch m = move.match(lines[i]);
      QVERIFY2(m.hasMatch(), qPrintable(lines[i]));
      QCOMPARE(m.capturedLength(3) > 0, i == 3);
      drawn.push_back({m.captured(1).toDouble() / 250, m.captured(2).toDouble() / 250});
      QVERIFY(std::hypot(drawn.back().x, drawn.back().y) <= 1 + 1e-5);
    }
    QCOMPARE_NEAR(std::hypot(drawn.front().x, drawn.front().y), 0.0, 1e-9);
    // Every straight move stays on the ball's polar path, and covers it.
    const std::vector<std::vector<Xy>> ball{read.trace}, gcode{drawn};
    double worst = 0;
    for (size_t i = 1; i < drawn.size(); ++i)
      worst = std::max(worst, DistanceToCurves({(drawn[i - 1].x + drawn[i].x) / 2, (drawn[i - 1].y + drawn[i].y) / 2},
                                               ball));
    QVERIFY2(worst < 0.002, qPrintable(QString("%1").arg(worst)));
    for (size_t i = 0; i < read.trace.size(); i += 5) QVERIFY(DistanceToCurves(read.trace[i], gcode) < 0.002);
  }

  // The refusals every writer makes.
  void Refusals() {
    const DesignPlot none;
    QCOMPARE(EncodeOutput(*FormatOfFile("x.thr"), none, PlotterOptions()).GetError().Code(),
             ErrorCode::kNothingToDraw);
    PlotterOptions wrong;
    wrong.sandMarginPercent = 60;
    const DesignPlot plot = PlotOf(CurveParams());
    QCOMPARE(EncodeOutput(*FormatOfFile("x.thr"), plot, wrong).GetError().Code(), ErrorCode::kPlotterOptions);
    PlotterOptions fine;
    fine.sandTolerancePercent = 0.0001;
    QCOMPARE(EncodeOutput(*FormatOfFile("x.thr"), plot, fine).GetError().Code(), ErrorCode::kPlotterOptions);
  }
};

QTEST_GUILESS_MAIN(TestThetaRho)
#include "test_theta_rho.moc"
