/*
 * Checks the curve generator, the parameter normaliser and the picture of a plot against known
 * numbers. Parameters go either to the generator, whose points and sizes are compared with values
 * that follow from the radii, or through a built model into an image whose outermost pixels are
 * searched for ink. A slot with a table runs once per row of the slot named like it with _data
 * added. The replaced operator new at the end serves the whole process and obeys a shared limit,
 * which the out-of-memory slot lowers for a moment to make an allocation fail.
 */
#include <QTest>
#include <cmath>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

#include "base/null.h"
#include "close_enough.h"
#include "plot/curve.h"
#include "plot/render_plot.h"
#include "plot_models.h"
#include "whole_picture.h"

// Lets QVariant hold these parameters, which addColumn and QFETCH need to carry them from a table
// to its test.
Q_DECLARE_METATYPE(CurveParams)

namespace {

// The allocation seam: while an AllocationLimit lives, operator new refuses
// any single request above its size, as a full address space would.
std::atomic<std::size_t> largestAllowed{std::numeric_limits<std::size_t>::max()};

// Holds the limit for one scope. A failing QVERIFY returns from the slot, and the destructor lifts
// the limit on that path too. Use one at a time: the end of a limit restores "no limit", not the
// value before it.
struct AllocationLimit {
  explicit AllocationLimit(std::size_t bytes) { largestAllowed = bytes; }
  ~AllocationLimit() { largestAllowed = std::numeric_limits<std::size_t>::max(); }
  // A copy would lift the limit when it died, while the first object still counted on it.
  AllocationLimit(const AllocationLimit&) = delete;
  AllocationLimit& operator=(const AllocationLimit&) = delete;
};

// Where a pixel of the outermost ring is wholly the line's colour (navy, the
// first start's), which only a line cut by the border paints, or with
// `anyInk` where it is not the white background at all; else empty.
QString RimPainted(const ImageBuffer& image, bool anyInk = false) {
  const int w = image.Width(), h = image.Height();
  // One index walks all four sides, so it runs to the longer one and the check below drops points
  // past the shorter. In a 300 by 240 image, i = 250 tests (250, 0) and (250, 239) but skips (0,
  // 250) and (299, 250).
  for (int i = 0; i < std::max(w, h); ++i) {
    // The first pair is spelled out because the list's element type is deduced from it; the bare
    // braces then take that type.
    for (const auto& [x, y] : {std::pair{i, 0}, {i, h - 1}, {0, i}, {w - 1, i}}) {
      if (x >= w || y >= h) continue;
      const ImageBuffer::Rgba p = image.Pixel(x, y);
      // The match is exact, so a pixel the line covers only in part, blended with what lies under
      // it, passes the strict test and is caught only with `anyInk`.
      if (anyInk ? p != ImageBuffer::Rgba{255, 255, 255, 255} : p == ImageBuffer::Rgba{0, 0, 128, 255})
        return QStringLiteral("painted at (%1, %2): %3 %4 %5 %6").arg(x).arg(y).arg(p.r).arg(p.g).arg(p.b).arg(p.a);
    }
  }
  return QString();
}

}  // namespace

class TestCurve : public QObject {
  Q_OBJECT

 private slots:
  // A curve whose points cannot be allocated is refused, not an abort.
  void OutOfMemoryIsNoCurve() {
    const CurveParams dense = NormaliseParams(Params(Epitrochoid, 1000, 1007, 145, 112)).params;
    {
      // The inner scope ends the limit before the same parameters are tried again, which shows
      // that memory alone caused the refusal. 360002 points of two doubles are 5760032 bytes, well
      // over the 1048576 allowed.
      const AllocationLimit limit(1 << 20);  // the dense curve's points take 5.8 MB
      QVERIFY(!TryGenerateCurve(dense, 0, 0));
    }
    QCOMPARE(TryGenerateCurve(dense, 0, 0)->points.size(), size_t(360002));
  }

  // With R = 145, P:Q = 5:12 and a draw radius of 112, r is 60.4167 and the reach is 145 + 60.4167
  // + 112 = 317.4167. The count is 360 * P + 2, here 1802, and the last point repeats the first.
  // At angle zero the pen is at full reach on the x axis.
  void Defaults() {
    const CurveGeometry g = GenerateCurve(CurveParams(), 0, 0);
    QCOMPARE(g.rollingRadius, 145.0 * 5 / 12);
    QCOMPARE_NEAR(g.extent, 317.41666666666669, 1e-12);
    QCOMPARE(g.points.size(), size_t(1802));
    QCOMPARE(g.points.front().x, g.extent);
    QCOMPARE(g.points.front().y, 0.0);
    QCOMPARE(g.points.back(), g.points.front());
  }

