// More arms on a layer's curve: the points against a sum of circles worked
// out here on its own, the symmetry against the points turned, the extent,
// the facts' length and area against the drawn line, and Fourier arms
// against a plain transform of the resampled path.
#include <QTest>
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "close_enough.h"
#include "plot/arms.h"
#include "plot/curve.h"
#include "plot/curve_facts.h"
#include "plot/layer_inputs.h"
#include "plot/mechanism.h"
#include "plot/track_outline.h"
#include "plot_models.h"
#include "seeded_random.h"

Q_DECLARE_METATYPE(CurveParams)

namespace {

using Complex = std::complex<double>;
constexpr double kPi = std::numbers::pi;

CurveParams WithArms(CurveParams c, std::vector<Arm> arms, bool alone = false) {
  c.arms = std::move(arms);
  c.armsAlone = alone;
  return c;
}

CurveParams Alone(std::vector<Arm> arms) { return WithArms(CurveParams(), std::move(arms), true); }

// The curve on the circle as a sum of circles: the wheel's centre turning
// P times, the pen's arm P + Q (P - Q inside), the more arms their turns.
Complex SumAt(const CurveParams& c, double t) {
  Complex z = 0;
  if (!c.armsAlone) {
    const bool inner = IsInner(c.family);
    const double r = c.baseRadius * double(c.valueP) / double(c.valueQ);
    const double d = IsTrochoid(c.family) ? c.drawRadius : r;
    z += (inner ? c.baseRadius - r : c.baseRadius + r) * std::exp(Complex(0, c.valueP * t));
    z += d * std::exp(Complex(0, (inner ? c.valueP - c.valueQ : c.valueP + c.valueQ) * t));
  }
  for (const Arm& a : c.arms) z += a.length * std::exp(Complex(0, a.turns * t + a.angle * kPi / 180));
  return z;
}

std::vector<Arm> ManyArms(int count, uint64_t seed) {
  SeededRandom random(seed);
  std::vector<Arm> arms;
  for (int i = 0; i < count; ++i)
    arms.push_back({random.Real(0, 200.0 / count), random.Int(-250, 250), random.Real(-180, 180)});
  return arms;
}

// The farthest of `points` from the polyline `line` (through its vertices
// and the segments between).
double FarthestFrom(const std::vector<Pointf>& points, const std::vector<Pointf>& line) {
  double worst = 0;
  for (const Pointf& p : points) {
    double best = INFINITY;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
      const Pointf a = line[i], b = line[i + 1];
      const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
      const double u = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
      best = std::min(best, std::hypot(p.x - a.x - u * dx, p.y - a.y - u * dy));
    }
    worst = std::max(worst, best);
  }
  return worst;
}

std::vector<Pointf> Turned(const std::vector<Pointf>& points, Pointf about, double angle) {
  std::vector<Pointf> out;
  const double c = std::cos(angle), s = std::sin(angle);
  for (size_t i = 0; i < points.size(); i += 7) {
    const double x = points[i].x - about.x, y = points[i].y - about.y;
    out.push_back({about.x + x * c - y * s, about.y + x * s + y * c});
  }
  return out;
}

}  // namespace

class TestArms : public QObject {
  Q_OBJECT

