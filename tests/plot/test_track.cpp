// The wheel rolling around an oval or a rounded polygon, checked against a
// rolling worked out here on a fine polygon of the track.
#include <QTest>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

#include "plot/curve.h"
#include "plot/layer_inputs.h"
#include "plot/rosette.h"
#include "plot_models.h"

Q_DECLARE_METATYPE(CurveParams)

namespace {

constexpr double kPi = std::numbers::pi;

// The track as a fine polygon, its points on the round parts' arcs each
// 1e-4 radians, with the arc length run and the normal's angle at each.
struct FineTrack {
  std::vector<Pointf> points;
  std::vector<double> length, normal;
  std::vector<double> joints;  // arc lengths where an arc meets a straight

  // The round parts: arcs about the core's corners, from the rightmost
  // point round; straights join one arc's end to the next one's start.
  FineTrack(const CurveParams& c) {
    const double bigR = c.baseRadius, l = c.trackStraight;
    struct Arc {
      Pointf centre;
      double from, to;
    };
    std::vector<Arc> arcs;
    if (c.track == TrackOval) {
      arcs = {{{l / 2, 0}, 0, kPi / 2}, {{-l / 2, 0}, kPi / 2, 3 * kPi / 2}, {{l / 2, 0}, 3 * kPi / 2, 2 * kPi}};
    } else {
      const int n = c.trackSides;
      const double rho = l / 2 / std::sin(kPi / n);
      auto corner = [&](int j) { return Pointf{rho * std::cos(2 * kPi * j / n), rho * std::sin(2 * kPi * j / n)}; };
      arcs.push_back({corner(0), 0, kPi / n});
      for (int j = 1; j < n; ++j) arcs.push_back({corner(j), (2 * j - 1) * kPi / n, (2 * j + 1) * kPi / n});
      arcs.push_back({corner(0), (2 * n - 1) * kPi / n, 2 * kPi});
    }
    for (const Arc& a : arcs) {
      const int steps = int(std::ceil((a.to - a.from) / 1e-4));
      for (int k = 0; k <= steps; ++k) {
        const double t = a.from + (a.to - a.from) * k / steps;
        const Pointf p{a.centre.x + bigR * std::cos(t), a.centre.y + bigR * std::sin(t)};
        if (k == 0 && !points.empty()) {
          Add(p, t);
          joints.push_back(length.back());
          if (std::hypot(p.x - points[points.size() - 2].x, p.y - points[points.size() - 2].y) < 1e-9) {
            // No straight between (the circle): nothing to add twice.
            points.pop_back(), length.pop_back(), normal.pop_back(), joints.pop_back();
          }
          continue;
        }
        Add(p, t);
        if (k == steps && &a != &arcs.back()) joints.push_back(length.back());
      }
    }
  }

  void Add(Pointf p, double angle) {
    length.push_back(points.empty() ? 0.0 : length.back() + std::hypot(p.x - points.back().x, p.y - points.back().y));
    points.push_back(p);
    normal.push_back(angle);
  }

  double Perimeter() const { return length.back(); }

