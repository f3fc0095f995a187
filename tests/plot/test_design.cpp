// The design: its layer operations, and the plots it builds.
#include <QStringList>
#include <QTest>

#include "close_enough.h"
#include "plot/design.h"
#include "plot/render_plot.h"

namespace {

// Applies "add", "remove N", "up N", "down N", "hide N", "show N",
// "select N", "rename N text" in turn; returns whether each was done.
QString Apply(Design& d, const QStringList& ops) {
  QString done;
  for (const QString& op : ops) {
    // Repeated spaces give empty parts rather than being merged, so "rename 0   Sky  " still has
    // "0" as its second word.
    const QStringList w = op.split(' ');
    // "add" carries no number; the 0 it gets here goes unused.
    const int n = w.size() > 1 ? w[1].toInt() : 0;
    bool ok = false;
    // An operation spelt differently from those below matches no branch and is marked '-', just
    // like a refused one.
    if (w[0] == "add") ok = d.Add();
    else if (w[0] == "remove") ok = d.Remove(n);
    else if (w[0] == "up") ok = d.MoveUp(n);
    else if (w[0] == "down") ok = d.MoveDown(n);
    else if (w[0] == "hide") ok = d.SetVisible(n, false);
    else if (w[0] == "show") ok = d.SetVisible(n, true);
    else if (w[0] == "select") ok = d.Select(n);
    else if (w[0] == "rename") ok = d.Rename(n, op.section(' ', 2).toStdString());
    // One mark per operation, in order. A refusal does not end the run, so the operations after it
    // act on whatever the design then holds.
    done += ok ? '+' : '-';
  }
  return done;
}

// "Curve 1|Curve 2*|-Curve 3": bottom first, the selected one starred,
// hidden ones marked with "-".
QString Describe(const Design& d) {
  QStringList names;
  for (int i = 0; i < d.Count(); ++i)
    names << (d.At(i).visible ? "" : "-") + QString::fromStdString(d.At(i).name) + (i == d.Selected() ? "*" : "");
  return names.join('|');
}

// The draw radius is half the base radius, so curves of one family differ in size alone and their
// extents can be told apart.
CurveParams Sized(double baseRadius, int32_t family = Epitrochoid) {
  CurveParams p;
  p.baseRadius = baseRadius;
  p.drawRadius = baseRadius / 2;
  p.family = family;
  return p;
}

// A design of these layers, each given as (family, P, Q, base radius,
// draw radius, pen, copies, turn step, scale step, track, straight).
struct FitLayer {
  int32_t family, p, q;
  double base, draw;
  int32_t pen = 1, copies = 1;
  double turn = 0, scale = 0;
  int32_t track = TrackCircle;
  double straight = 0;
};
Design DesignOf(const QList<FitLayer>& layers) {
  Design d;
  for (qsizetype i = 0; i < layers.size(); ++i) {
    if (i > 0) d.Add();
    const FitLayer& l = layers[i];
    CurveParams c;
    c.family = l.family;
    c.valueP = l.p;
    c.valueQ = l.q;
    c.baseRadius = l.base;
    c.drawRadius = l.draw;
    c.penWidth = l.pen;
    c.copies = l.copies;
    c.turnStep = l.turn;
    c.scaleStep = l.scale;
    c.track = l.track;
    c.trackStraight = l.straight;
    d.SetParams(int(i), c);
  }
  return d;
}

// The side of the picture Zoom to Fit makes for a view of `fit`.
int SideAtFit(Design d, int fit) {
  d.zoomToFit = true;
  return ExportImageSide(BuildDesignPlot(d, fit, fit));
}

}  // namespace

Q_DECLARE_METATYPE(FitLayer)

class TestDesign : public QObject {
  Q_OBJECT