 private slots:
  // Every point is the sum at t = 2 pi i / n, the fastest arm has 360
  // samples a turn or more, and the line closes on its first point.
  void PointsAreTheSum_data() {
    QTest::addColumn<CurveParams>("params");
    const CurveParams epi = Params(Epitrochoid, 5, 12, 145, 112);
    QTest::newRow("epitrochoid, three arms") << WithArms(epi, {{30, 1, 0}, {20, 6, 45}, {10, -14, -90}});
    QTest::newRow("hypotrochoid, a fixed arm") << WithArms(Params(Hypotrochoid, 3, 8, 120, 70), {{40, 0, 30}});
    QTest::newRow("epicycloid, a fast arm") << WithArms(Params(Epicycloid, 2, 7, 100), {{5, 900, 10}});
    QTest::newRow("arm longer than the curve") << WithArms(epi, {{5000, -2, 0}});
    QTest::newRow("Farris alone") << Alone({{120, 1, 0}, {60, 6, 0}, {40, -14, 90}});
    QTest::newRow("500 arms alone") << Alone(ManyArms(500, 7));
    QTest::newRow("retracing arms alone") << Alone({{80, 2, 0}, {40, -4, 0}});
  }
  void PointsAreTheSum() {
    QFETCH(CurveParams, params);
    params = NormaliseParams(params).params;
    const CurveGeometry g = GenerateCurve(params, 0, 0);
    const size_t n = g.points.size() - 1;
    const int32_t fastest = std::max(FastestArm(params.arms), params.armsAlone ? 1 : 0);
    QVERIFY2(n >= size_t(360) * size_t(fastest), qPrintable(QString::number(n)));
    if (!params.armsAlone) QVERIFY(n >= size_t(360 * params.valueP));
    QVERIFY(g.points.back() == g.points.front());
    double reach = 0;
    for (const Arm& a : params.arms) reach += a.length;
    const double tolerance = 1e-9 * (reach + 1000);
    // Every point of a small line, a spread of a large one.
    const size_t step = n > 20000 ? 37 : 1;
    for (size_t i = 0; i < n; i += step) {
      const Complex z = SumAt(params, 2 * kPi * double(i) / double(n));
      QCOMPARE_NEAR(g.points[i].x, z.real(), tolerance);
      QCOMPARE_NEAR(g.points[i].y, z.imag(), tolerance);
    }
  }

  // On a track the arms turn per round of the whole drawing: sample j of
  // the refined line, less the arms at t = theta / P, is the plain track
  // curve's where the samples meet.
  void TrackArmsTurnOverTheWholeDrawing_data() {
    QTest::addColumn<CurveParams>("params");
    QTest::newRow("oval, slow arm") << WithArms(TrackParams(Epitrochoid, 3, 8, 100, 70, TrackOval, 90), {{20, 1, 0}});
    QTest::newRow("triangle, fast arm")
        << WithArms(TrackParams(Hypotrochoid, 2, 9, 120, 30, TrackPolygon, 40, 3), {{8, -700, 33}});
    // A closed path with a hollow and a corner, which the wheel's rounding
    // changes: its samples are refined as a track's are.
    CurveParams path = TrackParams(Epitrochoid, 3, 40, 145, 60, TrackClosedPath, 0);
    path.trackOutline = TrackOutline({{{0, 0}, {50, -40}, {100, 0}, {50, 90}}});
    QTest::newRow("closed path, fast arm") << WithArms(path, {{10, 900, 0}});
  }
  void TrackArmsTurnOverTheWholeDrawing() {
    QFETCH(CurveParams, params);
    CurveParams plain = params;
    plain.arms.clear();
    const CurveGeometry with = GenerateCurve(params, 0, 0), without = GenerateCurve(plain, 0, 0);
    const size_t n = with.points.size() - 1, m = without.points.size() - 1;
    QVERIFY(n >= size_t(360) * size_t(FastestArm(params.arms)));
    QCOMPARE(n % m, size_t(0));
    const size_t refine = n / m;
    for (size_t i = 0; i < m; ++i) {
      const double theta = with.rolling.SampleAngle(int32_t(i * refine));
      const Complex arm = SumAt(Alone(params.arms), theta / double(params.valueP));
      QCOMPARE_NEAR(with.points[i * refine].x - arm.real(), without.points[i].x, 1e-9);
      QCOMPARE_NEAR(with.points[i * refine].y - arm.imag(), without.points[i].y, 1e-9);
    }
    QVERIFY(with.points.back() == with.points.front());
    // The facts of such a curve come from its base, whatever kind it is.
    const CurveFacts facts = ComputeCurveFacts(params, 1.0);
    QVERIFY(facts.length > 0);
  }