  // The points reach the script file: their arithmetic must not change by a bit.
  void SamplesAreBitExact() {
    // Hexadecimal literals name a double exactly, with no decimal rounding in between. Point 1800
    // mirrors point 1 across the x axis: the period is cut into 1801 steps, not 1800, and point
    // 1801 closes the line.
    const CurveGeometry g = GenerateCurve(CurveParams(), 0, 0);
    QCOMPARE(g.extent, 0x1.3d6aaaaaaaaaap+8);
    QCOMPARE(g.rollingRadius, 0x1.e355555555555p+5);
    QCOMPARE(g.points[1], (Pointf{0x1.3d304134d4b79p+8, 0x1.4717cbdebd768p+3}));
    QCOMPARE(g.points[450], (Pointf{0x1.473717e6793bep+1, 0x1.3d6703d9c5425p+8}));
    QCOMPARE(g.points[900], (Pointf{-0x1.3d5c0f951c7d2p+8, 0x1.4730d54a9e10fp+2}));
    QCOMPARE(g.points[1800], (Pointf{0x1.3d304134d4b79p+8, -0x1.4717cbdebd83dp+3}));

    const CurveGeometry h = GenerateCurve(Params(Hypotrochoid, 3, 7, 145, 40), 0, 0);
    QCOMPARE(h.points[7], (Pointf{0x1.e6d9354c15546p+6, 0x1.cdbb6a3356a92p+1}));
    QCOMPARE(h.points[500], (Pointf{-0x1.3c014735f4dd2p+5, 0x1.5871047286bdap+6}));
    QCOMPARE(h.points[1000], (Pointf{0x1.8c7e45252671p-1, -0x1.5e0cd035cfb6ap+5}));

    // A dense curve is worked out in two halves; both, and the seam between
    // them, are the same to the bit.
    const CurveGeometry dense = GenerateCurve(NormaliseParams(Params(Epitrochoid, 1000, 1007, 145, 112)).params, 0, 0);
    // Indexes 179999 to 180001 straddle the middle. With 360001 steps, point i mirrors point
    // 360001 - i, so 180000 and 180001 are a pair, as are 1 and 360000. Their last digits differ
    // through rounding, so one half cannot be had by mirroring the other.
    QCOMPARE(dense.points.size(), size_t(360002));
    QCOMPARE(dense.points[1], (Pointf{0x1.90e11c23358eap+8, 0x1.1ee97a013cc74p+3}));
    QCOMPARE(dense.points[179999], (Pointf{0x1.62185e205c566p+7, -0x1.aecc13cb082ap+0}));
    QCOMPARE(dense.points[180000], (Pointf{0x1.61ff17ec8497p+7, -0x1.1eeb23474d69ap-1}));
    QCOMPARE(dense.points[180001], (Pointf{0x1.61ff17ec84994p+7, 0x1.1eeb2345feb74p-1}));
    QCOMPARE(dense.points[270000], (Pointf{0x1.23e8cc383c8p+8, 0x1.b0b6dbced336ep+6}));
    QCOMPARE(dense.points[360000], (Pointf{0x1.90e11c233586cp+8, -0x1.1ee97a0165d4ap+3}));
    QCOMPARE(dense.points.back(), dense.points.front());
  }

  // The smaller side decides: 450 / 2 - 5 = 220. The points shrink by 220 / 317.4167, about 0.693,
  // while the rolling radius stays as entered. The small allowance in the last check is for
  // rounding.
  void ZoomToFit() {
    CurveParams c;
    c.zoomToFit = true;
    const CurveGeometry g = GenerateCurve(c, 495, 450);
    QCOMPARE(g.extent, 220.0);
    QCOMPARE(g.rollingRadius, 145.0 * 5 / 12);  // the read-out shows r before scaling
    double far = 0;
    for (const Pointf& pt : g.points) far = std::max(far, std::hypot(pt.x, pt.y));
    QVERIFY(far <= 220.0 + 1e-9);
  }

