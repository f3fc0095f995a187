// The mechanism a layer's copies are drawn by: each size of a track built
// once for a whole rebuild, and the sample count, the extent and the points
// all answered by the one built mechanism.
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "close_enough.h"
#include "plot/curve.h"
#include "plot/curve_facts.h"
#include "plot/design.h"
#include "plot/layer_inputs.h"
#include "plot/mechanism.h"
#include "plot/rosette.h"
#include "plot_models.h"

Q_DECLARE_METATYPE(CurveParams)

namespace {

CurveParams Rosette(CurveParams c, int32_t copies, double turnStep, double scaleStep, double drawStep) {
  c.copies = copies;
  c.turnStep = turnStep;
  c.scaleStep = scaleStep;
  c.drawRadiusStep = drawStep;
  return c;
}

bool SameBits(const std::vector<Pointf>& a, const std::vector<Pointf>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Pointf)) == 0;
}

}  // namespace

class TestMechanism : public QObject {
  Q_OBJECT

 private slots:
  // One rebuild of a design's layer builds its track once for the measure
  // at size 1 and once for each other size a copy is drawn at; copies of
  // one size share the one base. The circle builds none.
  void RebuildBuildsEachSizeOnce_data() {
    QTest::addColumn<CurveParams>("params");
    QTest::addColumn<bool>("zoom");
    QTest::addColumn<int>("builds");
    const CurveParams oval = TrackParams(Epitrochoid, 3, 8, 100, 70, TrackOval, 90);
    const CurveParams pentagon = TrackParams(Hypotrochoid, 2, 9, 120, 30, TrackPolygon, 40, 5);
    QTest::newRow("circle") << Params(Epitrochoid, 5, 12, 145, 112) << true << 0;
    QTest::newRow("oval, as it is") << oval << false << 1;
    QTest::newRow("oval, zoomed") << oval << true << 2;
    QTest::newRow("turned copies, as they are") << Rosette(pentagon, 6, 15, 0, 0) << false << 1;
    QTest::newRow("turned copies, zoomed") << Rosette(pentagon, 6, 15, 0, 0) << true << 2;
    QTest::newRow("stepped draw radius, zoomed") << Rosette(oval, 4, 20, 0, 5) << true << 2;
    QTest::newRow("scaled copies, as they are") << Rosette(oval, 4, 20, -10, 0) << false << 4;
    QTest::newRow("scaled copies, zoomed") << Rosette(oval, 4, 20, -10, 0) << true << 5;
  }
  void RebuildBuildsEachSizeOnce() {
    QFETCH(CurveParams, params);
    QFETCH(bool, zoom);
    QFETCH(int, builds);
    Design design;
    QVERIFY(!design.SetParams(0, params).Any());
    design.zoomToFit = zoom;
    const int64_t before = TrackPath::Builds();
    const DesignPlot plot = BuildDesignPlot(design, 600, 500);
    QCOMPARE(TrackPath::Builds() - before, int64_t(builds));
    const std::vector<PlotCurve>& curves = plot.at(0).curves;
    QCOMPARE(curves.size(), size_t(params.copies));
    const bool oneSize = params.scaleStep == 0.0;
    for (size_t k = 1; k < curves.size(); ++k) QCOMPARE(curves[k].rolling.base == curves[0].rolling.base, oneSize);
  }

  // The window's rebuild of one curve: the track is built once, and zoomed
  // once more for the drawn size.
  void OneCurveBuildsOnceASize() {
    const CurveParams oval = NormaliseParams(TrackParams(Epitrochoid, 3, 8, 100, 70, TrackOval, 90)).params;
    PlotModel model;
    const int64_t before = TrackPath::Builds();
    Rebuild(model, oval, 495, 450);
    QCOMPARE(TrackPath::Builds() - before, int64_t(1));
    CurveParams zoomed = oval;
    zoomed.zoomToFit = true;
    Rebuild(model, zoomed, 495, 450);
    QCOMPARE(TrackPath::Builds() - before, int64_t(3));
    // The facts read-out of the curve as drawn at 1 and zoomed.
    QVERIFY(ComputeCurveFacts(oval, 1.0).length > 0);
    QCOMPARE(TrackPath::Builds() - before, int64_t(4));
    QVERIFY(ComputeCurveFacts(oval, 1.5).length > 0);
    QCOMPARE(TrackPath::Builds() - before, int64_t(6));
  }

