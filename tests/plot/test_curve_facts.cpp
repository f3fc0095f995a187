#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <cmath>
#include <numbers>
#include <set>
#include <tuple>

#include "close_enough.h"
#include "plot/curve.h"
#include "plot/curve_facts.h"
#include "plot/curve_presets.h"
#include "plot/design.h"
#include "plot/plot_model.h"
#include "plot/rosette.h"
#include "plot_models.h"

Q_DECLARE_METATYPE(CurveParams)

namespace {

constexpr double kPi = std::numbers::pi;

// The curve sampled at `n` evenly spaced angles over its whole period,
// closed: an oracle of its own, denser than the drawn polyline.
std::vector<Pointf> Sample(const CurveParams& c, int n) {
  const bool inner = IsInner(c.family);
  const double rho = c.baseRadius * c.valueP / c.valueQ;
  const double r = inner ? -rho : rho;
  const double b = r + c.baseRadius;
  const double d = IsTrochoid(c.family) ? c.drawRadius : rho;
  const double k = b / r;
  std::vector<Pointf> pts;
  for (int i = 0; i < n; ++i) {
    const double t = 2 * kPi * c.valueP * i / n;
    pts.push_back({b * std::cos(t) + d * std::cos(k * t), b * std::sin(t) + d * std::sin(k * t)});
  }
  pts.push_back(pts.front());
  return pts;
}

// Where the pen stops: local minima of the step length far below the mean step.
int StandStills(const std::vector<Pointf>& pts) {
  std::vector<double> step;
  for (size_t i = 0; i + 1 < pts.size(); ++i)
    step.push_back(std::hypot(pts[i + 1].x - pts[i].x, pts[i + 1].y - pts[i].y));
  double mean = 0;
  for (double s : step) mean += s;
  mean /= double(step.size());
  const size_t n = step.size();
  int count = 0;
  for (size_t i = 0; i < n; ++i) {
    const double prev = step[(i + n - 1) % n], next = step[(i + 1) % n];
    if (step[i] <= prev && step[i] < next && step[i] < 0.02 * mean) ++count;
  }
  return count;
}

// The even-odd area by rows: each of `rows` rows across the curve's box is
// cut at its centre line, and the spans between odd and even crossings summed.
double RowCountArea(const std::vector<Pointf>& pts, int rows) {
  double lo = pts[0].y, hi = pts[0].y;
  for (const Pointf& p : pts) lo = std::min(lo, p.y), hi = std::max(hi, p.y);
  const double h = (hi - lo) / rows;
  double area = 0;
  std::vector<double> xs;
  for (int row = 0; row < rows; ++row) {
    const double y = lo + (row + 0.5) * h;
    xs.clear();
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      const Pointf a = pts[i], b = pts[i + 1];
      if ((a.y <= y) != (b.y <= y)) xs.push_back(a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2) area += (xs[i + 1] - xs[i]) * h;
  }
  return area;
}

double Elliptic(double a, double c, int p) {
  // p * integral over 2 pi of sqrt(a^2 + c^2 + 2ac cos u) = 4p (a + c) E(2 sqrt(ac) / (a + c)).
  return 4.0 * p * (a + c) * std::comp_ellint_2(2 * std::sqrt(a * c) / (a + c));
}

// The copies of a rosette as the window draws them.
std::vector<std::vector<Pointf>> CopyPoints(const CurveParams& c) {
  Design design;
  design.SetParams(0, c);
  const DesignPlot plot = BuildDesignPlot(design, 0, 0);
  std::vector<std::vector<Pointf>> copies;
  for (const PlotCurve& curve : plot.at(0).curves) copies.push_back(curve.points);
  return copies;
}

// Whether `from` turned by `degrees` lies on the points of `onto`: each of
// its points within half the longest step of `onto` from one of them.
bool LiesOn(const std::vector<Pointf>& from, double degrees, const std::vector<Pointf>& onto) {
  double step = 0;
  for (size_t i = 0; i + 1 < onto.size(); ++i)
    step = std::max(step, std::hypot(onto[i + 1].x - onto[i].x, onto[i + 1].y - onto[i].y));
  const double a = degrees * kPi / 180, tolerance = step / 2 + 1e-6;
  for (size_t i = 0; i < from.size(); i += 3) {
    const Pointf p{from[i].x * std::cos(a) - from[i].y * std::sin(a), from[i].x * std::sin(a) + from[i].y * std::cos(a)};
    if (std::none_of(onto.begin(), onto.end(),
                     [&](const Pointf& q) { return std::hypot(q.x - p.x, q.y - p.y) <= tolerance; }))
      return false;
  }
  return true;
}

}  // namespace

class TestCurveFacts : public QObject {
  Q_OBJECT