  // The pen of a wheel of signed radius r at arc length s, the arm d.
  Pointf Pen(double s, double r, double d) const {
    const double rounds = std::floor(s / Perimeter());
    const double local = s - rounds * Perimeter();
    size_t i = size_t(std::upper_bound(length.begin(), length.end(), local) - length.begin());
    i = std::clamp<size_t>(i, 1, points.size() - 1);
    const double f = (local - length[i - 1]) / (length[i] - length[i - 1]);
    const Pointf t{points[i - 1].x + f * (points[i].x - points[i - 1].x),
                   points[i - 1].y + f * (points[i].y - points[i - 1].y)};
    const double n = normal[i - 1] + f * (normal[i] - normal[i - 1]) + 2 * kPi * rounds;
    const double wheel = n + s / r;
    return {t.x + r * std::cos(n) + d * std::cos(wheel), t.y + r * std::sin(n) + d * std::sin(wheel)};
  }
};

double Distance(Pointf a, Pointf b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

class TestTrack : public QObject {
  Q_OBJECT

 private slots:
  void ShapesAreDistinct() {
    for (size_t i = 0; i < kTracks.size(); ++i) {
      QCOMPARE(int(kTracks[i].id), int(i));
      QCOMPARE(TrackOfKey(kTracks[i].key), std::optional<int32_t>(kTracks[i].id));
    }
    QCOMPARE(TrackOfKey("Oval"), std::optional<int32_t>());
    QCOMPARE(std::string(TrackName(7)), std::string("circle"));
  }

  void AgainstRolling_data() {
    QTest::addColumn<CurveParams>("params");
    QTest::newRow("oval epitrochoid") << TrackParams(Epitrochoid, 5, 12, 100, 60, TrackOval, 80);
    QTest::newRow("oval hypotrochoid") << TrackParams(Hypotrochoid, 3, 10, 120, 50, TrackOval, 60);
    QTest::newRow("triangle epicycloid") << TrackParams(Epicycloid, 1, 6, 90, 0, TrackPolygon, 70, 3);
    QTest::newRow("pentagon hypocycloid") << TrackParams(Hypocycloid, 2, 9, 100, 0, TrackPolygon, 40, 5);
    QTest::newRow("square, common factor") << TrackParams(Hypotrochoid, 2, 8, 100, 30, TrackPolygon, 50, 4);
    QTest::newRow("very long oval") << TrackParams(Epitrochoid, 3, 40, 20, 15, TrackOval, 2000);
    QTest::newRow("12-gon") << TrackParams(Hypotrochoid, 4, 11, 150, 70, TrackPolygon, 25, 12);
  }

  // Every point is where the wheel stands after rolling that far, as
  // worked out on the fine polygon; the joints are samples, and no round
  // has fewer points than the circle's.
  void AgainstRolling() {
    QFETCH(CurveParams, params);
    const NormalisedParams n = NormaliseParams(params);
    QVERIFY(!n.corrections.Any());
    QVERIFY(IsTrackCurve(n.params));
    const CurveGeometry g = GenerateScaledCurve(n.params, std::nullopt);
    const FineTrack fine(n.params);
    const RollingCircle& rc = g.rolling;
    QVERIFY(rc.Path());
    QVERIFY(std::abs(rc.Path()->Perimeter() - fine.Perimeter()) < 1e-6);
    const double sign = IsInner(params.family) ? -1 : 1;
    const double r = sign * fine.Perimeter() * params.valueP / (2 * kPi * params.valueQ);
    QVERIFY(std::abs(g.rollingRadius - r) < 1e-6);
    const double d = IsTrochoid(params.family) ? params.drawRadius : std::abs(r);
    QCOMPARE(g.points.size(), size_t(rc.samples) + 1);
    QCOMPARE(int64_t(g.points.size()), CurvePoints(n.params));
    QVERIFY(rc.samples >= 361 * params.valueP);
    double worst = 0, extent = 0;
    for (int32_t i = 0; i < rc.samples; ++i) {
      const double s = rc.Path()->SampleLength(i);
      worst = std::max(worst, Distance(g.points[size_t(i)], fine.Pen(s, r, d)));
      extent = std::max(extent, std::hypot(g.points[size_t(i)].x, g.points[size_t(i)].y));
      QVERIFY(Distance(rc.Pen(rc.SampleAngle(i)), g.points[size_t(i)]) < 1e-6);
    }
    QVERIFY2(worst < 1e-5, qPrintable(QString::number(worst)));
    QCOMPARE(g.extent, extent);
    QVERIFY(std::abs(CurveExtent(n.params) - extent) < 1e-9 * extent);
    for (double joint : fine.joints) {
      const auto& round = rc.Path()->RoundSamples();
      QVERIFY(std::any_of(round.begin(), round.end(), [&](double s) { return std::abs(s - joint) < 1e-6; }));
    }
  }

  // The line closes after P / gcd(P, Q) rounds, and not at a round before.
  void Closes_data() {
    QTest::addColumn<CurveParams>("params");
    QTest::newRow("coprime") << TrackParams(Epitrochoid, 3, 7, 100, 60, TrackOval, 80);
    QTest::newRow("common factor") << TrackParams(Hypotrochoid, 4, 10, 120, 50, TrackPolygon, 30, 5);
  }
  void Closes() {
    QFETCH(CurveParams, params);
    const CurveGeometry g = GenerateScaledCurve(NormaliseParams(params).params, std::nullopt);
    const RollingCircle& rc = g.rolling;
    const int32_t rounds = params.valueP / std::gcd(params.valueP, params.valueQ);
    const int32_t perRound = rc.samples / params.valueP;
    QCOMPARE(rc.tracings, std::gcd(params.valueP, params.valueQ));
    for (int32_t k = 1; k < rounds; ++k) QVERIFY(Distance(g.points[size_t(k * perRound)], g.points[0]) > 1);
    if (rounds < params.valueP) QVERIFY(Distance(g.points[size_t(rounds * perRound)], g.points[0]) < 1e-9);
    QVERIFY(Distance(rc.Pen(rounds * 2 * kPi), g.points[0]) < 1e-9);
  }

  // A track of no straight length is the circle, to the last bit.
  void NoStraightIsTheCircle_data() {
    QTest::addColumn<int>("shape");
    QTest::newRow("oval") << int(TrackOval);
    QTest::newRow("polygon") << int(TrackPolygon);
  }
  void NoStraightIsTheCircle() {
    QFETCH(int, shape);
    const CurveParams circle = NormaliseParams(Params(Hypotrochoid, 5, 12, 145, 112)).params;
    CurveParams track = circle;
    track.track = shape;
    track.trackStraight = 0;
    QVERIFY(!IsTrackCurve(track));
    const CurveGeometry a = GenerateCurve(circle, 0, 0), b = GenerateCurve(track, 0, 0);
    QVERIFY(a.points == b.points);
    QCOMPARE(b.extent, a.extent);
    QVERIFY(!b.rolling.Path());
    QCOMPARE(RollingRadius(track), RollingRadius(circle));
  }

  // The wheel and pen run on through a joint of an arc and a straight.
  void JointsDoNotJump() {
    for (const CurveParams& p : {TrackParams(Epitrochoid, 5, 12, 100, 60, TrackOval, 80),
                                 TrackParams(Hypocycloid, 2, 9, 100, 0, TrackPolygon, 40, 5)}) {
      const CurveGeometry g = GenerateScaledCurve(NormaliseParams(p).params, std::nullopt);
      const RollingCircle& rc = g.rolling;
      const double perimeter = rc.Path()->Perimeter();
      for (const TrackPath::Piece& piece : rc.Path()->Pieces()) {
        const double theta = 2 * kPi * piece.start / perimeter + 2 * kPi;  // the second round
        const double e = 1e-9;
        QVERIFY(Distance(rc.Pen(theta - e), rc.Pen(theta + e)) < 1e-5);
        QVERIFY(Distance(rc.Centre(theta - e), rc.Centre(theta + e)) < 1e-5);
      }
      // No step between samples is much longer than the rest's typical one.
      std::vector<double> steps;
      for (size_t i = 1; i < g.points.size(); ++i) steps.push_back(Distance(g.points[i - 1], g.points[i]));
      const double longest = *std::max_element(steps.begin(), steps.end());
      const double mean = std::accumulate(steps.begin(), steps.end(), 0.0) / double(steps.size());
      QVERIFY(longest < 4 * mean);
    }
  }

  // A 12-gon of a tiny side rolls as the circle does.
  void TinyPolygonIsNearTheCircle() {
    const CurveParams circle = NormaliseParams(Params(Epitrochoid, 5, 12, 145, 112)).params;
    CurveParams track = circle;
    track.track = TrackPolygon;
    track.trackSides = 12;
    track.trackStraight = 1e-3;
    const CurveGeometry a = GenerateCurve(circle, 0, 0), b = GenerateCurve(track, 0, 0);
    QVERIFY(b.rolling.Path());
    for (int32_t i = 0; i < b.rolling.samples; i += 7) {
      const double theta = b.rolling.SampleAngle(i);
      QVERIFY(Distance(b.points[size_t(i)], a.rolling.Pen(theta)) < 0.05);
    }
    QVERIFY(std::abs(b.extent - a.extent) < 0.05);
  }

  // A rosette of oval curves: each copy is the first turned (and its Draw
  // Radius stepped), and the layer's extent holds every copy's points.
  void RosetteOfTrackCurves_data() {
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("scaleStep");
    QTest::newRow("draw radius stepped") << 5.0 << 0.0;
    QTest::newRow("turned only") << 0.0 << 0.0;
    QTest::newRow("scaled") << 0.0 << 10.0;
  }
  void RosetteOfTrackCurves() {
    QFETCH(double, step);
    QFETCH(double, scaleStep);
    CurveParams c = TrackParams(Epitrochoid, 2, 7, 80, 40, TrackOval, 120);
    c.copies = 5;
    c.turnStep = 30;
    c.drawRadiusStep = step;
    c.scaleStep = scaleStep;
    c = NormaliseParams(c).params;
    const double extent = LayerExtent(c);
    double reach = 0;
    const CurveGeometry first = GenerateCopy(c, std::nullopt, 0);
    for (int32_t k = 0; k < c.copies; ++k) {
      const CurveGeometry g = GenerateCopy(c, std::nullopt, k);
      QVERIFY(g.rolling.Path());
      CurveParams stepped = c;
      stepped.copies = 1;
      stepped.drawRadius = c.drawRadius + step * k;
      const CurveGeometry alone = GenerateScaledCurve(stepped, 1 + k * scaleStep / 100);
      QCOMPARE(g.points.size(), first.points.size());
      const double a = 30.0 * k * kPi / 180;
      for (size_t i = 0; i < g.points.size(); i += 11) {
        const Pointf p = alone.points[i];
        // Counter-clockwise on screen, y down.
        QVERIFY(Distance(g.points[i], {p.x * std::cos(a) + p.y * std::sin(a), p.y * std::cos(a) - p.x * std::sin(a)}) < 1e-7);
      }
      for (const Pointf& p : g.points) reach = std::max(reach, std::hypot(p.x, p.y));
    }
    QVERIFY(std::abs(extent - reach) < 1e-9 * reach);
    QCOMPARE(LayerPoints(c), int64_t(c.copies) * int64_t(first.points.size()));
  }

  // A wheel inside must not be larger than the round parts: the straight
  // length gives, and is said.
  void InsideNeedsRoom_data() {
    QTest::addColumn<CurveParams>("params");
    QTest::addColumn<double>("straight");
    QTest::newRow("oval") << TrackParams(Hypotrochoid, 5, 7, 100, 30, TrackOval, 1000) << 2 * kPi * 100 * 2 / (2 * 5);
    QTest::newRow("hexagon") << TrackParams(Hypocycloid, 1, 2, 60, 0, TrackPolygon, 500, 6) << 2 * kPi * 60 / 6;
    QTest::newRow("wheel as large") << TrackParams(Hypotrochoid, 3, 3, 100, 30, TrackOval, 50) << 0.0;
    QTest::newRow("outside keeps it") << TrackParams(Epitrochoid, 5, 7, 100, 30, TrackOval, 1000) << 1000.0;
    QTest::newRow("room enough") << TrackParams(Hypotrochoid, 1, 7, 100, 30, TrackOval, 100) << 100.0;
  }
  void InsideNeedsRoom() {
    QFETCH(CurveParams, params);
    QFETCH(double, straight);
    const NormalisedParams n = NormaliseParams(params);
    QVERIFY(std::abs(n.params.trackStraight - straight) < 1e-9);
    const bool corrected = straight != params.trackStraight;
    QCOMPARE(n.corrections[kInputTrackStraight].has_value(), corrected);
    if (corrected) QCOMPARE(*n.corrections[kInputTrackStraight], n.params.trackStraight);
    if (IsInner(params.family)) QVERIFY(std::abs(RollingRadius(n.params)) <= params.baseRadius * (1 + 1e-12));
    // As large as the round parts, the cusps touch the arcs: the pen on the rim
    // comes back to the track.
    if (corrected && straight > 0) {
      const CurveGeometry g = GenerateScaledCurve(n.params, std::nullopt);
      QVERIFY(std::isfinite(g.extent) && g.extent > 0);
    }
  }
};

QTEST_APPLESS_MAIN(TestTrack)
#include "test_track.moc"
