// A layer drawn as a ring of stepped copies: each copy against the rolling
// worked out here on its own, the colours, the extent, the bound on points.
#include <QTest>
#include <cmath>
#include <numbers>

#include "close_enough.h"
#include "plot/design.h"
#include "plot/rosette.h"
#include "plot_models.h"

namespace {

// The pen of a trochoid at angle theta, turned and scaled, y down: the
// rolling as a textbook writes it, not through the program's RollingCircle.
Pointf Expected(const CurveParams& p, double d, double scale, double turnDegrees, double theta) {
  const double bigR = p.baseRadius * scale;
  const double r = (IsInner(p.family) ? -1.0 : 1.0) * p.baseRadius * p.valueP / p.valueQ * scale;
  const double x = (bigR + r) * std::cos(theta) + d * scale * std::cos((bigR + r) / r * theta);
  const double y = (bigR + r) * std::sin(theta) + d * scale * std::sin((bigR + r) / r * theta);
  // Counter-clockwise on a screen whose y grows downwards.
  const double a = turnDegrees * std::numbers::pi / 180.0;
  return {x * std::cos(a) + y * std::sin(a), y * std::cos(a) - x * std::sin(a)};
}

CurveParams Rosette(int copies, double turn, double drawStep, double scaleStep) {
  CurveParams p = Params(Hypotrochoid, 3, 7, 120, 60);
  p.copies = copies;
  p.turnStep = turn;
  p.drawRadiusStep = drawStep;
  p.scaleStep = scaleStep;
  return p;
}

}  // namespace

class TestRosette : public QObject {
  Q_OBJECT

 private slots:
  void CopiesFollowTheirSteps_data() {
    QTest::addColumn<int>("copies");
    QTest::addColumn<double>("turn");
    QTest::addColumn<double>("drawStep");
    QTest::addColumn<double>("scaleStep");
    QTest::newRow("turned") << 12 << 30.0 << 0.0 << 0.0;
    QTest::newRow("turned back") << 5 << -72.0 << 0.0 << 0.0;
    QTest::newRow("draw radius stepped") << 4 << 10.0 << 15.0 << 0.0;
    QTest::newRow("shrinking") << 6 << 7.5 << -5.0 << -15.0;
    QTest::newRow("growing") << 3 << 0.0 << 0.0 << 40.0;
  }
  void CopiesFollowTheirSteps() {
    QFETCH(int, copies);
    QFETCH(double, turn);
    QFETCH(double, drawStep);
    QFETCH(double, scaleStep);
    Design design;
    design.SetParams(0, Rosette(copies, turn, drawStep, scaleStep));
    const CurveParams& p = design.At(0).params;
    const DesignPlot plot = BuildDesignPlot(design, 0, 0);
    QCOMPARE(plot.size(), size_t(1));
    QCOMPARE(plot[0].curves.size(), size_t(copies));
    double extent = 0;
    for (int k = 0; k < copies; ++k) {
      const PlotCurve& curve = plot[0].curves[size_t(k)];
      const double scale = 1.0 + k * scaleStep / 100.0;
      const double d = p.drawRadius + k * drawStep;
      const size_t n = curve.points.size() - 1;
      for (size_t i = 0; i < n; i += 97) {
        const double theta = double(i) / double(n) * 2.0 * std::numbers::pi * p.valueP;
        const Pointf e = Expected(p, d, scale, k * turn, theta);
        QCOMPARE_NEAR(curve.points[i].x, e.x, 1e-9);
        QCOMPARE_NEAR(curve.points[i].y, e.y, 1e-9);
      }
      // Its rolling circle turns with it, so the animation's arm ends on it.
      const Pointf pen = curve.rolling.Pen(curve.rolling.SampleAngle(40));
      QCOMPARE_NEAR(pen.x, curve.points[40].x, 1e-9);
      QCOMPARE_NEAR(pen.y, curve.points[40].y, 1e-9);
      extent = std::max(extent, (p.baseRadius * (1 - 3.0 / 7) + d) * scale);
    }
    // The disc holds the largest copy.
    QCOMPARE_NEAR(plot[0].extent, extent, 1e-9);
    QCOMPARE_NEAR(LayerExtent(p), extent, 1e-9);
  }