 private slots:
  // Facts against the published closed forms of each named curve, and the
  // complete elliptic integral of the second kind for the trochoids.
  void Facts_data() {
    QTest::addColumn<CurveParams>("params");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("features");
    QTest::addColumn<int>("turns");
    QTest::addColumn<int>("symmetry");
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("area");

    const double a = 70;  // rolling radius of the named epicycloids
    QTest::newRow("cardioid") << Params(Epicycloid, 1, 1, a) << "cardioid" << "cusps" << 1 << 1 << 1
                              << 16 * a << 6 * kPi * a * a;
    QTest::newRow("nephroid") << Params(Epicycloid, 1, 2, 2 * a) << "nephroid" << "cusps" << 2 << 1 << 2
                              << 24 * a << 12 * kPi * a * a;
    QTest::newRow("ranunculoid") << Params(Epicycloid, 1, 5, 5 * a) << "ranunculoid" << "cusps" << 5 << 1 << 5
                                 << 48 * a << 42 * kPi * a * a;
    const double R = 210;
    QTest::newRow("deltoid") << Params(Hypocycloid, 1, 3, R) << "deltoid" << "cusps" << 3 << 1 << 3
                             << 16 * R / 3 << 2 * kPi * R * R / 9;
    QTest::newRow("astroid") << Params(Hypocycloid, 1, 4, R) << "astroid" << "cusps" << 4 << 1 << 4
                             << 6 * R << 3 * kPi * R * R / 8;
    // Traced twice: the facts are those of one tracing.
    QTest::newRow("astroid traced twice") << Params(Hypocycloid, 2, 8, R) << "astroid" << "cusps" << 4 << 1 << 4
                                          << 6 * R << 3 * kPi * R * R / 8;
    QTest::newRow("line") << Params(Hypocycloid, 1, 2, R) << "straight line" << "cusps" << 2 << 1 << 2
                          << 4 * R << 0.0;
    // An epicycloid of q/p cusps: 8 (R + r) r / R each arch, area pi (R + r)(R + 2r) per turn.
    QTest::newRow("epicycloid 3:7") << Params(Epicycloid, 3, 7, 140) << "epicycloid with 7 cusps" << "cusps"
                                    << 7 << 3 << 7 << 7 * 8 * 200 * 60 / 140.0 << 3 * kPi * 200 * 260;
    QTest::newRow("hypocycloid 2:9")
        << Params(Hypocycloid, 2, 9, 180) << "hypocycloid with 9 cusps" << "cusps" << 9 << 2 << 9
        << 9 * 8 * 140 * 40 / 180.0 << 2 * kPi * 140 * 100;
    // Ellipse of semi-axes B + d and B - d.
    QTest::newRow("ellipse") << Params(Hypotrochoid, 1, 2, 240, 80) << "ellipse" << "none" << 0 << 1 << 2
                             << 4 * 200 * std::comp_ellint_2(std::sqrt(1 - 40.0 * 40 / (200 * 200)))
                             << kPi * 200 * 40;
    QTest::newRow("circle") << Params(Hypotrochoid, 1, 2, 240, 0) << "circle" << "none" << 0 << 1 << 0
                            << 2 * kPi * 120 << kPi * 120 * 120;
    // Limacon with its inner loop: B = 120, k = 2, d = 90.
    QTest::newRow("limacon") << Params(Epitrochoid, 1, 1, 60, 90) << "limaçon" << "loops" << 1 << 1 << 1
                             << Elliptic(120, 180, 1) << kPi * (120 * 120 + 2 * 90 * 90);
    QTest::newRow("rose 5") << Params(Hypotrochoid, 2, 5, 175, 105) << "rose with 5 petals" << "petals" << 5 << 2
                            << 5 << Elliptic(105, 105 * 1.5, 2) << 2 * kPi * (105 * 105 - 1.5 * 105 * 105);
    // The defaults: B = 205.41..., k = 3.4, d = 112.
    const double b = 145 + 145 * 5 / 12.0, k = b / (145 * 5 / 12.0);
    QTest::newRow("defaults") << CurveParams() << "epitrochoid with 12 loops" << "loops" << 12 << 5 << 12
                              << Elliptic(b, k * 112, 5) << 5 * kPi * (b * b + k * 112 * 112);
    const double bh = 145 - 145 * 3 / 7.0, kh = -bh / (145 * 3 / 7.0);
    QTest::newRow("hypotrochoid lobes") << Params(Hypotrochoid, 3, 7, 145, 40) << "hypotrochoid with 7 lobes"
                                        << "lobes" << 7 << 3 << 7 << Elliptic(bh, -kh * 40, 3)
                                        << 3 * kPi * (bh * bh + kh * 40 * 40);
  }

  void Facts() {
    QFETCH(CurveParams, params);
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(int, features);
    QFETCH(int, turns);
    QFETCH(int, symmetry);
    QFETCH(double, length);
    QFETCH(double, area);
    const CurveFacts f = ComputeCurveFacts(params);
    QCOMPARE(QString::fromStdString(f.name), name);
    QCOMPARE(QString(FeatureKindName(f.featureKind)), kind);
    QCOMPARE(f.features, features);
    QCOMPARE(f.turns, turns);
    QCOMPARE(f.symmetry, symmetry);
    QCOMPARE_NEAR(f.length, length, 1e-9 * length);
    QCOMPARE_NEAR(f.signedArea, area, 1e-9 * std::abs(area) + 1e-9);

    // The same facts from the curve's points: the length of ever denser
    // polylines converges on it, the shoelace area matches, and the pen
    // stands still exactly at the cusps.
    const int per = 2000 * params.valueP;
    const double times = f.tracings;
    double lastError = 0;
    for (int n : {per, 2 * per, 4 * per}) {
      const double error = std::abs(PolylineLength(Sample(params, n)) / times - length);
      if (n > per && lastError > 1e-9 * length) QVERIFY2(error < 0.3 * lastError, qPrintable(QString::number(n)));
      lastError = error;
    }
    QVERIFY(lastError <= 1e-5 * length);
    const std::vector<Pointf> fine = Sample(params, 4 * per);
    QCOMPARE_NEAR(ShoelaceArea(fine) / times, area, 1e-5 * std::abs(area) + 1e-6);
    if (f.name != "circle")
      QCOMPARE(StandStills(fine), f.featureKind == FeatureKind::Cusps ? features * f.tracings : 0);
  }