 private slots:
  void Operations_data() {
    QTest::addColumn<QStringList>("ops");
    QTest::addColumn<QString>("done");
    QTest::addColumn<QString>("layers");
    QTest::newRow("a new design") << QStringList{} << "" << "Curve 1*";
    // Before the last add the layers are Curve 1*, Curve 2, Curve 3. The new one goes in at index
    // 1, not on top.
    QTest::newRow("add goes above the selected one and is selected")
        << QStringList{"add", "add", "select 0", "add"} << "++++" << "Curve 1|Curve 4*|Curve 2|Curve 3";
    QTest::newRow("the last layer stays") << QStringList{"remove 0"} << "-" << "Curve 1*";
    QTest::newRow("removing the selected top selects the new top")
        << QStringList{"add", "add", "remove 2"} << "+++" << "Curve 1|Curve 2*";
    QTest::newRow("removing the selected middle selects the one that moved in")
        << QStringList{"add", "add", "select 1", "remove 1"} << "++++" << "Curve 1|Curve 3*";
    // The selected index has to drop from 2 to 1, since the layers above the removed one move
    // down.
    QTest::newRow("removing one below keeps the selected layer")
        << QStringList{"add", "add", "remove 0"} << "+++" << "Curve 2|Curve 3*";
    // Unlike the row before, the old index 2 is still valid after the removal, but it now means
    // Curve 4. Merely limiting the index to the top layer would pass above and fail here.
    QTest::newRow("removing one below the selected middle keeps it")
        << QStringList{"add", "add", "add", "select 2", "remove 0"} << "+++++" << "Curve 2|Curve 3*|Curve 4";
    QTest::newRow("removing one above keeps the selected layer")
        << QStringList{"add", "add", "select 0", "remove 2"} << "++++" << "Curve 1*|Curve 2";
    // With a single layer, index 0 is both bottom and top, so it can move neither way; index 1 is
    // just past the end.
    QTest::newRow("out of range is refused")
        << QStringList{"remove 5", "up -1", "down 0", "up 0", "hide 3", "select 1", "rename 2 x"} << "-------"
        << "Curve 1*";
    // Curve 1 climbs from 0 to 1 to 2, is refused at the top, then comes back down to 1.
    QTest::newRow("up and down: the selection follows its layer")
        << QStringList{"add", "add", "select 0", "up 0", "up 1", "up 2", "down 2"} << "+++++-+"
        << "Curve 2|Curve 1*|Curve 3";
    QTest::newRow("moving another layer keeps the selection on its layer")
        << QStringList{"add", "add", "up 0"} << "+++" << "Curve 2|Curve 1|Curve 3*";
    QTest::newRow("hide and show")
        << QStringList{"add", "add", "hide 0", "hide 2", "show 2"} << "+++++" << "-Curve 1|Curve 2|Curve 3*";
    // The name is all the text after the second space, inner and trailing spaces included, so the
    // trimming tested is the design's own. The two refusals leave "Sky" in place.
    QTest::newRow("rename trims; blank refused")
        << QStringList{"rename 0   Sky  ", "rename 0  ", "rename 0 \t"} << "+--" << "Sky*";
    // Two layers remain before the last add, so a name made from the count would be a second Curve
    // 3. The freed Curve 2 is not reused either.
    QTest::newRow("new names skip taken ones")
        << QStringList{"add", "add", "remove 1", "add"} << "++++" << "Curve 1|Curve 3|Curve 4*";
  }

  void Operations() {
    QFETCH(QStringList, ops);
    QFETCH(QString, done);
    QFETCH(QString, layers);
    Design d;
    QCOMPARE(Apply(d, ops), done);
    QCOMPARE(Describe(d), layers);
  }

  // The drawn layer an animation draws: the selected one among the drawn,
  // or the top drawn one while the selected is hidden.
  void AnimatedIndex_data() {
    QTest::addColumn<QStringList>("ops");
    QTest::addColumn<int>("index");
    QTest::newRow("one layer") << QStringList{} << 0;
    QTest::newRow("the selected top") << QStringList{"add", "add"} << 2;
    QTest::newRow("the selected middle") << QStringList{"add", "add", "select 1"} << 1;
    // Curve 3 is at index 2 in the design, but at 1 once the hidden Curve 1 is left out.
    QTest::newRow("counted among the drawn") << QStringList{"add", "add", "hide 0"} << 1;
    QTest::newRow("selected hidden: the top drawn") << QStringList{"add", "add", "select 0", "hide 0"} << 1;
    QTest::newRow("nothing drawn") << QStringList{"add", "hide 0", "hide 1"} << -1;
  }
  void AnimatedIndex() {
    QFETCH(QStringList, ops);
    QFETCH(int, index);
    Design d;
    Apply(d, ops);
    QCOMPARE(d.AnimatedIndex(), index);
  }

  // A copy of the selected layer, its back fill off so the layers beneath
  // show through, everything else the same.
  void AddCopiesTheSelectedLayer() {
    Design d;
    CurveParams p = Sized(80, Hypotrochoid);
    p.valueP = 7;
    p.lineColor = Color(200, 0, 0);
    d.SetParams(0, p);
    // Hidden before the copy is made, to show that the copy is visible even when its source is
    // not.
    d.SetVisible(0, false);
    QVERIFY(d.Add());
    const Layer& copy = d.SelectedLayer();
    QVERIFY(copy.visible);
    QCOMPARE(copy.params.valueP, 7);
    QCOMPARE(copy.params.family, int32_t(Hypotrochoid));
    QCOMPARE(copy.params.lineColor, Color(200, 0, 0));
    QCOMPARE(copy.params.fillMain1, p.fillMain1);
    QVERIFY(copy.params.fillBack1.IsNull());
    QVERIFY(copy.params.fillBack2.IsNull());
    // Only the copy loses its back fill; the source keeps its own.
    QVERIFY(!d.At(0).params.fillBack1.IsNull());
  }

