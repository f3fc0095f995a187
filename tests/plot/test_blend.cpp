// A blend layer: its lines against the formula worked out here from the two
// guides' own points, the references it may not make, and the guides'
// indices as the list changes.
#include <QTest>
#include <cmath>
#include <new>
#include <numbers>

#include "close_enough.h"
#include "plot/animation.h"
#include "plot/blend_layer.h"
#include "plot/line_colors.h"
#include "plot/design.h"
#include "plot/render_plot.h"
#include "plot/rosette.h"
#include "plot_models.h"

Q_DECLARE_METATYPE(CurveParams)
Q_DECLARE_METATYPE(Blend)

namespace {

constexpr double kPi = std::numbers::pi;

// Layers 0 and 1 the guides (hidden), layer 2 the blend of them.
Design BlendDesign(const CurveParams& from, const CurveParams& to, const Blend& blend) {
  Design design;
  design.SetParams(0, from);
  design.Add();
  design.SetParams(1, to);
  design.Add();
  std::vector<Layer> layers = design.Layers();
  layers[0].visible = layers[1].visible = false;
  layers[2].blend = blend;
  design.Assign(layers, 2);
  return design;
}

// The guide's points as the design draws it alone.
std::vector<Pointf> Drawn(const CurveParams& params) {
  Design design;
  design.SetParams(0, params);
  return BuildDesignPlot(design, 0, 0).front().curves.front().points;
}

// The point at share u of a closed polyline's round: by its segments, or
// by its length.
Pointf Along(const std::vector<Pointf>& line, double u, bool byLength) {
  u -= std::floor(u);
  const size_t n = line.size() - 1;
  if (!byLength) {
    const double at = u * double(n);
    const size_t i = std::min(n - 1, size_t(at));
    const double f = at - double(i);
    return {line[i].x + f * (line[i + 1].x - line[i].x), line[i].y + f * (line[i + 1].y - line[i].y)};
  }
  double total = 0;
  for (size_t i = 0; i < n; ++i) total += std::hypot(line[i + 1].x - line[i].x, line[i + 1].y - line[i].y);
  double left = u * total;
  for (size_t i = 0; i < n; ++i) {
    const double d = std::hypot(line[i + 1].x - line[i].x, line[i + 1].y - line[i].y);
    if (left <= d || i == n - 1) {
      const double f = d > 0 ? std::min(1.0, left / d) : 0;
      return {line[i].x + f * (line[i + 1].x - line[i].x), line[i].y + f * (line[i + 1].y - line[i].y)};
    }
    left -= d;
  }
  return line.back();
}

Blend Steps(int steps, bool ends) {
  Blend b;
  b.steps = steps;
  b.ends = ends;
  return b;
}

Blend Waves(int waves, int lines, BlendShape shape, double loop) {
  Blend b;
  b.wave = true;
  b.waves = waves;
  b.lines = lines;
  b.shape = shape;
  b.loop = loop;
  return b;
}

}  // namespace

class TestBlend : public QObject {
  Q_OBJECT