  // The whole line, however wide its pen, lies inside the saved image, a
  // whole pixel clear of its edge, and inside the view Zoom to Fit fills;
  // pens of up to 16 pixels keep the image of a 10-pixel margin, wider ones
  // widen it only as far as their ink needs.
  void WidePenStaysInside_data() {
    QTest::addColumn<CurveParams>("params");
    // Side of the square view the model is built for; 0 means no view, so the curve keeps its own
    // size.
    QTest::addColumn<int>("fit");
    QTest::addColumn<int>("side");  // of the image, -1: not looked at
    // Takes the parameters by value, so `wider` and the defaults are not changed from row to row.
    const auto pen = [](int width, CurveParams c = CurveParams()) {
      c.penWidth = width;
      return c;
    };
    // The side is 2 * 317.4167 + 20, cut down to 654. Above 16, two more pixels of pen add one
    // pixel at each edge: 17 adds none, 18 gives 656, and 40 adds 12 at each edge for 678. Fitted
    // to 450 the reach is 220, hence 460.
    QTest::newRow("pen 5") << pen(5) << 0 << 654;
    QTest::newRow("pen 17") << pen(17) << 0 << 654;
    QTest::newRow("pen 18") << pen(18) << 0 << 656;
    QTest::newRow("pen 5, fit 450") << pen(5) << 450 << 460;
    QTest::newRow("pen 8, fit 450") << pen(8) << 450 << 460;
    QTest::newRow("pen 40") << pen(40) << 0 << 678;
    QTest::newRow("pen 40, fit 400") << pen(40) << 400 << -1;
    QTest::newRow("pen 1000, fit 3000") << pen(1000) << 3000 << -1;
    // The default curve reaches 317.42 from the centre; with a draw radius
    // of 112.5, 317.92 (an odd side before the ink widens it).
    CurveParams wider;
    wider.drawRadius = 112.5;
    // Odd and even widths sit side by side because half of an odd pen ends in the middle of a
    // pixel, where rounding the margin the wrong way would let ink reach the edge.
    for (const int width : {1, 2, 15, 16, 17, 18, 19, 20, 21, 22, 39, 40, 41, 99, 100, 101, 255, 1000}) {
      QTest::addRow("pen %d", width) << pen(width) << 0 << -1;
      QTest::addRow("pen %d, draw radius 112.5", width) << pen(width, wider) << 0 << -1;
    }
    // Curves whose ink comes nearer one side of the image than the other,
    // or nearest off the axes.
    for (const int width : {18, 40, 200}) {
      QTest::addRow("epicycloid P=2 Q=5, pen %d", width) << pen(width, Params(Epicycloid, 2, 5, 145)) << 0 << -1;
      QTest::addRow("hypotrochoid P=1 Q=2, pen %d", width)
          << pen(width, Params(Hypotrochoid, 1, 2, 145, 112)) << 0 << -1;
      QTest::addRow("epitrochoid P=7 Q=3, pen %d", width)
          << pen(width, Params(Epitrochoid, 7, 3, 145, 112)) << 0 << -1;
      QTest::addRow("hypocycloid P=1 Q=4, pen %d", width) << pen(width, Params(Hypocycloid, 1, 4, 145)) << 0 << -1;
    }
  }
  void WidePenStaysInside() {
    QFETCH(CurveParams, params);
    QFETCH(int, fit);
    QFETCH(int, side);
    const PlotModel model = BuiltModel(params, fit, fit);
    const std::optional<ImageBuffer> image = RenderPlotImage(model);
    QVERIFY(image);
    if (side >= 0) QCOMPARE(image->Width(), side);
    // The saved image must have a ring of pure background, so even a faint trace of ink fails. The
    // view below gets the milder test, which fails only on a pixel wholly in the line's colour.
    QCOMPARE(RimPainted(*image, true), QString());
    if (fit > 0) {
      QCOMPARE(RimPainted(WholePicture(model, fit, fit)), QString());
    }
  }