  // Scaled facts: lengths grow with the scale, areas with its square.
  void Scale() {
    const CurveFacts one = ComputeCurveFacts(CurveParams());
    const CurveFacts two = ComputeCurveFacts(CurveParams(), 0.5);
    QCOMPARE_NEAR(two.length, one.length / 2, 1e-9 * one.length);
    QCOMPARE_NEAR(two.signedArea, one.signedArea / 4, 1e-9 * one.signedArea);
    CurveParams zoomed;
    zoomed.zoomToFit = true;
    const CurveGeometry g = GenerateCurve(zoomed, 495, 450);
    QCOMPARE_NEAR(CurveScale(zoomed, g.extent) * 317.41666666666669, g.extent, 1e-9);
    QCOMPARE(CurveScale(CurveParams(), GenerateCurve(CurveParams(), 495, 450).extent), 1.0);
  }

  // Names, with the cases a careless formula gets wrong: P and Q not
  // reduced, the hypocycloid whose rolling circle is larger (the same line as
  // an epicycloid), the two hypocycloids of one shape, roses of even and odd n.
  void Names_data() {
    QTest::addColumn<CurveParams>("params");
    QTest::addColumn<QString>("name");
    QTest::newRow("hypocycloid R = 2r") << Params(Hypocycloid, 1, 2, 100) << "straight line";
    QTest::newRow("hypocycloid R = 2r unreduced") << Params(Hypocycloid, 3, 6, 100) << "straight line";
    QTest::newRow("hypocycloid R = r") << Params(Hypocycloid, 4, 4, 100) << "point";
    QTest::newRow("epicycloid R = r") << Params(Epicycloid, 1, 1, 100) << "cardioid";
    QTest::newRow("epicycloid R = r unreduced") << Params(Epicycloid, 7, 7, 100) << "cardioid";
    QTest::newRow("epicycloid r = 2R") << Params(Epicycloid, 2, 1, 100) << "epicycloid with 1 cusp";
    QTest::newRow("epicycloid R = 3r") << Params(Epicycloid, 1, 3, 100) << "epicycloid with 3 cusps";
    QTest::newRow("epicycloid 2R = 5r") << Params(Epicycloid, 2, 5, 100) << "epicycloid with 5 cusps";
    QTest::newRow("hypocycloid r = 2R") << Params(Hypocycloid, 2, 1, 100) << "cardioid";
    QTest::newRow("hypocycloid 2r = 3R") << Params(Hypocycloid, 3, 2, 100) << "nephroid";
    QTest::newRow("hypocycloid r = 3R/4") << Params(Hypocycloid, 3, 4, 100) << "astroid";
    QTest::newRow("hypocycloid r = 2R/3") << Params(Hypocycloid, 2, 3, 100) << "deltoid";
    QTest::newRow("hypocycloid R = 5r") << Params(Hypocycloid, 1, 5, 100) << "hypocycloid with 5 cusps";
    QTest::newRow("trochoid on the circle") << Params(Epitrochoid, 1, 2, 100, 50) << "nephroid";
    QTest::newRow("limacon") << Params(Epitrochoid, 1, 1, 100, 40) << "limaçon";
    QTest::newRow("limacon unreduced") << Params(Epitrochoid, 3, 3, 100, 140) << "limaçon";
    QTest::newRow("epitrochoid R = 2r") << Params(Epitrochoid, 1, 2, 100, 20) << "epitrochoid with 2 lobes";
    QTest::newRow("ellipse") << Params(Hypotrochoid, 1, 2, 100, 20) << "ellipse";
    QTest::newRow("ellipse, pen beyond") << Params(Hypotrochoid, 2, 4, 100, 200) << "ellipse";
    QTest::newRow("circle of the ellipse") << Params(Hypotrochoid, 1, 2, 100, 0) << "circle";
    QTest::newRow("circle of a trochoid") << Params(Epitrochoid, 5, 12, 100, 0) << "circle";
    QTest::newRow("hypotrochoid R = r") << Params(Hypotrochoid, 1, 1, 100, 30) << "point";
    // r = cos(n phi) with n = q / (2p - q): n = -2 has 4 petals, n = -3 three, n = 2 four.
    QTest::newRow("rose n = -2") << Params(Hypotrochoid, 1, 4, 100, 75) << "rose with 4 petals";
    QTest::newRow("rose n = -3") << Params(Hypotrochoid, 1, 3, 90, 60) << "rose with 3 petals";
    QTest::newRow("rose n = 2") << Params(Hypotrochoid, 3, 4, 100, 25) << "rose with 4 petals";
    QTest::newRow("rose n = 3") << Params(Hypotrochoid, 2, 3, 90, 30) << "rose with 3 petals";
    QTest::newRow("rose n = -4") << Params(Hypotrochoid, 3, 8, 160, 100) << "rose with 8 petals";
    QTest::newRow("rose n = 5/3") << Params(Hypotrochoid, 4, 5, 100, 20) << "rose with 5 petals";
    QTest::newRow("rose unreduced") << Params(Hypotrochoid, 2, 8, 100, 75) << "rose with 4 petals";
    QTest::newRow("rose, larger rolling circle") << Params(Hypotrochoid, 3, 2, 100, 50) << "rose with 2 petals";
    QTest::newRow("hypotrochoid loops") << Params(Hypotrochoid, 3, 7, 140, 90) << "hypotrochoid with 7 loops";
    QTest::newRow("hypotrochoid one loop") << Params(Hypotrochoid, 3, 1, 100, 400) << "hypotrochoid with 1 loop";
    QTest::newRow("defaults") << CurveParams() << "epitrochoid with 12 loops";
  }