 private slots:
  void LinesFollowTheGuides_data() {
    QTest::addColumn<Blend>("blend");
    QTest::addColumn<CurveParams>("to");
    Blend turned = Steps(7, true);
    turned.turnStep = 15;
    Blend byLength = Waves(5, 4, BlendShape::kSine, 0);
    byLength.by = BlendBy::kLength;
    Blend stepsByLength = Steps(4, false);
    stepsByLength.by = BlendBy::kLength;
    Blend turnedWave = Waves(3, 6, BlendShape::kTriangle, 0.5);
    turnedWave.turnStep = -20;
    const CurveParams ring = Params(Epitrochoid, 1, 12, 150, 20);
    const CurveParams other = Params(Hypotrochoid, 5, 9, 180, 40);  // another closing period and count
    QTest::newRow("steps with ends") << Steps(10, true) << ring;
    QTest::newRow("steps without ends") << Steps(5, false) << ring;
    QTest::newRow("two steps") << Steps(2, true) << ring;
    QTest::newRow("sine") << Waves(12, 8, BlendShape::kSine, 0) << ring;
    QTest::newRow("triangle") << Waves(7, 3, BlendShape::kTriangle, 0) << ring;
    QTest::newRow("loop") << Waves(6, 5, BlendShape::kSine, 1.5) << ring;
    QTest::newRow("turn") << turned << ring;
    QTest::newRow("turned triangle loop") << turnedWave << ring;
    QTest::newRow("wave by length") << byLength << other;
    QTest::newRow("steps by length") << stepsByLength << other;
    QTest::newRow("other period") << Steps(6, true) << other;
    CurveParams armed = Params(Epitrochoid, 1, 10, 120, 10);  // a curve with arms: drawn as any guide
    armed.arms = {Arm{15, 7, 0}, Arm{4, -13, 30}};
    QTest::newRow("guide with arms") << Waves(9, 4, BlendShape::kSine, 0.8) << armed;
  }
  void LinesFollowTheGuides() {
    QFETCH(Blend, blend);
    QFETCH(CurveParams, to);
    const CurveParams from = Params(Hypotrochoid, 3, 7, 110, 35);
    const std::vector<Pointf> f = Drawn(from), t = Drawn(to);
    const Design design = BlendDesign(from, to, blend);
    const DesignPlot plot = BuildDesignPlot(design, 0, 0);
    QCOMPARE(plot.size(), size_t(1));
    const PlotModel& model = plot.front();
    const int lines = blend.wave ? blend.lines : blend.steps;
    QCOMPARE(int(model.curves.size()), lines);
    size_t n = std::max(f.size(), t.size()) - 1;
    if (blend.wave) n = std::max(n, size_t(blend.waves) * 24 * (blend.loop > 0 ? 2 : 1));
    const bool byLength = blend.by == BlendBy::kLength;
    for (int k = 0; k < lines; ++k) {
      const std::vector<Pointf>& got = model.curves[size_t(k)].points;
      QCOMPARE(got.size(), n + 1);
      QVERIFY(got.front() == got.back());
      const double turn = k * blend.turnStep * kPi / 180;
      for (size_t j = 0; j < n; j += 7) {
        const double u = double(j) / double(n);
        double share = 0, at = u;
        if (blend.wave) {
          const double phase = blend.waves * u + double(k) / blend.lines;
          share = blend.shape == BlendShape::kSine ? (1 - std::cos(2 * kPi * phase)) / 2
                                                   : 1 - std::abs(1 - 2 * (phase - std::floor(phase)));
          at = u - blend.loop * std::sin(2 * kPi * phase) / (2 * kPi * blend.waves);
        } else {
          share = blend.ends ? double(k) / (blend.steps - 1) : double(k + 1) / (blend.steps + 1);
        }
        const Pointf a = Along(f, at, byLength), b = Along(t, at, byLength);
        const double x = a.x + share * (b.x - a.x), y = a.y + share * (b.y - a.y);
        // Counter-clockwise on a screen whose y grows down.
        const double ex = x * std::cos(turn) + y * std::sin(turn), ey = y * std::cos(turn) - x * std::sin(turn);
        QCOMPARE_NEAR(got[j].x, ex, 1e-7);
        QCOMPARE_NEAR(got[j].y, ey, 1e-7);
      }
    }
    // The lines never leave the larger guide's disc, which is the layer's.
    for (const PlotCurve& c : model.curves)
      for (const Pointf& p : c.points) QVERIFY(std::hypot(p.x, p.y) <= model.extent + 1e-9);
  }

  void ColoursShadeInOklab() {
    Blend b = Steps(5, true);
    b.lastLineColor = Color(0, 0, 255);
    CurveParams from = Params(Hypotrochoid, 3, 7, 110, 35);
    Design design = BlendDesign(from, Params(Epitrochoid, 1, 12, 150, 20), b);
    CurveParams p = design.At(2).params;
    p.lineColor = Color(255, 0, 0);
    design.SetParams(2, p);
    const DesignPlot plot = BuildDesignPlot(design, 0, 0);
    QCOMPARE(plot.front().curves.front().lineColor, Color(255, 0, 0));
    QCOMPARE(plot.front().curves.back().lineColor, Color(0, 0, 255));
    QCOMPARE(plot.front().curves[2].lineColor, MixOklab(Color(255, 0, 0), Color(0, 0, 255), 0.5));
  }