  void SetParamsCorrectsOneLayer() {
    Design d;
    d.Add();
    CurveParams raw;
    raw.valueP = 5000;
    raw.penWidth = 0;
    const ParamCorrections c = d.SetParams(1, raw);
    QCOMPARE(c[kInputValueP], std::optional<double>(kMaxValueP));
    QCOMPARE(c[kInputPenWidth], std::optional<double>(1));
    QCOMPARE(d.At(1).params.valueP, kMaxValueP);
    // Layer 0 still has the default P, so the correction reached layer 1 alone.
    QCOMPARE(d.At(0).params.valueP, 5);
  }

  // Visible layers only, bottom to top, named after their layers, each
  // drawn as its own curve.
  void PlotHoldsTheVisibleLayers() {
    Design d;
    d.SetParams(0, Sized(100));
    d.Add();
    // The added layer starts as a copy of the one below, so it needs its own size for the extents
    // to tell which layer was drawn.
    d.SetParams(1, Sized(50));
    d.Add();
    d.SetParams(2, Sized(30));
    d.SetVisible(1, false);
    const DesignPlot plot = BuildDesignPlot(d, 0, 0);
    QCOMPARE(plot.size(), size_t(2));
    QCOMPARE(plot[0].name, std::string("Curve 1"));
    QCOMPARE(plot[1].name, std::string("Curve 3"));
    QCOMPARE_NEAR(plot[0].extent, CurveExtent(Sized(100)), 0);
    QCOMPARE_NEAR(plot[1].extent, CurveExtent(Sized(30)), 0);
    QCOMPARE(plot[0].curves.size(), size_t(1));
  }

  // One scale for all: the largest visible disc fits the view, the others
  // keep their size against it. A hidden layer does not count.
  void ZoomFitsTheUnion_data() {
    QTest::addColumn<bool>("bigHidden");
    QTest::newRow("all shown") << false;
    QTest::newRow("the big one hidden") << true;
  }

  void ZoomFitsTheUnion() {
    QFETCH(bool, bigHidden);
    Design d;
    d.SetParams(0, Sized(40, Hypocycloid));
    d.Add();
    d.SetParams(1, Sized(300));
    d.Add();
    d.SetParams(2, Sized(120, Epicycloid));
    d.SetVisible(1, !bigHidden);
    d.zoomToFit = true;
    const DesignPlot plot = BuildDesignPlot(d, 700, 410);
    // The shorter side of the view decides, less 10 in all: (410 - 10) / 2 = 200.
    const double fitted = (410 - 10) / 2.0;
    const PlotModel* largest = &plot.front();
    for (const PlotModel& m : plot)
      if (m.extent > largest->extent) largest = &m;
    QCOMPARE_NEAR(largest->extent, fitted, 1e-9);
    // One common scale cancels out of the ratio, so the unzoomed extents give it. Only the middle
    // layer is ever hidden, so front and back are the same layers in both rows.
    const double ratio = CurveExtent(Sized(40, Hypocycloid)) / CurveExtent(Sized(120, Epicycloid));
    QCOMPARE_NEAR(plot.front().extent / plot.back().extent, ratio, 1e-12);
    // The export image holds the largest disc.
    QCOMPARE(ExportImageSide(plot), ExportImageSide(*largest));
    QVERIFY(ExportImageSide(plot) > ExportImageSide(plot.front()));

    d.zoomToFit = false;
    const DesignPlot unzoomed = BuildDesignPlot(d, 700, 410);
    // Without the zoom the view's size has no effect on the extent.
    QCOMPARE_NEAR(unzoomed.front().extent, CurveExtent(Sized(40, Hypocycloid)), 0);
  }

  // One layer zoomed is exactly the single curve zoomed, to the last bit.
  void OneLayerIsTheSingleCurve() {
    CurveParams p = Sized(145);
    // The single curve takes its zoom from the parameters, the plot from the design, so both flags
    // are set.
    p.zoomToFit = true;
    Design d;
    d.SetParams(0, p);
    d.zoomToFit = true;
    const DesignPlot plot = BuildDesignPlot(d, 495, 450);
    const CurveGeometry g = GenerateCurve(p, 495, 450);
    QCOMPARE(plot.at(0).extent, g.extent);
    QVERIFY(plot.at(0).curves.at(0).points == g.points);
  }