  void Names() {
    QFETCH(CurveParams, params);
    QFETCH(QString, name);
    QCOMPARE(QString::fromStdString(ComputeCurveFacts(params).name), name);
  }

  // Each petal, loop and lobe of a rose is one turn of the relative phase:
  // the polyline's count of passes through the centre is twice the petals.
  void RosePetalsFromPoints_data() {
    QTest::addColumn<CurveParams>("params");
    QTest::newRow("n = -2") << Params(Hypotrochoid, 1, 4, 100, 75);
    QTest::newRow("n = -3") << Params(Hypotrochoid, 1, 3, 90, 60);
    QTest::newRow("n = 2") << Params(Hypotrochoid, 3, 4, 100, 25);
    QTest::newRow("n = 5/3") << Params(Hypotrochoid, 4, 5, 100, 20);
  }

  void RosePetalsFromPoints() {
    QFETCH(CurveParams, params);
    const CurveFacts f = ComputeCurveFacts(params);
    const std::vector<Pointf> pts = Sample(params, 20000 * params.valueP);
    // Distance to the centre: its zeros end the petals.
    int zeros = 0;
    double max = 0;
    for (const Pointf& p : pts) max = std::max(max, std::hypot(p.x, p.y));
    for (size_t i = 1; i + 1 < pts.size(); ++i) {
      const double a = std::hypot(pts[i - 1].x, pts[i - 1].y), b = std::hypot(pts[i].x, pts[i].y),
                   c = std::hypot(pts[i + 1].x, pts[i + 1].y);
      if (b < a && b <= c && b < 1e-3 * max) ++zeros;
    }
    QCOMPARE(zeros, f.features);
  }

  void GaussKronrod() {
    // Nearly a cusp: the integrand all but vanishes at pi.
    const double a = 100, c = 99.999;
    const double got = IntegrateGaussKronrod(
        [&](double u) { return std::sqrt(a * a + c * c + 2 * a * c * std::cos(u)); }, 0, kPi, 1e-12);
    const double want = 2 * (a + c) * std::comp_ellint_2(2 * std::sqrt(a * c) / (a + c));
    QCOMPARE_NEAR(got, want, 1e-10 * want);
    QCOMPARE_NEAR(IntegrateGaussKronrod([](double u) { return std::exp(u); }, 0, 3, 1e-12),
                  std::exp(3.0) - 1, 1e-11);
  }

  // The painted area against a count of rows: crossings give the even-odd
  // spans. Overlapping loops are left unpainted, so it is below |signed|.
  void EvenOddArea_data() {
    QTest::addColumn<CurveParams>("params");
    QTest::newRow("defaults") << CurveParams();
    QTest::newRow("cardioid") << Params(Epicycloid, 1, 1, 70);
    QTest::newRow("limacon") << Params(Epitrochoid, 1, 1, 60, 90);
    QTest::newRow("star") << Params(Hypotrochoid, 3, 8, 150, 110);
    QTest::newRow("traced twice") << Params(Epitrochoid, 2, 4, 100, 30);
  }

  void EvenOddArea() {
    QFETCH(CurveParams, params);
    const CurveGeometry g = GenerateCurve(params, 0, 0);
    const PaintedArea painted = ::EvenOddArea(g.points);
    QVERIFY(painted.exact);
    const double area = painted.area;
    const double rows = RowCountArea(g.points, 20000);
    QCOMPARE_NEAR(area, rows, 2e-4 * std::abs(ShoelaceArea(g.points)) + 1e-6);
    // Traced twice, every winding is even: only slivers between the two
    // passes' samples are painted.
    if (params.valueP == 2 && params.valueQ == 4) QVERIFY(area < 1e-3 * std::abs(ShoelaceArea(g.points)));
    else QVERIFY(area > 0.05 * std::abs(ShoelaceArea(g.points)));
  }

  // A dense line is summed over rows: close to the exact area, and in time.
  void EvenOddAreaOfDenseLines_data() {
    QTest::addColumn<CurveParams>("params");
    QTest::newRow("56 turns, 101 lobes") << Params(Epitrochoid, 56, 101, 145, 60);
    QTest::newRow("60 turns, 61 lobes") << Params(Hypotrochoid, 60, 61, 145, 140);
  }