  // The layer's palette: a colour a line, or shaded along each line.
  void PaletteOfTheLayer() {
    Design design = BlendDesign(Params(Hypotrochoid, 3, 7, 110, 35), Params(Epitrochoid, 1, 12, 150, 20),
                                Waves(8, 4, BlendShape::kSine, 0));
    CurveParams p = design.At(2).params;
    p.lineColors.mode = LineColorMode::Copy;
    p.lineColors.stops = {Color(255, 0, 0), Color(0, 0, 255)};
    design.SetParams(2, p);
    DesignPlot plot = BuildDesignPlot(design, 0, 0);
    QCOMPARE(plot.front().curves.front().lineColor, Color(255, 0, 0));
    QCOMPARE(plot.front().curves.back().lineColor, Color(0, 0, 255));
    QVERIFY(!plot.front().curves.front().shade);
    p.lineColors.mode = LineColorMode::Length;
    design.SetParams(2, p);
    plot = BuildDesignPlot(design, 0, 0);
    for (const PlotCurve& c : plot.front().curves) {
      QVERIFY(c.shade);
      QVERIFY(c.shade->length > 0);
    }
    p.lineColors.mode = LineColorMode::Loop;
    design.SetParams(2, p);
    plot = BuildDesignPlot(design, 0, 0);
    QCOMPARE(plot.front().curves.front().shade->loops, 8);  // a loop a wave
    QCOMPARE(plot.front().curves.front().shade->loopStarts.size(), size_t(8));
  }

  // A guide that goes round itself is sampled over its closing period.
  void GuideOnceRound() {
    const CurveParams twice = Params(Hypotrochoid, 4, 6, 120, 30);  // P and Q share 2
    const std::vector<Pointf> line = GuideLine(BlendDesign(twice, twice, Steps(2, true)), 0, std::nullopt);
    const std::vector<Pointf> all = Drawn(twice);
    QVERIFY(line.size() < all.size() / 2 + 2);
    QVERIFY(line.front() == line.back());
    // The count before the build is the built one's.
    const Design design = BlendDesign(twice, Params(Hypotrochoid, 6, 9, 100, 20), Steps(3, true));
    int64_t points = 0;
    const DesignPlot plot = BuildDesignPlot(design, 0, 0);
    for (const PlotCurve& c : plot.front().curves) points += int64_t(c.points.size());
    QCOMPARE(CountPlotPoints(design).total, points);
  }

  // A blend of a blend starts from the inner blend's first line.
  void BlendOfABlend() {
    const CurveParams from = Params(Hypotrochoid, 3, 7, 110, 35), to = Params(Epitrochoid, 1, 12, 150, 20);
    Design design = BlendDesign(from, to, Steps(4, false));
    std::vector<Layer> layers = design.Layers();
    layers[2].visible = false;
    Layer outer = layers[1];
    outer.visible = true;
    outer.blend = Steps(3, true);
    outer.blend->from = 2;
    outer.blend->to = 1;
    layers.push_back(outer);
    design.Assign(layers, 3);
    QVERIFY(design.At(3).blend.has_value());
    const DesignPlot plot = BuildDesignPlot(design, 0, 0);
    const std::vector<Pointf> inner = GuideLine(design, 2, std::nullopt);
    Design innerOnly = BlendDesign(from, to, Steps(4, false));
    QCOMPARE(inner, BuildDesignPlot(innerOnly, 0, 0).front().curves.front().points);
    QCOMPARE(plot.front().curves.front().points.size(), inner.size());
    QCOMPARE(plot.front().curves.front().points[5], inner[5]);
    // Counted as built, the inner blend's samples carried through.
    QCOMPARE(CountPlotPoints(design).total, int64_t(3 * inner.size()));
  }