  // A picture of the side asked for, for every side in a run, whatever the
  // pen: its view scaled as Zoom to Fit does, its ink clear of the edge;
  // a side too small for the pen gives the smallest picture there is.
  void PlotOfSide_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("pen");
    QTest::newRow("thin pen") << int(Epitrochoid) << 1;
    QTest::newRow("cusps, thin pen") << int(Hypocycloid) << 1;
    QTest::newRow("cusps, wide pen") << int(Hypocycloid) << 20;
    QTest::newRow("two layers, wide pen") << int(Epitrochoid) << 51;
    // Its mitred joins reach past the margin the view would leave.
    QTest::newRow("loops, wide pen") << int(Epitrochoid) << 20;
  }
  void PlotOfSide() {
    QFETCH(int, family);
    QFETCH(int, pen);
    Design design;
    CurveParams p = design.At(0).params;
    p.family = family;
    if (family == Hypocycloid) {
      p.valueP = 3;
      p.valueQ = 7;
    }
    p.penWidth = pen;
    design.SetParams(0, p);
    if (pen > 50) {
      QVERIFY(design.Add());
      p.baseRadius = 300;
      design.SetParams(1, p);
    }
    QList<int> sides;
    for (int side = 300; side < 340; ++side) sides << side << side + 200;
    for (const int side : sides) {
      const SidedPlot sided = BuildDesignPlotOfSide(design, side);
      QCOMPARE(sided.side, side);
      QCOMPARE(ExportImageSide(sided.plot), side);
      // Drawn as Zoom to Fit draws that view.
      Design fitted = design;
      fitted.zoomToFit = true;
      QCOMPARE(sided.plot.front().extent, BuildDesignPlot(fitted, sided.view, sided.view).front().extent);
    }
    const SidedPlot tiny = BuildDesignPlotOfSide(design, 5);
    QVERIFY2(tiny.side > 5, qPrintable(QString::number(tiny.side)));
    QCOMPARE(tiny.view, kMinFitView);
  }

  // The largest fit whose picture is at most a side wide, worked out from
  // one plot, whatever scale it was built at: that fit's picture fits and
  // the next one's does not, as the plots built at each show.
  void LargestFitIsExact_data() {
    QTest::addColumn<QList<FitLayer>>("layers");
    QTest::addColumn<int>("side");
    const FitLayer plain{Epitrochoid, 5, 12, 145, 112};
    FitLayer wide = plain;
    wide.pen = 300;
    FitLayer rosette{Hypotrochoid, 7, 19, 100, 60, 3, 36, 10, 2};
    FitLayer oval{Hypocycloid, 3, 8, 80, 0, 9};
    oval.track = TrackOval;
    oval.straight = 120;
    FitLayer polygon{Epicycloid, 2, 5, 50, 0, 40};
    polygon.track = TrackPolygon;
    polygon.straight = 90;
    QTest::newRow("the first start's curve") << QList<FitLayer>{plain} << int(kMaxExportSide);
    QTest::newRow("a small side") << QList<FitLayer>{plain} << 537;
    QTest::newRow("a wide pen") << QList<FitLayer>{wide} << 2000;
    QTest::newRow("a rosette") << QList<FitLayer>{rosette} << 1501;
    QTest::newRow("an oval and a polygon, wide pens") << QList<FitLayer>{oval, polygon} << 1200;
    QTest::newRow("a layer of a large radius") << QList<FitLayer>{plain, {Hypotrochoid, 3, 7, 9000, 2000, 5}} << 800;
  }
  void LargestFitIsExact() {
    QFETCH(QList<FitLayer>, layers);
    QFETCH(int, side);
    const Design design = DesignOf(layers);
    const int fit = LargestFitWithin(design, side);
    QVERIFY(fit >= kMinFitView);
    QVERIFY2(SideAtFit(design, fit) <= side, qPrintable(QString::number(SideAtFit(design, fit))));
    if (fit < side) QVERIFY(SideAtFit(design, fit + 1) > side);
    // The command line's plot, unscaled or at the fit it was asked for.
    QCOMPARE(LargestFitWithin(design, side, BuildDesignPlot(design, 0, 0), std::nullopt), fit);
    Design fitted = design;
    fitted.zoomToFit = true;
    for (const int built : {kMinFitView, 3 * side})
      QCOMPARE(LargestFitWithin(design, side, BuildDesignPlot(fitted, built, built), built), fit);
  }
};

// Runs without a GUI application. The .moc include after it is needed because the Q_OBJECT class
// is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestDesign)
#include "test_design.moc"