  void EvenOddAreaOfDenseLines() {
    QFETCH(CurveParams, params);
    const CurveGeometry g = GenerateCurve(params, 0, 0);
    QVERIFY(g.points.size() > kExactEvenOddPoints);
    const PaintedArea painted = ::EvenOddArea(g.points);
    QVERIFY(!painted.exact);
    const double exact = EvenOddAreaExact(g.points);
    QCOMPARE_NEAR(painted.area, exact, 1e-4 * exact);
  }

  void PrintedSize() {
    // The export square of the defaults is trunc(2 * 317.41 + 20) = 654 units across 177.8 mm.
    PlotModel model;
    model.Replace(CurveParams(), GenerateCurve(CurveParams(), 0, 0));
    QCOMPARE_NEAR(PrintedMillimetresPerUnit(model), 177.8 / 654, 1e-15);
    model.extent = std::nan("");
    QCOMPARE(PrintedMillimetresPerUnit(model), 0.0);
  }

  void Json() {
    const CurveParams c;
    const CurveGeometry g = GenerateCurve(c, 0, 0);
    const std::string text = CurveFactsJson(c, ComputeCurveFacts(c), g.points, g.extent, 177.8 / 654);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    const QJsonObject o = doc.object();
    QCOMPARE(o["name"].toString(), QString("epitrochoid with 12 loops"));
    QCOMPARE(o["reducedRatio"].toString(), QString("5:12"));
    QCOMPARE(o["features"].toInt(), 12);
    QCOMPARE(o["turns"].toInt(), 5);
    QCOMPARE_NEAR(o["lengthMm"].toDouble(), o["length"].toDouble() * 177.8 / 654, 1e-9);
    QVERIFY(o["evenOddArea"].toDouble() > 0);
    QVERIFY(o["evenOddArea"].toDouble() < o["signedArea"].toDouble());
    QCOMPARE_NEAR(o["evenOddAreaMm2"].toDouble(), o["evenOddArea"].toDouble() * std::pow(177.8 / 654, 2), 1e-6);
  }

  // A rosette's ring symmetry and the copies on top of each other, against
  // the drawn copies turned and compared as point sets.
  void RosetteSymmetry_data() {
    QTest::addColumn<CurveParams>("curve");
    QTest::addColumn<int>("copies");
    QTest::addColumn<double>("turn");
    QTest::addColumn<int>("symmetry");  // worked out by hand, checked by the point sets
    QTest::addColumn<int>("distinct");
    const CurveParams three = Params(Epitrochoid, 1, 3, 90, 40), five = Params(Hypotrochoid, 2, 5, 120, 50);
    const CurveParams one = Params(Epitrochoid, 1, 1, 90, 40);
    QTest::newRow("3-fold, 4 copies filling its angle") << three << 4 << 30.0 << 12 << 4;
    QTest::newRow("3-fold, 3 copies of 40 degrees") << three << 3 << 40.0 << 9 << 3;
    QTest::newRow("3-fold, turned backwards") << three << 3 << -40.0 << 9 << 3;
    QTest::newRow("3-fold, a fan of 5") << three << 5 << 10.0 << 3 << 5;
    QTest::newRow("3-fold, on top of each other") << three << 4 << 120.0 << 3 << 1;
    QTest::newRow("3-fold, two apart, each twice") << three << 6 << 60.0 << 6 << 2;
    QTest::newRow("5-fold, 4 copies filling its angle") << five << 4 << 18.0 << 20 << 4;
    QTest::newRow("5-fold, a fan of 3") << five << 3 << 10.0 << 5 << 3;
    QTest::newRow("1-fold, a seventh of a turn") << one << 7 << 360.0 / 7 << 7 << 7;
    QTest::newRow("1-fold, nearly a seventh") << one << 7 << 51.0 << 1 << 7;
    QTest::newRow("1-fold, round the ring twice") << one << 8 << 90.0 << 4 << 4;
  }
  void RosetteSymmetry() {
    QFETCH(CurveParams, curve);
    QFETCH(int, copies);
    QFETCH(double, turn);
    QFETCH(int, symmetry);
    QFETCH(int, distinct);
    curve.copies = copies;
    curve.turnStep = turn;
    const CurveFacts f = ComputeCurveFacts(curve);
    QCOMPARE(f.copies, copies);
    QVERIFY(f.turnOnly);
    QCOMPARE(f.rosetteSymmetry, symmetry);
    QCOMPARE(f.distinctCopies, distinct);

    // The largest n whose turn maps every copy onto one of the copies, and
    // the copies no earlier one lies on.
    const std::vector<std::vector<Pointf>> drawn = CopyPoints(curve);
    const auto ringTurnsBy = [&](double degrees) {
      return std::all_of(drawn.begin(), drawn.end(), [&](const std::vector<Pointf>& c) {
        return std::any_of(drawn.begin(), drawn.end(), [&](const std::vector<Pointf>& d) { return LiesOn(c, degrees, d); });
      });
    };
    int largest = 1;
    for (int n = 4 * f.symmetry * copies; n > 1 && largest == 1; --n)
      if (ringTurnsBy(360.0 / n)) largest = n;
    QCOMPARE(largest, symmetry);
    int apart = 0;
    for (size_t k = 0; k < drawn.size(); ++k)
      apart += std::none_of(drawn.begin(), drawn.begin() + std::ptrdiff_t(k),
                            [&](const std::vector<Pointf>& e) { return LiesOn(drawn[k], 0, e); });
    QCOMPARE(apart, distinct);
  }