  // The count, the extent and every copy's points come from the layer's
  // mechanisms, the same to the bit as each asked for alone; the extent
  // holds every point drawn and is reached by one of them.
  void OneMechanismAnswersAll_data() {
    QTest::addColumn<CurveParams>("params");
    QTest::newRow("circle rosette") << Rosette(Params(Hypotrochoid, 3, 7, 145, 40), 3, 30, 0, 8);
    QTest::newRow("oval rosette") << Rosette(TrackParams(Epitrochoid, 2, 7, 80, 40, TrackOval, 120), 3, 30, 10, 0);
    QTest::newRow("square, common factor") << TrackParams(Epitrochoid, 2, 4, 100, 80, TrackPolygon, 30, 4);
    QTest::newRow("hexagon, inside") << TrackParams(Hypocycloid, 2, 9, 100, 0, TrackPolygon, 40, 6);
  }
  void OneMechanismAnswersAll() {
    QFETCH(CurveParams, params);
    const CurveParams c = NormaliseParams(params).params;
    LayerMechanisms layer(c);
    QCOMPARE(layer.CurvePoints(), CurvePoints(c));
    QCOMPARE(layer.LayerPoints(), int64_t(c.copies) * CurvePoints(c));
    QCOMPARE(layer.RollingRadius(), RollingRadius(c));
    QCOMPARE(layer.LayerExtent(), LayerExtent(c));
    double reach = 0;
    for (int32_t k = 0; k < c.copies; ++k) {
      const Mechanism m = layer.Copy(k, 1.5);
      const CurveGeometry g = TraceCurve(m, layer.RollingRadius());
      QVERIFY(SameBits(g.points, GenerateCopy(c, 1.5, k).points));
      QCOMPARE(int64_t(g.points.size()), m.Points());
      QCOMPARE(m.Points(), layer.CurvePoints());
      // The copy at scale 1 and unturned: its extent is its farthest point.
      const Mechanism unit = LayerMechanisms(CopyParams(c, k)).Make(CopyParams(c, k).drawRadius, 1.0, 0.0);
      const CurveGeometry alone = TraceCurve(unit, 0);
      double farthest = 0;
      for (const Pointf& p : alone.points) farthest = std::max(farthest, std::hypot(p.x, p.y));
      QVERIFY(farthest <= unit.Extent() * (1 + 1e-12));
      QVERIFY(farthest >= unit.Extent() * (1 - 1e-4));
      reach = std::max(reach, farthest * CopyScale(c, k));
    }
    QVERIFY(reach <= layer.LayerExtent() * (1 + 1e-12));
    QVERIFY(reach >= layer.LayerExtent() * (1 - 1e-4));
  }

  // The outline the animation draws is the base itself: the circle of R,
  // or the track turned with its copy.
  void OutlineIsTheBase() {
    const CurveParams circle = NormaliseParams(Params(Epitrochoid, 5, 12, 145, 112)).params;
    const Mechanism round = LayerMechanisms(circle).Make(circle.drawRadius, 2.0, 40);
    for (const Pointf& p : round.Outline()) QCOMPARE_NEAR(std::hypot(p.x, p.y), 290.0, 1e-9);
    QCOMPARE(round.Symmetry(), 0);

    const CurveParams oval = NormaliseParams(TrackParams(Epitrochoid, 3, 8, 100, 70, TrackOval, 90)).params;
    LayerMechanisms layer(oval);
    const std::vector<Pointf> straight = layer.Make(oval.drawRadius, 1.0, 0.0).Outline();
    const std::vector<Pointf> turned = layer.Make(oval.drawRadius, 1.0, 90.0).Outline();
    QCOMPARE(turned.size(), straight.size());
    // A quarter turn counter-clockwise on screen, where y grows downwards.
    for (size_t i = 0; i < turned.size(); ++i) {
      QCOMPARE_NEAR(turned[i].x, straight[i].y, 1e-9);
      QCOMPARE_NEAR(turned[i].y, -straight[i].x, 1e-9);
    }
    QCOMPARE(layer.Make(oval.drawRadius, 1.0, 0.0).Symmetry(), 2);
  }
};

QTEST_MAIN(TestMechanism)
#include "test_mechanism.moc"