  // A rosette's copy with arms is the layer's curve turned, arms and all,
  // and a scaled copy's arms are scaled with it.
  void RosetteCopiesTurnAndScaleTheArms() {
    CurveParams c = WithArms(Params(Hypotrochoid, 3, 8, 120, 70), {{25, 11, 20}, {5, 0, 0}});
    c.copies = 3;
    c.turnStep = 30;
    c.scaleStep = -20;
    LayerMechanisms layer(c);
    const Mechanism first = layer.Copy(0, std::nullopt), third = layer.Copy(2, std::nullopt);
    const CurveGeometry a = TraceCurve(first, 0), b = TraceCurve(third, 0);
    QCOMPARE(b.points.size(), a.points.size());
    const double angle = 60 * kPi / 180, scale = 0.6;
    for (size_t i = 0; i < a.points.size(); i += 11) {
      const Pointf p{a.points[i].x * scale, a.points[i].y * scale};
      QCOMPARE_NEAR(b.points[i].x, p.x * std::cos(angle) + p.y * std::sin(angle), 1e-9);
      QCOMPARE_NEAR(b.points[i].y, p.y * std::cos(angle) - p.x * std::sin(angle), 1e-9);
    }
  }

  // Arms of no length change no point.
  void ArmsOfNoLengthChangeNothing() {
    const CurveParams plain = Params(Epitrochoid, 5, 12, 145, 112);
    const CurveGeometry a = GenerateCurve(plain, 0, 0);
    const CurveGeometry b = GenerateCurve(WithArms(plain, {{0, 700, 10}, {0, -3, 0}}), 0, 0);
    QCOMPARE(b.points.size(), a.points.size());
    for (size_t i = 0; i < a.points.size(); ++i) QVERIFY(a.points[i] == b.points[i]);
    QCOMPARE(b.extent, a.extent);
  }

  // The fold the facts give from the turns alone: the points turned by a
  // 1 / fold turn lie on the line; turned by half or a third of that, they
  // do not (a larger fold is a multiple of it).
  void SymmetryIsTheTurnedPoints_data() {
    QTest::addColumn<CurveParams>("params");
    QTest::addColumn<int>("fold");
    const CurveParams epi = Params(Epitrochoid, 5, 12, 145, 112);
    QTest::newRow("Farris 1, 6, -14") << Alone({{120, 1, 0}, {60, 6, 0}, {40, -14, 90}}) << 5;
    QTest::newRow("2, -5, 9") << Alone({{110, 2, 0}, {70, -5, 0}, {30, 9, 0}}) << 7;
    QTest::newRow("retraced 2, -4") << Alone({{80, 2, 0}, {40, -4, 20}}) << 3;
    QTest::newRow("epitrochoid, an arm in step") << WithArms(epi, {{20, 17, 10}}) << 12;
    QTest::newRow("epitrochoid, an arm out of step") << WithArms(epi, {{20, 6, 0}}) << 1;
    QTest::newRow("epitrochoid, 6 turns of no length") << WithArms(epi, {{0, 6, 0}, {20, 29, 0}}) << 12;
    QTest::newRow("hypotrochoid 3:8, an arm of 11") << WithArms(Params(Hypotrochoid, 3, 8, 120, 70), {{25, 11, 0}}) << 8;
    QTest::newRow("hypotrochoid 2:6, an arm of 5") << WithArms(Params(Hypotrochoid, 2, 6, 120, 50), {{15, 5, 0}}) << 3;
    QTest::newRow("fixed arm moves, does not turn") << WithArms(epi, {{40, 0, 30}, {20, 17, 0}}) << 12;
    QTest::newRow("oval, an arm of odd turns")
        << WithArms(TrackParams(Epitrochoid, 1, 4, 100, 40, TrackOval, 80), {{15, 3, 0}}) << 2;
    QTest::newRow("oval, an arm of even turns")
        << WithArms(TrackParams(Epitrochoid, 1, 4, 100, 40, TrackOval, 80), {{15, 2, 0}}) << 1;
  }
  void SymmetryIsTheTurnedPoints() {
    QFETCH(CurveParams, params);
    QFETCH(int, fold);
    const CurveFacts f = ComputeCurveFacts(params);
    QCOMPARE(f.symmetry, fold);
    const CurveGeometry g = GenerateCurve(params, 0, 0);
    // A fixed arm moves the figure: it turns about where it moved to.
    Pointf about{0, 0};
    for (const Arm& a : params.arms)
      if (a.turns == 0) about = {about.x + a.length * std::cos(a.angle * kPi / 180), about.y + a.length * std::sin(a.angle * kPi / 180)};
    // A turned sample lies on the line but for the chords' sag, a small
    // part of a unit on curves some 200 across; off it, units away.
    const double on = FarthestFrom(Turned(g.points, about, 2 * kPi / fold), g.points);
    QVERIFY2(on <= 0.2, qPrintable(QString::number(on)));
    for (int more : {2, 3}) {
      const double off = FarthestFrom(Turned(g.points, about, 2 * kPi / (fold * more)), g.points);
      QVERIFY2(off > 2.0, qPrintable(QString("x%1: %2").arg(more).arg(off)));
    }
  }