  // A ring of circles is round; stepped copies have no ring symmetry to say.
  void RosetteOfCirclesAndSteppedCopies() {
    CurveParams c = Params(Epitrochoid, 1, 3, 90, 0);
    c.copies = 5;
    c.turnStep = 17;
    CurveFacts f = ComputeCurveFacts(c);
    QCOMPARE(f.rosetteSymmetry, 0);
    QCOMPARE(f.distinctCopies, 1);
    c.drawRadius = 40;
    c.scaleStep = -10;
    f = ComputeCurveFacts(c);
    QVERIFY(!f.turnOnly);
  }

  // The total length is every copy's, each at its own Draw Radius and size,
  // against the drawn polylines.
  void RosetteTotalLength_data() {
    QTest::addColumn<double>("drawStep");
    QTest::addColumn<double>("scaleStep");
    QTest::newRow("turned only") << 0.0 << 0.0;
    QTest::newRow("Draw Radius stepped") << 6.0 << 0.0;
    QTest::newRow("shrinking") << 0.0 << -8.0;
    QTest::newRow("both") << -5.0 << 12.0;
  }
  void RosetteTotalLength() {
    QFETCH(double, drawStep);
    QFETCH(double, scaleStep);
    CurveParams c = Params(Hypotrochoid, 3, 7, 120, 60);
    c.copies = 6;
    c.turnStep = 11;
    c.drawRadiusStep = drawStep;
    c.scaleStep = scaleStep;
    const CurveFacts f = ComputeCurveFacts(c);
    double drawnLength = 0;
    for (const std::vector<Pointf>& copy : CopyPoints(c)) drawnLength += PolylineLength(copy);
    QCOMPARE_NEAR(f.totalLength, drawnLength, drawnLength * 1e-4);
    QVERIFY(f.totalLength > f.length * 3);
  }

  // One copy's JSON has no rosette members; a rosette's has them after the
  // rest.
  void RosetteJson() {
    CurveParams c;
    const CurveGeometry g = GenerateCurve(c, 0, 0);
    QVERIFY(CurveFactsJson(c, ComputeCurveFacts(c), g.points, g.extent, 0.5).find("copies") == std::string::npos);
    c.copies = 36;
    c.turnStep = 10;
    const QJsonObject o =
        QJsonDocument::fromJson(QByteArray::fromStdString(CurveFactsJson(c, ComputeCurveFacts(c), g.points, g.extent, 0.5)))
            .object();
    QCOMPARE(o["copies"].toInt(), 36);
    QCOMPARE(o["rosetteSymmetry"].toInt(), 36);
    QCOMPARE(o["distinctCopies"].toInt(), 3);
    QCOMPARE_NEAR(o["totalLength"].toDouble(), o["length"].toDouble() * 36, 1e-6);
    QCOMPARE_NEAR(o["totalLengthMm"].toDouble(), o["totalLength"].toDouble() * 0.5, 1e-9);
  }

  // The text --info prints: the members in this order, two blanks of indent,
  // a line feed at the end, each number in the shortest form that reads back
  // the same (exponent form when shorter), null when not finite.
  void JsonText() {
    CurveParams c;
    c.family = Hypocycloid;
    c.baseRadius = 100;
    c.valueP = 3;
    c.valueQ = 2;
    CurveFacts f;
    f.name = "limaçon \"b\"";
    f.ratioP = 3;
    f.ratioQ = 2;
    f.featureKind = FeatureKind::Cusps;
    f.features = 2;
    f.turns = 3;
    f.symmetry = 2;
    f.length = 0.0001;
    f.lengthClosedForm = false;
    f.signedArea = -0.0;
    QCOMPARE(QString::fromStdString(CurveFactsJson(c, f, {}, 1e21, std::nan(""))),
             QString::fromUtf8("{\n"
                               "  \"name\": \"limaçon \\\"b\\\"\",\n"
                               "  \"family\": \"hypocycloid\",\n"
                               "  \"P\": 3,\n"
                               "  \"Q\": 2,\n"
                               "  \"baseRadius\": 100,\n"
                               "  \"drawRadius\": 150,\n"
                               "  \"reducedRatio\": \"3:2\",\n"
                               "  \"tracings\": 1,\n"
                               "  \"featureKind\": \"cusps\",\n"
                               "  \"features\": 2,\n"
                               "  \"turns\": 3,\n"
                               "  \"symmetry\": 2,\n"
                               "  \"length\": 1e-04,\n"
                               "  \"lengthMethod\": \"adaptive Gauss-Kronrod 7-15\",\n"
                               "  \"signedArea\": -0,\n"
                               "  \"evenOddArea\": 0,\n"
                               "  \"evenOddAreaMethod\": \"even-odd union of the drawn polygon by Clipper 6.4 "
                               "(libpolyclipping)\",\n"
                               "  \"extent\": 1e+21,\n"
                               "  \"millimetresPerUnit\": null,\n"
                               "  \"lengthMm\": null,\n"
                               "  \"signedAreaMm2\": null,\n"
                               "  \"evenOddAreaMm2\": null\n"
                               "}\n"));
    // A rosette's members follow, its symmetry only where only the turn steps.
    f.copies = 3;
    f.totalLength = 1e6;
    const std::string tail = "  \"evenOddAreaMm2\": 0,\n  \"copies\": 3,\n  \"totalLength\": 1e+06,\n"
                             "  \"totalLengthMm\": 2e+06";
    QVERIFY2(CurveFactsJson(c, f, {}, 1, 2).ends_with(tail + "\n}\n"), CurveFactsJson(c, f, {}, 1, 2).c_str());
    f.turnOnly = true;
    f.distinctCopies = 2;
    f.rosetteSymmetry = 12;
    QVERIFY2(CurveFactsJson(c, f, {}, 1, 2).ends_with(tail + ",\n  \"distinctCopies\": 2,\n  \"rosetteSymmetry\": 12\n}\n"),
             CurveFactsJson(c, f, {}, 1, 2).c_str());
  }