  // Inner families have a negative rolling radius, -R * P / Q, and the reach is |R + r| plus the
  // pen's distance, which for cycloids is |r|. For the inner P > Q row: r = -40 * 5 / 2 = -100,
  // and |40 - 100| + 7 = 67. The point count follows P as given, not reduced, so 2:4 has 722.
  void Families_data() {
    QTest::addColumn<CurveParams>("params");
    QTest::addColumn<double>("rollingRadius");
    QTest::addColumn<double>("extent");
    QTest::addColumn<int>("pointCount");
    QTest::newRow("cardioid: epicycloid P=Q") << Params(Epicycloid, 3, 3, 50) << 50.0 << 150.0 << 1082;
    QTest::newRow("astroid: hypocycloid P=1 Q=4") << Params(Hypocycloid, 1, 4, 100) << -25.0 << 100.0 << 362;
    QTest::newRow("segment: hypocycloid Q=2P") << Params(Hypocycloid, 3, 6, 80) << -40.0 << 80.0 << 1082;
    QTest::newRow("point: hypocycloid P=Q") << Params(Hypocycloid, 2, 2, 60) << -60.0 << 60.0 << 722;
    QTest::newRow("inner P>Q: B negative") << Params(Hypotrochoid, 5, 2, 40, 7) << -100.0 << 67.0 << 1802;
    QTest::newRow("P=2 Q=4 traced twice") << Params(Epitrochoid, 2, 4, 100, 30) << 50.0 << 180.0 << 722;
    QTest::newRow("hypotrochoid P=Q d=0") << Params(Hypotrochoid, 4, 4, 30, 0) << -30.0 << 0.0 << 1442;
    // An empty family must also ignore the draw radius, as an epicycloid does: 100 + 50 + 50 =
    // 200, with no trace of the 999.
    QTest::newRow("selector empty draws an epicycloid") << Params(kIntNull, 1, 2, 100, 999) << 50.0 << 200.0 << 362;
  }

  void Families() {
    QFETCH(CurveParams, params);
    QFETCH(double, rollingRadius);
    QFETCH(double, extent);
    QFETCH(int, pointCount);
    const CurveGeometry g = GenerateCurve(params, 0, 0);
    QCOMPARE(g.rollingRadius, rollingRadius);
    QCOMPARE_NEAR(g.extent, extent, 1e-9);
    QCOMPARE(int(g.points.size()), pointCount);
    QCOMPARE(g.points.back(), g.points.front());
    for (const Pointf& pt : g.points) QVERIFY(std::hypot(pt.x, pt.y) <= extent + 1e-9);
  }

  void AstroidHasFourCusps() {
    const CurveGeometry g = GenerateCurve(Params(Hypocycloid, 1, 4, 100), 0, 0);
    // The cusps touch the base circle a quarter turn apart; midway between
    // them the curve stays well inside it.
    const Pointf cusps[] = {{100, 0}, {0, 100}, {-100, 0}, {0, -100}};
    // The 361 steps of this turn do not land on the quarter turns, so a cusp is missed by up to
    // half a degree. The pen slows down there and the gap grows with the square of the angle, 150
    // * 0.0087 * 0.0087 or about 0.011, which 0.05 covers.
    for (const Pointf& cusp : cusps) {
      double nearest = 1e9;
      for (const Pointf& pt : g.points)
        nearest = std::min(nearest, std::hypot(pt.x - cusp.x, pt.y - cusp.y));
      QVERIFY2(nearest < 0.05, qPrintable(QString::number(nearest)));
    }
    for (const Pointf& pt : g.points)
      if (std::abs(std::abs(pt.x) - std::abs(pt.y)) < 1) QVERIFY(std::hypot(pt.x, pt.y) < 51);  // R / 2 on the diagonals
  }

  // With Q = 2P, the centre's circle and the pen's circle both have radius 40 and turn opposite
  // ways, so the y parts cancel up to rounding and x runs from -80 to 80. With P = Q the centre's
  // circle has radius zero and the pen never leaves (60, 0).
  void DegenerateShapes() {
    const CurveGeometry segment = GenerateCurve(Params(Hypocycloid, 3, 6, 80), 0, 0);
    for (const Pointf& pt : segment.points) {
      QCOMPARE_NEAR(pt.y, 0.0, 1e-9);
      QVERIFY(std::abs(pt.x) <= 80 + 1e-9);
    }
    const CurveGeometry point = GenerateCurve(Params(Hypocycloid, 2, 2, 60), 0, 0);
    for (const Pointf& pt : point.points) {
      QCOMPARE(pt.x, 60.0);
      QCOMPARE(pt.y, 0.0);
    }
  }

  // The draw radius is taken from the first curve, not typed as 90 * 3 / 7, so both curves start
  // from the same double and the points can be compared with == instead of a tolerance. An outer
  // family is needed, as an inner one reports a negative radius.
  void TrochoidOnTheCircleIsTheCycloid() {
    const CurveGeometry cycloid = GenerateCurve(Params(Epicycloid, 3, 7, 90), 0, 0);
    const CurveGeometry trochoid =
        GenerateCurve(Params(Epitrochoid, 3, 7, 90, cycloid.rollingRadius), 0, 0);
    QVERIFY(cycloid.points == trochoid.points);
  }