  // The extent is the farthest point; the sum of the lengths only where
  // every arm starts along one direction, where the start reaches it.
  void ExtentIsTheFarthestPoint_data() {
    QTest::addColumn<CurveParams>("params");
    QTest::addColumn<bool>("sum");
    const CurveParams epi = Params(Epitrochoid, 5, 12, 145, 112);
    QTest::newRow("all along +x") << WithArms(epi, {{30, 3, 0}, {10, -7, 360}}) << true;
    QTest::newRow("one turned away") << WithArms(epi, {{30, 3, 0}, {10, -7, 90}}) << false;
    QTest::newRow("Farris alone") << Alone({{120, 1, 0}, {60, 6, 0}, {40, -14, 90}}) << false;
    QTest::newRow("hypotrochoid, centre the other way") << WithArms(Params(Hypotrochoid, 7, 3, 50, 10), {{5, 1, 0}}) << false;
    QTest::newRow("on an oval") << WithArms(TrackParams(Epitrochoid, 3, 8, 100, 70, TrackOval, 90), {{20, 1, 0}}) << false;
  }
  void ExtentIsTheFarthestPoint() {
    QFETCH(CurveParams, params);
    QFETCH(bool, sum);
    params = NormaliseParams(params).params;
    const CurveGeometry g = GenerateCurve(params, 0, 0);
    double farthest = 0;
    for (const Pointf& p : g.points) farthest = std::max(farthest, std::hypot(p.x, p.y));
    QCOMPARE(g.rolling.ClosedExtent().has_value(), sum);
    if (sum) QCOMPARE_NEAR(g.extent, farthest, 1e-9 * g.extent);
    else QCOMPARE(g.extent, farthest);
    QCOMPARE_NEAR(CurveExtent(params), farthest, 1e-9 * farthest);
    // Zoom to Fit fits the line itself.
    params.zoomToFit = true;
    const CurveGeometry fitted = GenerateCurve(params, 400, 400);
    double out = 0;
    for (const Pointf& p : fitted.points) out = std::max(out, std::hypot(p.x, p.y));
    QVERIFY2(out <= 200 - 5 + 1e-9 && out >= 190, qPrintable(QString::number(out)));
  }

  // The line is the same to the bit however its samples are split into
  // ranges (the pool's threads take ranges of it): against single samples
  // and against ranges that cut the arms' blocks anywhere.
  void PointsDoNotDependOnTheRanges_data() {
    QTest::addColumn<CurveParams>("params");
    QTest::newRow("500 arms alone") << Alone(ManyArms(500, 3));
    QTest::newRow("epitrochoid, 37 arms") << WithArms(Params(Epitrochoid, 5, 12, 145, 112), ManyArms(37, 4));
    QTest::newRow("on a pentagon, 9 arms")
        << WithArms(TrackParams(Epitrochoid, 5, 12, 100, 60, TrackPolygon, 80, 5), ManyArms(9, 6));
    QTest::newRow("no arms, dense") << Params(Epitrochoid, 1000, 1007, 145, 112);
  }
  void PointsDoNotDependOnTheRanges() {
    QFETCH(CurveParams, params);
    params = NormaliseParams(params).params;
    const CurveGeometry g = GenerateCurve(params, 0, 0);
    const Mechanism& m = g.rolling;
    const int32_t n = m.samples;
    QVERIFY(n > 65536);
    std::vector<Pointf> ranged(static_cast<size_t>(n));
    const int32_t cuts[] = {0, 1, 255, 300, 4099, n / 3, n - 1, n};
    for (size_t c = 0; c + 1 < std::size(cuts); ++c) m.SamplePens(cuts[c], cuts[c + 1], ranged.data());
    for (int32_t i = 0; i < n; ++i)
      if (!(ranged[size_t(i)] == g.points[size_t(i)])) QFAIL(qPrintable(QString("sample %1 differs").arg(i)));
    for (int32_t i = 0; i < n; i += 997) QVERIFY(m.SamplePen(i) == g.points[size_t(i)]);
    QCOMPARE(m.TracedExtent(), g.extent);
  }