  // One copy is the layer as it always was, point for point.
  void OneCopyIsTheLayer() {
    CurveParams p = Rosette(1, 30, 5, 10);
    p.lastLineColor = Color(255, 0, 0);
    Design a, b;
    a.SetParams(0, p);
    b.SetParams(0, Params(Hypotrochoid, 3, 7, 120, 60));
    const DesignPlot pa = BuildDesignPlot(a, 0, 0), pb = BuildDesignPlot(b, 0, 0);
    QCOMPARE(pa[0].curves.size(), size_t(1));
    QVERIFY(pa[0].curves[0].points == pb[0].curves[0].points);
    QCOMPARE(pa[0].curves[0].lineColor, pb[0].curves[0].lineColor);
    QCOMPARE(pa[0].extent, pb[0].extent);
  }

  // The line colours run evenly from the layer's to the last copy's.
  void LineColoursShade() {
    CurveParams p = Rosette(5, 10, 0, 0);
    p.lineColor = Color(0, 0, 255);
    p.lastLineColor = Color(255, 255, 0);
    QCOMPARE(CopyLineColor(p, 0), p.lineColor);
    QCOMPARE(CopyLineColor(p, 4), p.lastLineColor);
    // OKLab's middle of blue and yellow, worked out apart from the program
    // with Björn Ottosson's published matrices: a light teal, where sRGB's
    // middle would be a grey (128, 128, 128).
    const Color mid = CopyLineColor(p, 2);
    QVERIFY2(std::abs(mid.Red() - 108) <= 1 && std::abs(mid.Green() - 171) <= 1 && std::abs(mid.Blue() - 199) <= 1,
             qPrintable(QString("%1 %2 %3").arg(mid.Red()).arg(mid.Green()).arg(mid.Blue())));
    p.lastLineColor = Color::Null();
    QCOMPARE(CopyLineColor(p, 3), p.lineColor);
  }

  // A step that would take the last copy out of range is corrected to the
  // nearest that keeps it in.
  void StepsKeepEveryCopyInRange_data() {
    QTest::addColumn<int>("input");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("corrected");
    QTest::newRow("draw radius through zero") << int(kInputDrawRadiusStep) << -50.0 << -60.0 / 4;
    QTest::newRow("shrinks through nothing") << int(kInputScaleStep) << -30.0 << -99.0 / 4;
    QTest::newRow("turn past a whole turn") << int(kInputTurnStep) << 400.0 << 360.0;
  }
  void StepsKeepEveryCopyInRange() {
    QFETCH(int, input);
    QFETCH(double, step);
    QFETCH(double, corrected);
    CurveParams p = Rosette(5, 0, 0, 0);
    kLayerInputs[size_t(input)].SetNumber(p, step);
    const NormalisedParams n = NormaliseParams(p);
    QCOMPARE(n.corrections.values[size_t(input)], std::optional<double>(corrected));
    QCOMPARE(kLayerInputs[size_t(input)].Number(n.params), corrected);
    CurveParams copies = Rosette(5, 0, 0, 0);
    copies.copies = 0;
    QCOMPARE(NormaliseParams(copies).params.copies, 1);
  }

  // Copies that would not fit in memory are refused before any is made.
  void TooManyPointsAreRefused() {
    Design design;
    CurveParams p = Rosette(kMaxCopies, 1, 0, 0);
    p.valueP = kMaxValueP;
    design.SetParams(0, p);
    QVERIFY(!TryBuildDesignPlot(design, 0, 0));
    // A thousand layers of the largest P, one copy each, too.
    Design many;
    CurveParams big = CurveParams();
    big.valueP = kMaxValueP;
    many.SetParams(0, big);
    for (int i = 1; i < Design::kMaxLayers; ++i) many.Add();
    for (int i = 0; i < many.Count(); ++i) many.SetVisible(i, true);
    QVERIFY(!TryBuildDesignPlot(many, 0, 0));
  }
};

QTEST_GUILESS_MAIN(TestRosette)
#include "test_rosette.moc"
