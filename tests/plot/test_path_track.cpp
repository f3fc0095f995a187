// The wheel rolling round a closed path: each point checked against a
// rolling worked out here from the rounded outline alone (the wheel's
// centre at its radius from the nearest point, its arm turned by the normal
// there and the length rolled), the wheel never cutting the outline given,
// the line closing, and the edge cases of an outline of the user's.
#include <QTest>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

#include "plot/curve.h"
#include "plot/curve_facts.h"
#include "plot/design.h"
#include "plot/layer_inputs.h"
#include "plot/mechanism.h"
#include "plot/rosette.h"
#include "plot/track_outline.h"
#include "plot_models.h"

Q_DECLARE_METATYPE(CurveParams)

namespace {

constexpr double kPi = std::numbers::pi;

using Contour = TrackOutline::Contour;

Contour Heart(int n) { return HeartPoints(n); }

Contour Star(int points, double inner) {
  Contour c;
  for (int i = 0; i < 2 * points; ++i) {
    const double a = kPi * i / points, r = i % 2 ? inner : 1.0;
    c.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return c;
}

CurveParams PathParams(int32_t family, int32_t p, int32_t q, double baseR, double drawR,
                       std::vector<Contour> contours) {
  CurveParams c = Params(family, p, q, baseR, drawR);
  c.track = TrackClosedPath;
  c.trackOutline = TrackOutline(std::move(contours));
  return c;
}

double Distance(Pointf a, Pointf b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The nearest point of a closed polygon to p: the point, and the length
// along the polygon from its first vertex to it.
struct Nearest {
  Pointf at;
  double s = 0;
  double distance = HUGE_VAL;
  size_t edge = 0;
  double t = 0;  // along the edge, 0 to 1
};
Nearest NearestOn(const std::vector<Pointf>& poly, Pointf p) {
  Nearest best;
  double run = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Pointf a = poly[i], b = poly[(i + 1) % poly.size()];
    const double len = Distance(a, b);
    double t = len > 0 ? ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / (len * len) : 0;
    t = std::clamp(t, 0.0, 1.0);
    const Pointf q{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    const double d = Distance(p, q);
    if (d < best.distance) best = {q, run + t * len, d, i, t};
    run += len;
  }
  return best;
}

// The least distance from p to a closed polygon's sides.
double DistanceTo(const std::vector<Pointf>& poly, Pointf p) { return NearestOn(poly, p).distance; }

}  // namespace

class TestPathTrack : public QObject {
  Q_OBJECT

 private slots:
  void AgainstRolling_data() {
    QTest::addColumn<CurveParams>("params");
    QTest::addColumn<bool>("rounded");  // the wheel's disc changes what it touches
    // How far the wheel may cut the outline, in its radius: the grid the
    // rounding is worked on, but where a bridge lands on the heart's cusps
    // (their corners turn by a few thousandths of a radian each, and the
    // way out squares what its mitres cannot reach).
    QTest::addColumn<double>("cutWithin");
    QTest::newRow("heart, outside") << PathParams(Epitrochoid, 5, 12, 145, 30, {Heart(400)}) << true << 3e-4;
    QTest::newRow("heart, inside") << PathParams(Hypotrochoid, 3, 17, 145, 30, {Heart(400)}) << true << 1e-3;
    QTest::newRow("square, outside: nothing to round")
        << PathParams(Epicycloid, 1, 5, 100, 0, {{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}}) << false << 1e-6;
    QTest::newRow("square, inside: the corners rounded")
        << PathParams(Hypocycloid, 1, 7, 100, 0, {{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}}) << true << 1e-6;
    QTest::newRow("star, outside, common factor")
        << PathParams(Epitrochoid, 2, 8, 120, 20, {Star(5, 0.45)}) << true << 1e-6;
    QTest::newRow("star, inside") << PathParams(Hypotrochoid, 2, 15, 120, 10, {Star(5, 0.45)}) << true << 1e-6;
    QTest::newRow("tiny path, clockwise")
        << PathParams(Epitrochoid, 3, 10, 100, 20, {{{0, 0}, {0, 1e-6}, {2e-6, 1e-6}, {2e-6, 0}}}) << false << 1e-6;
  }

  // Every point is the pen of a wheel at its radius from the nearest point
  // of the rounded outline, on the wheel's side, its arm turned by the
  // normal there and by the length rolled over the radius; the wheel never
  // cuts the outline given and touches it; the radius is the rounded
  // outline's length times P / (2 pi Q).
  void AgainstRolling() {
    QFETCH(CurveParams, params);
    QFETCH(bool, rounded);
    QFETCH(double, cutWithin);
    const CurveParams c = NormaliseParams(params).params;
    QVERIFY(IsTrackCurve(c));
    const CurveGeometry g = GenerateScaledCurve(c, std::nullopt);
    const RollingCircle& rc = g.rolling;
    QVERIFY(rc.Contact());
    const std::vector<Pointf>& contact = rc.Contact()->Contact();
    const double length = rc.Contact()->Length();
    const double sign = IsInner(c.family) ? -1 : 1;
    const double r = sign * length * c.valueP / (2 * kPi * c.valueQ);
    QVERIFY(std::abs(g.rollingRadius - r) <= 1e-9 * std::abs(r));
    const double d = IsTrochoid(c.family) ? c.drawRadius : std::abs(r);
    const std::vector<Pointf> given = PlacedContours(c.trackOutline, c.baseRadius).at(0);
    // Placed: the farthest point at the Base Radius.
    double far = 0;
    for (const Pointf& p : given) far = std::max(far, std::hypot(p.x, p.y));
    QVERIFY(std::abs(far - c.baseRadius) < 1e-9 * c.baseRadius);
    QVERIFY(rc.samples >= 361 * c.valueP);
    // Starting at the rightmost point, the normal on +x.
    double right = -HUGE_VAL;
    for (const Pointf& p : contact) right = std::max(right, p.x);
    // (Within the rounding's arcs: a bridged start lies on the wheel's own
    // circle, a little beyond the polygon of the arc.)
    QVERIFY(std::abs(rc.Centre(0).x - (right + r)) < 0.05);

    // Sample by sample: the centre at the wheel's radius from the nearest
    // point of the rounded outline; between two samples touching inside the
    // same side the arm turns by the length rolled over r, and between two
    // pivoting on the same vertex by the normal's turn: no slip.
    double wheelWorst = 0, slip = 0, cut = 0, anyAngle = 0;
    int rolledChecks = 0, pivotChecks = 0;
    Nearest before;
    double armBefore = 0;
    for (int32_t i = 0; i < rc.samples; ++i) {
      const Pointf centre = rc.base->SamplePose(i).centre;
      const Pointf pen = g.points[size_t(i)];
      const Nearest n = NearestOn(contact, centre);
      wheelWorst = std::max(wheelWorst, std::abs(n.distance - std::abs(r)));
      QVERIFY(std::abs(Distance(pen, centre) - d) < 1e-9 * c.baseRadius);
      const double arm = std::atan2(pen.y - centre.y, pen.x - centre.x);
      if (i > 0 && d > 0) {
        const double turned = std::remainder(arm - armBefore, 2 * kPi);
        const bool inside = [](const Nearest& m) { return m.t > 1e-6 && m.t < 1 - 1e-6; }(n);
        const bool insideBefore = before.t > 1e-6 && before.t < 1 - 1e-6;
        if (inside && insideBefore && n.edge == before.edge) {
          slip = std::max(slip, std::abs(turned - (n.s - before.s) / r));
          ++rolledChecks;
        } else if (!inside && !insideBefore && Distance(n.at, before.at) < 1e-9) {
          const double normal = std::atan2(sign * (centre.y - n.at.y), sign * (centre.x - n.at.x));
          const Pointf was = rc.base->SamplePose(i - 1).centre;
          const double normalBefore = std::atan2(sign * (was.y - before.at.y), sign * (was.x - before.at.x));
          slip = std::max(slip, std::abs(turned - std::remainder(normal - normalBefore, 2 * kPi)));
          ++pivotChecks;
        }
      }
      before = n;
      armBefore = arm;
      cut = std::max(cut, std::abs(r) - DistanceTo(given, centre));
      anyAngle = std::max(anyAngle, Distance(rc.Pen(rc.SampleAngle(i)), pen));
    }
    QVERIFY2(wheelWorst < 0.02, qPrintable(QString::number(wheelWorst)));
    // (A hundredth of a radian where a bridge meets a side within the
    // rounding's tolerance.)
    QVERIFY2(slip < 0.01, qPrintable(QString::number(slip)));
    QVERIFY2(rolledChecks > rc.samples / 10, qPrintable(QString("%1 of %2").arg(rolledChecks).arg(rc.samples)));
    // The animation's pen at a sample's angle is the sample's.
    QVERIFY2(anyAngle < 1e-9 * c.baseRadius, qPrintable(QString::number(anyAngle)));
    QVERIFY2(cut < cutWithin * std::abs(r), qPrintable(QString::number(cut)));
    const CurveFacts f = ComputeCurveFacts(c);
    QVERIFY(f.onPath);
    QCOMPARE(f.rounding > 0, rounded);
    if (rounded) QVERIFY(std::abs(f.rounding - std::abs(r)) < 1e-6 * std::abs(r));
    QCOMPARE(f.symmetry, 1);
  }

  // The line closes after P / gcd(P, Q) rounds, and not at a round before;
  // the facts' length is the line's.
  void Closes_data() {
    QTest::addColumn<CurveParams>("params");
    QTest::newRow("coprime") << PathParams(Epitrochoid, 3, 7, 100, 60, {Heart(300)});
    QTest::newRow("common factor") << PathParams(Hypotrochoid, 4, 10, 120, 50, {Star(6, 0.6)});
  }
  void Closes() {
    QFETCH(CurveParams, params);
    const CurveParams c = NormaliseParams(params).params;
    const CurveGeometry g = GenerateScaledCurve(c, std::nullopt);
    const RollingCircle& rc = g.rolling;
    const int32_t rounds = c.valueP / std::gcd(c.valueP, c.valueQ);
    const int32_t perRound = rc.samples / c.valueP;
    for (int32_t k = 1; k < rounds; ++k) QVERIFY(Distance(g.points[size_t(k * perRound)], g.points[0]) > 1);
    if (rounds < c.valueP) QVERIFY(Distance(g.points[size_t(rounds * perRound)], g.points[0]) < 1e-9 * c.baseRadius);
    QVERIFY(Distance(rc.Pen(rounds * 2 * kPi), g.points[0]) < 1e-9 * c.baseRadius);
    double drawn = 0;
    for (int32_t i = 0; i < rc.samples / rc.tracings; ++i) drawn += Distance(g.points[size_t(i)], g.points[size_t(i) + 1]);
    const CurveFacts f = ComputeCurveFacts(c);
    QVERIFY2(std::abs(f.length - drawn) < 2e-3 * f.length, qPrintable(QString("%1 %2").arg(f.length).arg(drawn)));
  }

  // A word's contours are bases of their own, each a curve with a wheel
  // from its own length; the layer's points, extent and copies count them
  // all, and one that fits nowhere inside gets the largest wheel that fits.
  void EachContourItsOwnCurve() {
    // An "i": its stem, and its dot above.
    CurveParams c = PathParams(Epitrochoid, 2, 9, 100, 10,
                               {{{-1, 0}, {1, 0}, {1, 10}, {-1, 10}}, {{-1, -4}, {1, -4}, {1, -2}, {-1, -2}}});
    c.copies = 3;
    c.turnStep = 10;
    c = NormaliseParams(c).params;
    LayerMechanisms layer(c);
    QCOMPARE(layer.Contours(), size_t(2));
    QCOMPARE(layer.Curves(), 6);
    QVERIFY(std::abs(layer.RollingRadius(0)) > 2 * std::abs(layer.RollingRadius(1)));
    const double stem = layer.Make(c.drawRadius, 1, 0, 0).Contact()->Length();
    QVERIFY(std::abs(layer.RollingRadius(0) - stem * 2 / (2 * kPi * 9)) < 1e-9 * stem);
    int64_t points = 0;
    double extent = 0;
    for (int32_t j = 0; j < layer.Curves(); ++j) {
      const Mechanism m = layer.Curve(j, std::nullopt);
      points += m.Points();
      extent = std::max(extent, m.Extent());
    }
    QCOMPARE(layer.LayerPoints(), points);
    QCOMPARE(LayerExtent(c), extent);
    Design design;
    Layer l;
    l.params = c;
    design.Assign({l}, 0);
    const DesignPlot plot = BuildDesignPlot(design, 500, 500);
    QCOMPARE(plot.at(0).curves.size(), size_t(6));
    QVERIFY(plot.at(0).extent >= extent * (1 - 1e-12));
    // Only the first contour's copies are its first curve turned.
    QVERIFY(plot.at(0).curves[1].turnOfFirst);
    QVERIFY(!plot.at(0).curves[3].turnOfFirst);
  }

  // Inside an outline narrower than the wheel everywhere: Q is raised to
  // the fewest teeth with which the wheel fits (a correction, as the other
  // tracks' straight sides are shortened), and the line closes. Teeth left
  // uncorrected still roll the largest wheel that fits, and the facts say so.
  void AWheelTooLargeInsideIsMadeToFit_data() {
    QTest::addColumn<CurveParams>("params");
    const Contour bar{{-10, -0.5}, {10, -0.5}, {10, 0.5}, {-10, 0.5}};
    QTest::newRow("a bar, 1:2") << PathParams(Hypocycloid, 1, 2, 100, 0, {bar});
    QTest::newRow("a bar, 3:4, trochoid") << PathParams(Hypotrochoid, 3, 4, 100, 2, {bar});
    // An "i": only its dot is too narrow.
    QTest::newRow("an i") << PathParams(Hypotrochoid, 2, 7, 100, 1,
                                        {{{-1, 0}, {1, 0}, {1, 10}, {-1, 10}}, {{-1, -4}, {1, -4}, {1, -2}, {-1, -2}}});
  }
  void AWheelTooLargeInsideIsMadeToFit() {
    QFETCH(CurveParams, params);
    const NormalisedParams n = NormaliseParams(params);
    QVERIFY(n.corrections[kInputValueQ]);
    const CurveParams c = n.params;
    QCOMPARE(double(c.valueQ), *n.corrections[kInputValueQ]);
    QVERIFY(c.valueQ > params.valueQ);
    // The fewest: a tooth fewer and some contour's wheel fits nowhere.
    QCOMPARE(PathTeethToFit(c), 0);
    CurveParams fewer = c;
    fewer.valueQ -= 1;
    QCOMPARE(PathTeethToFit(fewer), c.valueQ);
    LayerMechanisms layer(c);
    const int32_t rounds = c.valueP / std::gcd(c.valueP, c.valueQ);
    for (size_t k = 0; k < layer.Contours(); ++k) {
      const Mechanism m = layer.Curve(int32_t(k) * c.copies, std::nullopt);
      QVERIFY(m.base->Rounding());
      QVERIFY(!m.base->Rounding()->wheelTooLarge);
      // It closes: after P / gcd(P, Q) rounds the pen is back.
      QVERIFY2(Distance(m.Pen(rounds * 2 * kPi), m.Pen(0)) < 1e-9 * c.baseRadius,
               qPrintable(QString::number(Distance(m.Pen(rounds * 2 * kPi), m.Pen(0)))));
    }
    QVERIFY(!ComputeCurveFacts(c).wheelTooLarge);

    // Uncorrected: the largest wheel that fits rolls, said in the facts.
    const CurveGeometry g = GenerateScaledCurve(params, std::nullopt);
    const CurveFacts f = ComputeCurveFacts(params);
    if (layer.Contours() == 1) {
      QVERIFY(f.wheelTooLarge);
      // The bar is 10 wide at this size: no wheel of more than 5 fits.
      QVERIFY(std::abs(g.rollingRadius) <= 5 * (1 + 1e-6));
      QVERIFY(std::abs(g.rollingRadius) > 4.9);
      QVERIFY(f.wheelAsked > 5);
    }
    for (const Pointf& p : g.points) QVERIFY(std::isfinite(p.x) && std::isfinite(p.y));
  }

  // A path crossing itself rolls round its outer outline (of a bow tie,
  // the largest area it covers, one of its halves); a hundred
  // thousand points are thinned to what shows; a path of no area is the
  // circle.
  void OutlinesOfTheUsers() {
    // A bow tie: two triangles meeting at the centre.
    const CurveParams bow =
        NormaliseParams(PathParams(Epicycloid, 1, 6, 100, 0, {{{-1, -1}, {1, 1}, {1, -1}, {-1, 1}}})).params;
    const CurveGeometry g = GenerateScaledCurve(bow, std::nullopt);
    QVERIFY(g.rolling.Contact());
    const double area = std::abs(OutlineArea(g.rolling.Contact()->Contact()));
    // One triangle, half of 2 x 1, at 100 / sqrt(2) a unit.
    QVERIFY2(std::abs(area - 5000) < 0.1, qPrintable(QString::number(area)));

    const CurveParams many = NormaliseParams(PathParams(Epitrochoid, 2, 9, 145, 20, {Heart(100000)})).params;
    const std::vector<Contour> placed = PlacedContours(many.trackOutline, many.baseRadius);
    QVERIFY(placed.at(0).size() < 5000);
    QVERIFY(std::abs(std::abs(OutlineArea(placed[0])) - std::abs(OutlineArea(PlacedContours(
                                                              TrackOutline({Heart(2000)}), 145)[0]))) < 1);
    const CurveGeometry h = GenerateScaledCurve(many, std::nullopt);
    QVERIFY(h.rolling.Contact());

    const CurveParams line = NormaliseParams(PathParams(Epitrochoid, 2, 9, 100, 20, {{{0, 0}, {1, 1}, {2, 2}}})).params;
    QVERIFY(!GenerateScaledCurve(line, std::nullopt).rolling.Contact());
    QCOMPARE(GenerateScaledCurve(line, std::nullopt).rolling.Symmetry(), 0);  // the circle
    // Nearly a line: a sliver the grid cannot hold, and a word of it and
    // a square, whose square alone is drawn.
    const Contour sliver{{0, 0}, {1, 1e-13}, {2, 0}};
    const CurveParams thin = NormaliseParams(PathParams(Epitrochoid, 2, 9, 100, 20, {sliver})).params;
    const CurveGeometry t = GenerateScaledCurve(thin, std::nullopt);
    for (const Pointf& q : t.points) QVERIFY(std::isfinite(q.x) && std::isfinite(q.y));
    LayerMechanisms both(NormaliseParams(PathParams(Epitrochoid, 2, 9, 100, 20, {sliver, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}})).params);
    QCOMPARE(both.Contours(), size_t(1));
  }
};

QTEST_GUILESS_MAIN(TestPathTrack)
#include "test_path_track.moc"