  // The length and area of one tracing from the sum agree with the drawn
  // line's, which is fine enough to within a part in ten thousand.
  void LengthAndAreaAgreeWithTheLine_data() {
    QTest::addColumn<CurveParams>("params");
    QTest::newRow("epitrochoid, two arms") << WithArms(Params(Epitrochoid, 5, 12, 145, 112), {{30, 1, 0}, {20, 6, 45}});
    QTest::newRow("Farris alone") << Alone({{120, 1, 0}, {60, 6, 0}, {40, -14, 90}});
    QTest::newRow("retraced alone") << Alone({{80, 2, 0}, {40, -4, 20}});
    QTest::newRow("on an oval") << WithArms(TrackParams(Epitrochoid, 3, 8, 100, 70, TrackOval, 90), {{20, 1, 0}});
    // Tables of turns in place of a sine an arm, the pieces on the pool.
    QTest::newRow("500 arms alone") << Alone(ManyArms(500, 11));
    QTest::newRow("on a pentagon, 40 arms")
        << WithArms(TrackParams(Epitrochoid, 5, 12, 100, 60, TrackPolygon, 80, 5), ManyArms(40, 5));
  }
  void LengthAndAreaAgreeWithTheLine() {
    QFETCH(CurveParams, params);
    CurveParams fine = params;
    // Far finer samples: a fast arm too short to move a point.
    fine.arms.push_back({1e-200, 1000, 0});
    const CurveGeometry g = GenerateCurve(params, 0, 0);
    const CurveFacts f = ComputeCurveFacts(params);
    std::vector<Pointf> once = GenerateCurve(NormaliseParams(fine).params, 0, 0).points;
    (void)g;
    once.resize((once.size() - 1) / size_t(f.tracings) + 1);
    QCOMPARE_NEAR(f.length, PolylineLength(once), 1e-4 * f.length);
    once.pop_back();
    QCOMPARE_NEAR(f.signedArea, ShoelaceArea(once), 1e-4 * std::abs(f.signedArea) + 1e-6);
  }

  // On a track of lines and arcs with more arms the length and the area
  // are integrated, not summed from a line: a polyline of four million
  // pens agrees to a part in ten million, far past the drawn line's reach.
  void TrackArmsMeasuresAreIntegrated_data() {
    QTest::addColumn<CurveParams>("params");
    QTest::newRow("oval, one arm") << WithArms(TrackParams(Epitrochoid, 3, 8, 100, 70, TrackOval, 90), {{20, 1, 0}});
    QTest::newRow("pentagon, 9 arms")
        << WithArms(TrackParams(Epitrochoid, 5, 12, 100, 60, TrackPolygon, 80, 5), ManyArms(9, 6));
    QTest::newRow("inside a square, retraced")
        << WithArms(TrackParams(Hypotrochoid, 4, 6, 120, 30, TrackPolygon, 60, 4), {{15, 2, 30}, {5, -4, 0}});
    QTest::newRow("epicycloid on an oval, fast arm")
        << WithArms(TrackParams(Epicycloid, 2, 7, 100, 0, TrackOval, 50), {{3, 300, 0}});
  }
  void TrackArmsMeasuresAreIntegrated() {
    QFETCH(CurveParams, params);
    params = NormaliseParams(params).params;
    const CurveFacts f = ComputeCurveFacts(params);
    QVERIFY(!f.lengthFromPoints);
    const Mechanism m = GenerateCurve(params, 0, 0).rolling;
    const int32_t n = 4000000;
    const double once = m.sweep / double(f.tracings);
    std::vector<Pointf> points(size_t(n) + 1);
    for (int32_t i = 0; i < n; ++i) points[size_t(i)] = m.Pen(once * double(i) / double(n));
    points[size_t(n)] = points[0];
    QCOMPARE_NEAR(f.length, PolylineLength(points), 1e-7 * f.length);
    points.pop_back();
    QCOMPARE_NEAR(f.signedArea, ShoelaceArea(points), 1e-7 * std::abs(f.signedArea) + 1e-6);
  }