  // A long chain of blends, each of the two below it: every guide is
  // worked out once, not once for every way down to it.
  void ChainOfBlends() {
    Design design = BlendDesign(Params(Hypotrochoid, 3, 7, 110, 35), Params(Epitrochoid, 1, 12, 150, 20), Steps(3, true));
    std::vector<Layer> layers = design.Layers();
    for (int i = 3; i < 60; ++i) {
      Layer l = layers[2];
      l.visible = false;
      l.blend->from = i - 1;
      l.blend->to = i - 2;
      layers.push_back(l);
    }
    layers.back().visible = true;
    design.Assign(layers, 0);
    QVERIFY(design.At(59).blend);
    QCOMPARE(CountPlotPoints(design).largest, 2);
    const DesignPlot plot = BuildDesignPlot(design, 0, 0);
    QCOMPARE(plot.size(), size_t(2));
    QCOMPARE(plot.back().curves.size(), size_t(3));
  }

  void ReferencesRefused_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("text");
    QTest::newRow("itself") << 2 << 0 << "layer 3 blends itself";
    QTest::newRow("missing") << 0 << 7 << "layer 3 blends the layer of index 7, which the design does not have";
    QTest::newRow("negative") << -1 << 0 << "layer 3 blends the layer of index -1";
    QTest::newRow("circle") << 3 << 0 << "layer 3's blend comes back to itself through its guides";
  }
  void ReferencesRefused() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, text);
    Design design = BlendDesign(Params(Hypotrochoid, 3, 7, 110, 35), Params(Epitrochoid, 1, 12, 150, 20), Steps(3, true));
    design.Add();  // layer 3 blends layer 2 (a copy of the blend) and 0
    std::vector<Layer> layers = design.Layers();
    layers[3].blend->from = 2;
    layers[2].blend->from = from;
    layers[2].blend->to = to;
    const std::optional<BlendFault> fault = BlendReferenceFault(layers);
    QVERIFY(fault);
    QCOMPARE(fault->layer, 2);
    QVERIFY2(QString::fromStdString(fault->text).startsWith(text), fault->text.c_str());
    // The design never takes one: that blend is dropped, the rest kept.
    design.Assign(layers, 0);
    QVERIFY(!design.At(2).blend);
    QVERIFY(!BlendReferenceFault(design.Layers()));
  }

  void GuidesFollowTheList() {
    Design design = BlendDesign(Params(Hypotrochoid, 3, 7, 110, 35), Params(Epitrochoid, 1, 12, 150, 20), Steps(3, true));
    const auto guides = [&](int i) { return std::pair(design.At(i).blend->from, design.At(i).blend->to); };
    QVERIFY(design.MoveUp(0));  // the from-guide goes up one
    QCOMPARE(guides(2), std::pair(1, 0));
    QVERIFY(design.MoveDown(2));  // the blend itself goes down
    QCOMPARE(guides(1), std::pair(2, 0));
    QVERIFY(design.Select(0));
    QVERIFY(design.Add());  // a layer above layer 0: the others move up
    QCOMPARE(guides(2), std::pair(3, 0));
    QCOMPARE(design.At(1).blend, std::nullopt);
    QVERIFY(!design.Remove(0));  // a guide stays while a blend uses it
    QVERIFY(!design.Remove(3));
    QVERIFY(design.Remove(1));
    QCOMPARE(guides(1), std::pair(2, 0));
    QCOMPARE(BlendsUsing(design.Layers(), 2), std::vector<int>{1});
    QVERIFY(design.Remove(1));  // the blend goes, then its guides may
    QVERIFY(design.Remove(0));
    QVERIFY(!BlendReferenceFault(design.Layers()));
  }

  void PointsCountedAndRefused() {
    const CurveParams from = Params(Hypotrochoid, 3, 7, 110, 35), to = Params(Epitrochoid, 1, 12, 150, 20);
    const Design design = BlendDesign(from, to, Waves(100, 30, BlendShape::kSine, 0));
    const DesignPlot plot = BuildDesignPlot(design, 0, 0);
    int64_t points = 0;
    for (const PlotCurve& c : plot.front().curves) points += int64_t(c.points.size());
    QCOMPARE(CountPlotPoints(design).total, points);
    QCOMPARE(CountPlotPoints(design).largest, 2);
    // 400 steps of a curve of P = 1000 hold more points than a picture may.
    Blend many = Steps(400, true);
    const Design big = BlendDesign(Params(Hypotrochoid, 1000, 1, 110, 35), to, many);
    QVERIFY(CountPlotPoints(big).total > kMaxPlotPoints);
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, BuildDesignPlot(big, 0, 0));
  }

  void ZoomToFitHoldsTheBand() {
    const CurveParams from = Params(Hypotrochoid, 3, 7, 110, 35), to = Params(Epitrochoid, 1, 12, 150, 20);
    Design design = BlendDesign(from, to, Waves(10, 5, BlendShape::kSine, 2));
    design.zoomToFit = true;
    Design guide;
    guide.SetParams(0, to);
    guide.zoomToFit = true;
    QCOMPARE(DesignFitScale(design, 400, 300), DesignFitScale(guide, 400, 300));
    const DesignPlot plot = BuildDesignPlot(design, 400, 300);
    for (const PlotCurve& c : plot.front().curves)
      for (const Pointf& p : c.points) QVERIFY(std::hypot(p.x, p.y) <= 150 - 5);
    // The largest fit finds the same side as a plot built for it.
    const int fit = LargestFitWithin(design, 333);
    QVERIFY(fit > 0);
    QVERIFY(ExportImageSide(BuildDesignPlot(design, fit, fit)) <= 333);
  }

  // The animation draws the lines one after another, each along its
  // points, its pen at the end of what is drawn and no wheel to show.
  void AnimationDrawsLineAfterLine() {
    const Design design =
        BlendDesign(Params(Hypotrochoid, 3, 7, 110, 35), Params(Epitrochoid, 1, 12, 150, 20), Steps(4, true));
    const DesignPlot plot = BuildDesignPlot(design, 0, 0);
    QCOMPARE_NEAR(RollingTurns(plot.front()), 4.0, 1e-12);
    const std::vector<Pointf>& third = plot.front().curves[2].points;
    const DesignPlot frame = AnimationFrameDesign(plot, 0, 0.5 + 0.25 * 0.5);
    QCOMPARE(frame.size(), size_t(2));
    const PlotModel& drawn = frame[0];
    QCOMPARE(drawn.curves.size(), size_t(3));  // two lines whole, the third half
    QCOMPARE(drawn.curves[0].points, plot.front().curves[0].points);
    QCOMPARE(drawn.curves[1].points, plot.front().curves[1].points);
    const std::vector<Pointf>& half = drawn.curves[2].points;
    QVERIFY(half.size() >= third.size() / 2 && half.size() <= third.size() / 2 + 2);
    QCOMPARE(half[5], third[5]);
    // Only the pen's dot, where the drawn part ends.
    QCOMPARE(frame[1].curves.size(), size_t(1));
    const Pointf dot = frame[1].curves[0].points.front(), end = half.back();
    QVERIFY(std::hypot(dot.x - end.x, dot.y - end.y) < 10);
    QCOMPARE(AnimationFrameDesign(plot, 0, 1.0)[0].curves.size(), size_t(4));
  }

  void SameGuideCoincides() {
    const CurveParams from = Params(Hypotrochoid, 3, 7, 110, 35);
    Design same = BlendDesign(from, from, Steps(5, true));
    QVERIFY(BlendGuidesCoincide(same, 2));
    const DesignPlot plot = BuildDesignPlot(same, 0, 0);
    QCOMPARE(plot.front().curves[0].points, plot.front().curves[4].points);
    QVERIFY(!BlendGuidesCoincide(BlendDesign(from, Params(Epitrochoid, 1, 12, 150, 20), Steps(5, true)), 2));
  }
};

QTEST_APPLESS_MAIN(TestBlend)
#include "test_blend.moc"