  // R + r and the draw radius are both zero here, so fitting by dividing the room by the reach
  // would divide by zero and spoil the points.
  void ZeroExtentKeepsScaleOne() {
    CurveParams c = Params(Hypotrochoid, 4, 4, 30, 0);
    c.zoomToFit = true;
    const CurveGeometry g = GenerateCurve(c, 495, 450);
    QCOMPARE(g.extent, 0.0);
    for (const Pointf& pt : g.points) QVERIFY(std::isfinite(pt.x) && std::isfinite(pt.y));
  }

  // The extremes pull both ways: 1000:1 gives a rolling radius of 1e9 from a base of 1e6, while
  // the largest int for Q gives one of about 0.47, with the pen's angle turning millions of times
  // faster than the centre's.
  void LargestInputsStayFinite_data() {
    QTest::addColumn<CurveParams>("params");
    QTest::newRow("epi P=1000 Q=1 R=1e6") << Params(Epitrochoid, 1000, 1, 1e6, 1e6);
    QTest::newRow("hypo P=1000 Q=1 R=1e6") << Params(Hypotrochoid, 1000, 1, 1e6, 1e6);
    QTest::newRow("Q at its maximum") << Params(Epicycloid, 1000, 2147483647, 1e6);
  }

  void LargestInputsStayFinite() {
    QFETCH(CurveParams, params);
    for (bool zoom : {false, true}) {
      params.zoomToFit = zoom;
      // A view of one pixel has no room left once a margin is taken off, so this also covers a fit
      // with nothing to fit into.
      const CurveGeometry g = GenerateCurve(params, 1, 1);
      QCOMPARE(g.points.size(), size_t(360002));
      QVERIFY(std::isfinite(g.extent) && std::isfinite(g.rollingRadius));
      for (const Pointf& pt : g.points) QVERIFY(std::isfinite(pt.x) && std::isfinite(pt.y));
    }
  }

  void Normalise_data() {
    QTest::addColumn<CurveParams>("raw");
    QTest::addColumn<CurveParams>("expected");
    QTest::addColumn<QString>("corrected");  // the fields reported back

    using Edit = void (*)(CurveParams&);
    // Both edits start from the defaults, so a row states only what differs. The lambdas must
    // capture nothing, or they would not convert to the function pointer.
    auto row = [](const char* name, Edit raw, Edit expected, const char* corrected) {
      CurveParams r, e;
      raw(r);
      expected(e);
      QTest::newRow(name) << r << e << QString::fromLatin1(corrected);
    };
    auto none = [](CurveParams&) {};
    row("defaults untouched", none, none, "");
    row("P zero", [](CurveParams& c) { c.valueP = 0; }, [](CurveParams& c) { c.valueP = 1; }, "P");
    row("P negative", [](CurveParams& c) { c.valueP = -7; }, [](CurveParams& c) { c.valueP = 1; }, "P");
    row("P empty", [](CurveParams& c) { c.valueP = kIntNull; }, [](CurveParams& c) { c.valueP = 1; }, "P");
    // A value already on its bound is not a correction: only a changed field is reported, which
    // keeps this row apart from the ones above that also end at 1.
    row("P at minimum stays quiet", [](CurveParams& c) { c.valueP = 1; }, [](CurveParams& c) { c.valueP = 1; }, "");
    row("P above bound", [](CurveParams& c) { c.valueP = 5000; }, [](CurveParams& c) { c.valueP = kMaxValueP; }, "P");
    row("Q empty", [](CurveParams& c) { c.valueQ = kIntNull; }, [](CurveParams& c) { c.valueQ = 1; }, "Q");
    row("Q keeps its range", [](CurveParams& c) { c.valueQ = 2147483647; }, [](CurveParams& c) { c.valueQ = 2147483647; }, "");
    row("width zero", [](CurveParams& c) { c.penWidth = 0; }, [](CurveParams& c) { c.penWidth = 1; }, "W");
    row("width above bound", [](CurveParams& c) { c.penWidth = 99999; }, [](CurveParams& c) { c.penWidth = kMaxPenWidth; }, "W");
    row("base radius below 10", [](CurveParams& c) { c.baseRadius = 9.99; }, [](CurveParams& c) { c.baseRadius = 10; }, "R");
    row("base radius at 10 stays quiet", [](CurveParams& c) { c.baseRadius = 10; }, [](CurveParams& c) { c.baseRadius = 10; }, "");
    row("base radius empty", [](CurveParams& c) { c.baseRadius = kDoubleNull; }, [](CurveParams& c) { c.baseRadius = 10; }, "R");
    // NaN compares false with every bound and so would slip through a plain comparison; it must
    // end at the minimum, like an empty field. Infinity does have an order and goes to the
    // maximum.
    row("base radius NaN", [](CurveParams& c) { c.baseRadius = NAN; }, [](CurveParams& c) { c.baseRadius = 10; }, "R");
    row("base radius huge", [](CurveParams& c) { c.baseRadius = 1e307; }, [](CurveParams& c) { c.baseRadius = kMaxRadius; }, "R");
    row("draw radius negative", [](CurveParams& c) { c.drawRadius = -3; }, [](CurveParams& c) { c.drawRadius = 0; }, "D");
    row("draw radius infinite", [](CurveParams& c) { c.drawRadius = INFINITY; }, [](CurveParams& c) { c.drawRadius = kMaxRadius; }, "D");
    // A cycloid does not use the draw radius, so even an empty one stays as it is and goes
    // unreported.
    row("draw radius ignored for cycloids",
        [](CurveParams& c) { c.family = Hypocycloid; c.drawRadius = kDoubleNull; },
        [](CurveParams& c) { c.family = Hypocycloid; c.drawRadius = kDoubleNull; }, "");
    row("all empty at once",
        [](CurveParams& c) { c.valueP = c.valueQ = c.penWidth = kIntNull; c.baseRadius = c.drawRadius = kDoubleNull; },
        [](CurveParams& c) { c.valueP = c.valueQ = c.penWidth = 1; c.baseRadius = 10; c.drawRadius = 0; }, "PQWRD");
  }