  // The arms of a polygon, against a plain transform of the path
  // resampled at a million even steps: the same lengths, turns and angles.
  void FourierArmsAreThePathsTransform() {
    const std::vector<Pointf> square{{0, 0}, {200, 0}, {200, 100}, {0, 100}, {0, 0}};
    const std::optional<std::vector<Arm>> arms = FourierArms(square, 12);
    QVERIFY(arms && arms->size() == 12);
    constexpr int kSteps = 1 << 20;
    const double perimeter = 600;
    auto at = [&](double s) -> Complex {
      s = std::fmod(s, perimeter);
      if (s < 200) return {s, 0};
      if (s < 300) return {200, s - 200};
      if (s < 500) return {500 - s, 100};
      return {0, 600 - s};
    };
    for (size_t k = 0; k < arms->size(); ++k) {
      const Arm& a = (*arms)[k];
      Complex c = 0;
      for (int i = 0; i < kSteps; ++i) {
        const double s = perimeter * (i + 0.5) / kSteps;
        c += at(s) * std::exp(Complex(0, -2 * kPi * a.turns * s / perimeter));
      }
      c /= double(kSteps);
      QCOMPARE_NEAR(a.length, std::abs(c), 1e-6 * 100);
      if (a.length > 1e-6) QCOMPARE_NEAR(std::remainder(a.angle - std::arg(c) * 180 / kPi, 360), 0.0, 1e-4);
      if (k > 0) QVERIFY(a.length <= (*arms)[k - 1].length);
      QVERIFY(a.turns != 0 && std::abs(a.turns) <= 12);
    }
    QVERIFY(!FourierArms({{1, 1}, {1, 1}, {1, 1}}, 10));
  }

  // 500 arms of an outline draw it the way up the file has it, about the
  // centre, within the ringing at its corners.
  void FourierArmsDrawTheOutline() {
    // Point down on screen (y grows downwards): its tip has the largest y.
    const std::vector<Pointf> heart = HeartPoints(400, 8, true);
    const std::optional<std::vector<Arm>> arms = FourierArms(heart, 500);
    QVERIFY(arms && arms->size() == 500);
    const CurveGeometry g = GenerateCurve(Alone(*arms), 0, 0);
    // The centre taken off: the outline as drawn is the heart moved by its centroid of arc.
    Pointf centre{0, 0};
    double length = 0;
    for (size_t i = 0; i + 1 < heart.size(); ++i) {
      const double l = std::hypot(heart[i + 1].x - heart[i].x, heart[i + 1].y - heart[i].y);
      centre.x += l * (heart[i].x + heart[i + 1].x) / 2;
      centre.y += l * (heart[i].y + heart[i + 1].y) / 2;
      length += l;
    }
    centre = {centre.x / length, centre.y / length};
    std::vector<Pointf> moved;
    for (const Pointf& p : heart) moved.push_back({p.x - centre.x, p.y - centre.y});
    QVERIFY2(FarthestFrom(g.points, moved) < 1.0, qPrintable(QString::number(FarthestFrom(g.points, moved))));
    const auto tip = std::max_element(g.points.begin(), g.points.end(), [](Pointf a, Pointf b) { return a.y < b.y; });
    QCOMPARE_NEAR(tip->x, -centre.x, 2.0);
  }
};

QTEST_APPLESS_MAIN(TestArms)
#include "test_arms.moc"