  void PresetsBuildFiniteCurves() {
    QVERIFY(CurvePresets().size() >= 12);
    std::set<QString> titles;
    for (const CurvePreset& preset : CurvePresets()) {
      const QString title = QString::fromUtf8(preset.title);
      QVERIFY2(titles.insert(title).second, qPrintable(title));
      // Descriptive names, none a toy's trademark.
      QVERIFY2(!title.contains("Spirograph", Qt::CaseInsensitive), qPrintable(title));
      const NormalisedParams n = NormaliseParams(preset.params);
      QVERIFY2(!n.corrections.Any(),
               qPrintable(title));
      const CurveGeometry g = GenerateCurve(n.params, 0, 0);
      for (const Pointf& p : g.points) QVERIFY2(std::isfinite(p.x) && std::isfinite(p.y), qPrintable(title));
      // Whole in the smallest window's plot view (495 x 450) without zoom.
      // A rosette's largest copy is what must fit.
      const double extent = std::max(g.extent, LayerExtent(n.params));
      QVERIFY2(extent > 150 && extent <= 220, qPrintable(title));
      const CurveFacts f = ComputeCurveFacts(n.params);
      if (preset.named) QCOMPARE(QString::fromStdString(f.name).toLower(), title.toLower());
      // Wheels on wheels have no cusps or loops to count: their symmetry,
      // chosen by their turns, is what shows.
      else if (!n.params.arms.empty()) QVERIFY2(!f.degenerate && f.symmetry >= 3, qPrintable(title));
      else QVERIFY2(!f.degenerate && f.features >= 5, qPrintable(title));
    }
  }

  void SurpriseGivesDistinctLivelyCurves() {
    std::set<std::tuple<int, int, int, double, double, uint32_t, uint32_t>> seen;
    for (uint64_t seed = 0; seed < 300; ++seed) {
      const CurveParams c = SurpriseCurve(seed);
      const QString row = QString("seed %1").arg(seed);
      const NormalisedParams n = NormaliseParams(c);
      QVERIFY2(!n.corrections.Any(),
               qPrintable(row));
      QVERIFY2(IsTrochoid(c.family) && !c.zoomToFit, qPrintable(row));
      const CurveFacts f = ComputeCurveFacts(c);
      QVERIFY2(!f.degenerate && f.tracings == 1 && f.turns <= 8, qPrintable(row));
      QVERIFY2(f.features >= 3 && (f.featureKind == FeatureKind::Loops || f.featureKind == FeatureKind::Lobes ||
                                   f.featureKind == FeatureKind::Petals),
               qPrintable(row + " " + QString::fromStdString(f.name)));
      // Well clear of a cusp, where the loops would shrink to points.
      const double rho = c.baseRadius * c.valueP / c.valueQ;
      QVERIFY2(std::abs(c.drawRadius - rho) > 0.15 * rho, qPrintable(row));
      const CurveGeometry g = GenerateCurve(c, 0, 0);
      QVERIFY2(g.extent >= 150 && g.extent <= 220, qPrintable(row));
      QVERIFY2(::EvenOddArea(g.points).area > 0.05 * kPi * g.extent * g.extent, qPrintable(row));
      QVERIFY2(!(c.lineColor == c.fillMain1) && !(c.fillBack1 == c.fillBack2), qPrintable(row));
      QVERIFY2(seen.insert({c.family, c.valueP, c.valueQ, c.baseRadius, c.drawRadius, c.fillMain1.word,
                            c.fillBack2.word})
                   .second,
               qPrintable(row + " repeats an earlier curve"));
      const CurveParams again = SurpriseCurve(seed);
      QCOMPARE(std::tie(again.family, again.valueP, again.valueQ, again.baseRadius, again.drawRadius,
                        again.penWidth, again.lineColor.word, again.fillMain1.word, again.fillMain2.word,
                        again.fillBack1.word, again.fillBack2.word),
               std::tie(c.family, c.valueP, c.valueQ, c.baseRadius, c.drawRadius, c.penWidth, c.lineColor.word,
                        c.fillMain1.word, c.fillMain2.word, c.fillBack1.word, c.fillBack2.word));
    }
  }