  void Normalise() {
    QFETCH(CurveParams, raw);
    QFETCH(CurveParams, expected);
    QFETCH(QString, corrected);
    const NormalisedParams n = NormaliseParams(raw);
    QCOMPARE(n.params.valueP, expected.valueP);
    QCOMPARE(n.params.valueQ, expected.valueQ);
    QCOMPARE(n.params.penWidth, expected.penWidth);
    QCOMPARE(n.params.baseRadius, expected.baseRadius);
    QCOMPARE(n.params.drawRadius, expected.drawRadius);
    const ParamCorrections& c = n.corrections;
    // Letters are appended in the fixed order P, Q, W, R, D, and the strings in the table must
    // keep that order to match.
    QString reported;
    // A reported value is the one the field must show.
    if (c[kInputValueP]) reported += 'P';
    if (c[kInputValueQ]) reported += 'Q';
    if (c[kInputPenWidth]) reported += 'W';
    if (c[kInputBaseRadius]) reported += 'R';
    if (c[kInputDrawRadius]) reported += 'D';
    QCOMPARE(reported, corrected);
    // An absent correction falls back to the expected value and passes, since the letters above
    // have already settled which are present. A present one must equal the corrected parameter:
    // for P zero, the reported value must be 1.
    QCOMPARE(c[kInputValueP].value_or(expected.valueP), double(expected.valueP));
    QCOMPARE(c[kInputValueQ].value_or(expected.valueQ), double(expected.valueQ));
    QCOMPARE(c[kInputPenWidth].value_or(expected.penWidth), double(expected.penWidth));
    QCOMPARE(c[kInputBaseRadius].value_or(expected.baseRadius), double(expected.baseRadius));
    QCOMPARE(c[kInputDrawRadius].value_or(expected.drawRadius), double(expected.drawRadius));
  }
};

// Replaces allocation for the whole program, so the limit also reaches containers inside the code
// under test. By default the array form comes through here as well.
void* operator new(std::size_t size) {
  // A request of exactly the limit is let through. The value is atomic because other threads may
  // allocate meanwhile, and relaxed order is enough because no other data is handed over with it.
  if (size > largestAllowed.load(std::memory_order_relaxed)) throw std::bad_alloc();
  // malloc may answer a request for zero bytes with null, which would look like failure here,
  // while operator new must return a real pointer; hence at least one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Memory from the operator above comes from malloc, so both forms of delete must give it back with
// free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

// Runs the slots with no application object, so nothing tested here may rely on one or on its
// event loop.
QTEST_APPLESS_MAIN(TestCurve)
#include "test_curve.moc"