  // A curve on a track: its features and symmetry by hand, the symmetry
  // checked on the drawn points turned, the length and area against a
  // dense sampling of the rolling, the cusps where the pen stands still.
  void TrackFacts_data() {
    QTest::addColumn<CurveParams>("curve");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("features");
    QTest::addColumn<int>("symmetry");
    QTest::newRow("oval, loops") << TrackParams(Epitrochoid, 5, 12, 100, 60, TrackOval, 80) << int(FeatureKind::Loops) << 12
                                 << 2;
    QTest::newRow("oval ring") << TrackParams(Hypotrochoid, 1, 2, 100, 40, TrackOval, 60) << int(FeatureKind::Lobes) << 2
                               << 2;
    QTest::newRow("triangle star") << TrackParams(Hypotrochoid, 1, 3, 120, 30, TrackPolygon, 40)
                                   << int(FeatureKind::Lobes) << 3 << 3;
    QTest::newRow("triangle, no symmetry") << TrackParams(Hypotrochoid, 2, 7, 120, 30, TrackPolygon, 40)
                                           << int(FeatureKind::Lobes) << 7 << 1;
    QTest::newRow("pentagon cusps") << TrackParams(Hypocycloid, 2, 9, 100, 0, TrackPolygon, 40, 5)
                                    << int(FeatureKind::Cusps) << 9 << 1;
    QTest::newRow("square") << TrackParams(Hypotrochoid, 1, 4, 120, 20, TrackPolygon, 30, 4) << int(FeatureKind::Lobes)
                            << 4 << 4;
    QTest::newRow("square, common factor") << TrackParams(Epitrochoid, 2, 4, 100, 80, TrackPolygon, 30, 4)
                                           << int(FeatureKind::Loops) << 2 << 2;
    QTest::newRow("epicycloid, no name") << TrackParams(Epicycloid, 1, 1, 60, 0, TrackOval, 50) << int(FeatureKind::Cusps)
                                         << 1 << 1;
  }
  void TrackFacts() {
    QFETCH(CurveParams, curve);
    QFETCH(int, kind);
    QFETCH(int, features);
    QFETCH(int, symmetry);
    QVERIFY(!NormaliseParams(curve).corrections.Any());
    const CurveFacts f = ComputeCurveFacts(curve);
    QCOMPARE(int(f.featureKind), kind);
    QCOMPARE(f.features, features);
    QCOMPARE(f.symmetry, symmetry);
    QCOMPARE(f.turns, curve.valueP / std::gcd(curve.valueP, curve.valueQ));
    std::string word = FeatureKindName(FeatureKind(kind));
    if (features == 1) word.pop_back();
    QCOMPARE(f.name, std::string(FamilyName(curve.family)) + " with " + std::to_string(features) + " " + word);

    const PlotModel model = BuiltModel(curve);
    const std::vector<Pointf>& drawn = model.curves.at(0).points;
    const int m = curve.track == TrackOval ? 2 : curve.trackSides;
    int fold = 0;
    for (int j = 0; j < m; ++j) fold += LiesOn(drawn, 360.0 * j / m, drawn);
    QCOMPARE(fold, symmetry);

    // One tracing, 40 times as dense as drawn.
    const RollingCircle& rc = model.curves.at(0).rolling;
    const int n = 40 * rc.samples / f.tracings;
    std::vector<Pointf> dense;
    for (int i = 0; i <= n; ++i) dense.push_back(rc.Pen(rc.sweep / f.tracings * i / n));
    QVERIFY2(std::abs(PolylineLength(dense) - f.length) < 1e-5 * f.length,
             qPrintable(QStringLiteral("%1 %2").arg(PolylineLength(dense)).arg(f.length)));
    QVERIFY2(std::abs(ShoelaceArea(dense) - f.signedArea) < 1e-4 * std::abs(f.signedArea),
             qPrintable(QStringLiteral("%1 %2").arg(ShoelaceArea(dense)).arg(f.signedArea)));
    if (kind == int(FeatureKind::Cusps)) QCOMPARE(StandStills(dense), features);
  }

  // A 12-gon of a tiny side says what the circle says, near enough.
  void TinyPolygonFactsAreTheCircles() {
    const CurveParams circle = Params(Epitrochoid, 5, 12, 145, 112);
    const CurveParams track = TrackParams(Epitrochoid, 5, 12, 145, 112, TrackPolygon, 1e-3, 12);
    const CurveFacts a = ComputeCurveFacts(circle), b = ComputeCurveFacts(track);
    QCOMPARE(b.featureKind, a.featureKind);
    QCOMPARE(b.features, a.features);
    QCOMPARE(b.symmetry, a.symmetry);
    QVERIFY(std::abs(b.length - a.length) < 1e-4 * a.length);
    QVERIFY(std::abs(b.signedArea - a.signedArea) < 1e-4 * std::abs(a.signedArea));
  }

  void OklchColours() {
    // Lightness 1 and 0 are white and black whatever the hue; a mid grey has no chroma.
    QCOMPARE(ColorFromOklch(1, 0, 0), Color(255, 255, 255));
    QCOMPARE(ColorFromOklch(0, 0.2, 120), Color(0, 0, 0));
    const Color grey = ColorFromOklch(0.6, 0, 0);
    QCOMPARE(grey.Red(), grey.Green());
    QCOMPARE(grey.Green(), grey.Blue());
    // Out-of-gamut chroma is reduced, never clipped into another hue:
    // a strong red stays red.
    const Color red = ColorFromOklch(0.63, 0.4, 29);
    QVERIFY(red.Red() > 200 && red.Green() < 80 && red.Blue() < 80);
  }
};

QTEST_GUILESS_MAIN(TestCurveFacts)
#include "test_curve_facts.moc"
