#include <QTest>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "close_enough.h"
#include "paint/buffer_painter.h"
#include "plot/animation.h"
#include "plot/design.h"
#include "plot/render_plot.h"
#include "plot_models.h"
#include "whole_picture.h"

Q_DECLARE_METATYPE(CurveParams)

namespace {

// Plain colours that nothing else in a frame uses: a blue line on a white
// disc, filled green.
CurveParams Plain() {
  CurveParams c;
  c.gradientFill = false;
  c.lineColor = Color(0, 0, 255);
  c.fillMain1 = Color(0, 255, 0);
  c.fillBack1 = Color(255, 255, 255);
  return c;
}

// The picture at the exported image's size.
ImageBuffer Render(PlotLayers model) {
  const int side = ExportImageSide(model);
  return WholePicture(model, side, side);
}

template <typename Test>
int Count(const ImageBuffer& image, Test test) {
  int n = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) n += test(image.Pixel(x, y)) ? 1 : 0;
  return n;
}

// Pixels within `tolerance` of `c` in every channel.
int CountNear(const ImageBuffer& image, ImageBuffer::Rgba c, int tolerance) {
  return Count(image, [&](ImageBuffer::Rgba p) {
    return std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance &&
           std::abs(p.b - c.b) <= tolerance;
  });
}

// The thin construction lines on white, anti-aliased: at least half covered.
int CountConstruction(const ImageBuffer& image) {
  return Count(image, [](ImageBuffer::Rgba p) {
    return p.r == kConstructionColor.Red() && p.g >= kConstructionColor.Green() && p.b < 128;
  });
}

// A layer of `copies` copies of Plain(), each turned `turn` degrees more,
// built as the window builds it.
PlotModel RosetteModel(int copies, double turn) {
  CurveParams c = Plain();
  c.copies = copies;
  c.turnStep = turn;
  Design design;
  design.SetParams(0, c);
  return BuildDesignPlot(design, 0, 0).at(0);
}

// Counter-clockwise on a screen whose y grows downwards.
Pointf Turned(Pointf p, double degrees) {
  const double a = degrees * std::numbers::pi / 180.0;
  return {p.x * std::cos(a) + p.y * std::sin(a), p.y * std::cos(a) - p.x * std::sin(a)};
}

}  // namespace

class TestAnimation : public QObject {
  Q_OBJECT

 private slots:
  // The circles, the arm and the traced part at a position that falls on
  // sample `sample`, or half a sample past it: worked out here from the
  // inputs alone.
  void FrameGeometry_data() {
    QTest::addColumn<CurveParams>("params");
    QTest::addColumn<int>("viewSide");  // Zoom to Fit to a square view; 0: off
    QTest::addColumn<int>("sample");
    QTest::addColumn<bool>("between");  // half a sample further
    const CurveParams defaults;
    QTest::newRow("defaults, start") << defaults << 0 << 0 << false;
    QTest::newRow("defaults, sample 1") << defaults << 0 << 1 << false;
    QTest::newRow("defaults, a quarter") << defaults << 0 << 450 << false;
    QTest::newRow("defaults, past a quarter") << defaults << 0 << 450 << true;
    QTest::newRow("defaults, last sample") << defaults << 0 << 1800 << false;
    QTest::newRow("hypotrochoid") << Params(Hypotrochoid, 3, 7, 145, 40) << 0 << 500 << false;
    QTest::newRow("hypotrochoid, between") << Params(Hypotrochoid, 3, 7, 145, 40) << 0 << 777 << true;
    QTest::newRow("epicycloid, zoomed") << Params(Epicycloid, 2, 5, 300, 0) << 400 << 300 << false;
    QTest::newRow("hypocycloid, rolling circle larger") << Params(Hypocycloid, 7, 3, 60, 0) << 0 << 1234 << true;
  }

  void FrameGeometry() {
    QFETCH(CurveParams, params);
    QFETCH(int, viewSide);
    QFETCH(int, sample);
    QFETCH(bool, between);
    const PlotModel model = BuiltModel(params, viewSide, viewSide);
    const PlotCurve& curve = model.curves.front();

    // The scale Zoom to Fit gave, from the extent it reached.
    const double inner = IsInner(params.family) ? -1.0 : 1.0;
    const double r0 = inner * params.valueP * params.baseRadius / params.valueQ;
    const double d0 = IsTrochoid(params.family) ? params.drawRadius : std::abs(r0);
    const double s = viewSide > 0 ? model.extent / (std::abs(params.baseRadius + r0) + d0) : 1.0;
    const double baseR = params.baseRadius * s, r = r0 * s, d = d0 * s;
    const int n = 360 * params.valueP + 1;
    const double position = (sample + (between ? 0.5 : 0.0)) / n;
    const double theta = position * 2 * std::numbers::pi * params.valueP;

    const RollingFrame f = FrameOf(curve, position);
    QCOMPARE_NEAR(f.theta, theta, 1e-9);
    QCOMPARE_NEAR(f.baseRadius, baseR, 1e-9);
    QCOMPARE_NEAR(f.rollingRadius, std::abs(r), 1e-9);
    // The rolling circle touches the base circle, outside or inside.
    QCOMPARE_NEAR(f.centre.x, (baseR + r) * std::cos(theta), 1e-7);
    QCOMPARE_NEAR(f.centre.y, (baseR + r) * std::sin(theta), 1e-7);
    QCOMPARE_NEAR(std::hypot(f.pen.x - f.centre.x, f.pen.y - f.centre.y), d, 1e-7);
    // The arm's angle turns B / r times as fast as the centre's.
    QCOMPARE_NEAR(f.pen.x, f.centre.x + d * std::cos((baseR + r) / r * theta), 1e-7);
    QCOMPARE_NEAR(f.pen.y, f.centre.y + d * std::sin((baseR + r) / r * theta), 1e-7);

    // The traced part: every sample up to the pen, then the pen. On a sample
    // the pen is that very point of the curve.
    QCOMPARE(f.traced.size(), size_t(sample + (between ? 2 : 1)));
    QCOMPARE(f.traced.back(), f.pen);
    for (int i = 0; i <= sample; ++i) QCOMPARE(f.traced[size_t(i)], curve.points[size_t(i)]);
    if (!between) QCOMPARE(f.pen, curve.points[size_t(sample)]);

    // The frame's arm: the only two-point line of the construction, from
    // the rolling circle's centre to the pen.
    const DesignPlot frame = AnimationFrameDesign(model, 0, position);
    const PlotCurve* arm = nullptr;
    for (const PlotCurve& c : frame.back().curves)
      if (c.points.size() == 2) arm = &c;
    QVERIFY(arm);
    QCOMPARE_NEAR(arm->points[0].x, (baseR + r) * std::cos(theta), 1e-7);
    QCOMPARE_NEAR(arm->points[0].y, (baseR + r) * std::sin(theta), 1e-7);
    QCOMPARE_NEAR(std::hypot(arm->points[1].x - arm->points[0].x, arm->points[1].y - arm->points[0].y), d, 1e-7);
  }

  // The back disc of the layer being drawn keeps its gradient: white at the
  // centre, going to black at the extent, where the gradient is off it is
  // white throughout.
  void FrameKeepsTheGradient_data() {
    QTest::addColumn<bool>("gradient");
    QTest::newRow("gradient") << true;
    QTest::newRow("plain") << false;
  }
  void FrameKeepsTheGradient() {
    QFETCH(bool, gradient);
    CurveParams c = Plain();
    c.gradientFill = gradient;
    c.fillBack1 = Color(255, 255, 255);
    c.fillBack2 = Color(0, 0, 0);
    const PlotModel model = BuiltModel(c);
    const ImageBuffer frame = Render(AnimationFrameDesign(model, 0, 0.0));
    const int centre = frame.Width() / 2;
    // Across from where the rolling circle starts, between the base circle
    // and the extent, where no line of the first frame passes.
    const double radius = (c.baseRadius + model.extent) / 2;
    const ImageBuffer::Rgba middle = frame.Pixel(centre, centre);
    const ImageBuffer::Rgba outer = frame.Pixel(centre - int(radius), centre);
    QCOMPARE(int(middle.r), 255);
    const int expected = gradient ? int(std::lround(255 * (1 - radius / model.extent))) : 255;
    QVERIFY2(std::abs(int(outer.r) - expected) <= 12 && outer.r == outer.g && outer.g == outer.b,
             qPrintable(QStringLiteral("%1 %2 %3, expected %4").arg(outer.r).arg(outer.g).arg(outer.b).arg(expected)));
  }

  // On a track the wheel touches the track all the way round, the arm as
  // long as ever, the centre moving on without a jump at the joints; the
  // traced part is the curve's samples up to the pen; the track is drawn
  // where the base circle is.
  void RollsAroundATrack_data() {
    QTest::addColumn<CurveParams>("params");
    QTest::addColumn<double>("turn");
    const CurveParams oval = TrackParams(Epitrochoid, 3, 8, 100, 70, TrackOval, 90);
    const CurveParams pentagon = TrackParams(Hypotrochoid, 2, 9, 120, 30, TrackPolygon, 40, 5);
    QTest::newRow("oval") << oval << 0.0;
    QTest::newRow("pentagon") << pentagon << 0.0;
    QTest::newRow("pentagon, turned copy") << pentagon << 25.0;
  }
  void RollsAroundATrack() {
    QFETCH(CurveParams, params);
    QFETCH(double, turn);
    PlotModel model;
    model.Replace(params, GenerateTurnedCurve(NormaliseParams(params).params, std::nullopt, turn));
    const PlotCurve& curve = model.curves.front();
    const RollingCircle& rc = curve.rolling;
    const std::vector<Pointf> outline = rc.Outline();
    QVERIFY(outline.size() > 10);
    const auto fromTrack = [&](Pointf p) {
      double nearest = std::numeric_limits<double>::max();
      for (size_t i = 0; i + 1 < outline.size(); ++i) {
        const Pointf a = outline[i], b = outline[i + 1];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        nearest = std::min(nearest, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
      }
      return nearest;
    };
    const double r = std::abs(rc.rollingRadius), d = rc.armLength;
    const int steps = 1500;
    const double longest = rc.Path()->Perimeter() * params.valueP / steps * (1 + r / rc.baseRadius) * 1.01;
    Pointf before = FrameOf(curve, 0).centre;
    for (int k = 0; k <= steps; ++k) {
      const RollingFrame f = FrameOf(curve, double(k) / steps);
      QVERIFY2(std::abs(fromTrack(f.centre) - r) < 0.02, qPrintable(QString::number(k)));  // the outline is chords
      QCOMPARE_NEAR(std::hypot(f.pen.x - f.centre.x, f.pen.y - f.centre.y), d, 1e-7);
      QVERIFY(std::hypot(f.centre.x - before.x, f.centre.y - before.y) <= longest);
      before = f.centre;
      if (k == steps) continue;
      // The samples at angles up to the wheel's, then the pen.
      size_t done = 0;
      while (done < size_t(rc.samples) && rc.SampleAngle(int32_t(done)) <= f.theta) ++done;
      QVERIFY(f.traced.size() == done || f.traced.size() == done + 1);
      for (size_t i = 0; i < done; ++i) QCOMPARE(f.traced[i], curve.points[i]);
      QCOMPARE(f.traced.back(), f.pen);
    }
    const DesignPlot frame = AnimationFrameDesign(model, 0, 0.3);
    QVERIFY(frame.back().curves.front().points == outline);
  }

  void PositionsOutsideAreClamped_data() {
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("clamped");
    QTest::newRow("negative") << -0.5 << 0.0;
    QTest::newRow("past the end") << 7.0 << 1.0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 1.0;
    QTest::newRow("inside") << 0.25 << 0.25;
  }
  void PositionsOutsideAreClamped() {
    QFETCH(double, position);
    QFETCH(double, clamped);
    QCOMPARE(ClampPosition(position), clamped);
    const PlotModel model = BuiltModel();
    QCOMPARE(FrameOf(model.curves.front(), position).theta,
             FrameOf(model.curves.front(), clamped).theta);
  }

  // The first frame shows the circles on the back disc and no curve; one
  // in the middle part of the line, still unfilled; the last is the
  // finished plot to the pixel.
  void FirstMiddleAndLastFrames() {
    const PlotModel model = BuiltModel(Plain());
    const ImageBuffer finished = *RenderPlotImage(model);
    const ImageBuffer::Rgba blue{0, 0, 255, 255}, green{0, 255, 0, 255};
    const ImageBuffer::Rgba dot{kPenDotColor.Red(), kPenDotColor.Green(), kPenDotColor.Blue(), 255};

    const ImageBuffer first = Render(AnimationFrameDesign(model, 0, 0.0));
    QCOMPARE(CountNear(first, blue, 40), 0);
    QCOMPARE(CountNear(first, green, 40), 0);
    // The base circle alone is 2 pi 145 pixels long.
    QVERIFY2(CountConstruction(first) > 900, qPrintable(QString::number(CountConstruction(first))));
    QVERIFY(CountNear(first, dot, 2) > 20);

    const ImageBuffer middle = Render(AnimationFrameDesign(model, 0, 0.5));
    const int lineHalf = CountNear(middle, blue, 40);
    // The fill covers half the line once it comes: compare with the frame
    // just before the end.
    const int lineWhole = CountNear(Render(AnimationFrameDesign(model, 0, 0.9999)), blue, 40);
    QVERIFY2(lineHalf > lineWhole / 4 && lineHalf < lineWhole * 3 / 4,
             qPrintable(QStringLiteral("%1 of %2 line pixels").arg(lineHalf).arg(lineWhole)));
    QCOMPARE(CountNear(middle, green, 40), 0);
    QVERIFY(CountNear(finished, green, 40) > 1000);

    const ImageBuffer last = Render(AnimationFrameDesign(model, 0, 1.0));
    QCOMPARE(last.Width(), finished.Width());
    QVERIFY(std::equal(last.Data(), last.Data() + size_t(last.Stride()) * last.Height(),
                       finished.Data()));
  }

  // In a design the rolling layer is traced in its place, the others stand
  // as they are, and the circles go over every layer: here a top layer's
  // opaque back disc covers the whole bottom layer, which rolls.
  void DesignFrames_data() {
    QTest::addColumn<int>("rolling");
    QTest::newRow("the covered bottom layer rolls") << 0;
    QTest::newRow("the top layer rolls") << 1;
  }
  void DesignFrames() {
    QFETCH(int, rolling);
    CurveParams bottom = Plain();
    bottom.baseRadius = 60;  // well inside the top layer's disc
    bottom.drawRadius = 10;
    bottom.lineColor = Color(255, 0, 0);
    CurveParams top = Plain();
    top.fillBack1 = Color(255, 255, 0);
    const DesignPlot layers{BuiltModel(bottom), BuiltModel(top)};
    const ImageBuffer finished = *RenderPlotImage(layers);

    // The end is the finished picture itself.
    const DesignPlot end = AnimationFrameDesign(layers, size_t(rolling), 1.0);
    QCOMPARE(end.size(), size_t(2));
    const ImageBuffer last = Render(end);
    QVERIFY(std::equal(last.Data(), last.Data() + size_t(last.Stride()) * last.Height(), finished.Data()));

    const DesignPlot frame = AnimationFrameDesign(layers, size_t(rolling), 0.5);
    QCOMPARE(frame.size(), size_t(3));
    // The other layer as it stands.
    const size_t other = 1 - size_t(rolling);
    QCOMPARE(frame[other].curves.size(), layers[other].curves.size());
    QVERIFY(frame[other].curves[0].points == layers[other].curves[0].points);
    QCOMPARE(frame[other].fillBack1, layers[other].fillBack1);
    // The rolling one keeps its back disc under the layers above it.
    QCOMPARE(frame[size_t(rolling)].fillBack1, layers[size_t(rolling)].fillBack1);
    QVERIFY(frame[size_t(rolling)].curves.front().fillMain1.IsNull());
    // The construction on top, covering nothing.
    QVERIFY(frame.back().fillBack1.IsNull());
    QVERIFY(frame.back().name.empty());

    const ImageBuffer middle = Render(frame);
    // The whole base circle shows, over the yellow disc too.
    QVERIFY2(CountConstruction(middle) > 300, qPrintable(QString::number(CountConstruction(middle))));
    const ImageBuffer::Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    // The bottom curve stays under the top layer's disc, as it ends up.
    QCOMPARE(CountNear(finished, red, 40), 0);
    QCOMPARE(CountNear(middle, red, 40), 0);
    const int topLine = CountNear(middle, blue, 40);
    const int topLineNearEnd = CountNear(Render(AnimationFrameDesign(layers, size_t(rolling), 0.9999)), blue, 40);
    if (rolling == 0) {
      QVERIFY(std::abs(topLine - topLineNearEnd) < 100);  // the top line whole, bar the circles over it
    } else {
      QVERIFY2(topLine > topLineNearEnd / 4 && topLine < topLineNearEnd * 3 / 4,
               qPrintable(QStringLiteral("%1 of %2 line pixels").arg(topLine).arg(topLineNearEnd)));
    }
  }

  // Past the last layer nothing rolls: the layers as they stand.
  void NoSuchLayerRolls() {
    const DesignPlot layers{BuiltModel()};
    const DesignPlot frame = AnimationFrameDesign(layers, 1, 0.5);
    QCOMPARE(frame.size(), size_t(1));
    QVERIFY(frame[0].curves[0].points == layers[0].curves[0].points);
  }

  // A rosette's copies roll one after another: copy k over [k / N, (k + 1) / N]
  // with its own circle; the ones before it finished, the ones after it not
  // drawn. The pen of a copy that differs only by its turn is copy 0's pen,
  // turned.
  void RosetteRollsItsCopiesInTurn_data() {
    QTest::addColumn<int>("copies");
    QTest::addColumn<double>("position");
    QTest::addColumn<int>("copy");          // the one rolling
    QTest::addColumn<double>("ownPosition");  // of its own trace
    QTest::newRow("one copy, start") << 1 << 0.0 << 0 << 0.0;
    QTest::newRow("one copy, middle") << 1 << 0.3 << 0 << 0.3;
    QTest::newRow("three, start") << 3 << 0.0 << 0 << 0.0;
    QTest::newRow("three, half the first") << 3 << 1.0 / 6 << 0 << 0.5;
    QTest::newRow("three, middle one halfway") << 3 << 0.5 << 1 << 0.5;
    QTest::newRow("three, last one at seven tenths") << 3 << 0.9 << 2 << 0.7;
    QTest::newRow("three, just before the end") << 3 << 0.99999 << 2 << 0.99997;
    QTest::newRow("thirty-six, a quarter") << 36 << 0.25 << 9 << 0.0;
    QTest::newRow("thirty-six, past a quarter") << 36 << 0.2625 << 9 << 0.45;
  }
  void RosetteRollsItsCopiesInTurn() {
    QFETCH(int, copies);
    QFETCH(double, position);
    QFETCH(int, copy);
    QFETCH(double, ownPosition);
    const double turn = 7.5;
    const PlotModel model = RosetteModel(copies, turn);
    QCOMPARE(model.curves.size(), size_t(copies));

    const RosettePosition at = CopyAt(size_t(copies), position);
    QCOMPARE(at.copy, size_t(copy));
    QCOMPARE_NEAR(at.position, ownPosition, 1e-9);

    const DesignPlot frame = AnimationFrameDesign(model, 0, position);
    QCOMPARE(frame.size(), size_t(2));
    const std::vector<PlotCurve>& drawn = frame[0].curves;
    // The copies before it as they end up, fills and all.
    QVERIFY(drawn.size() == size_t(copy) || drawn.size() == size_t(copy) + 1);
    for (int k = 0; k < copy; ++k) {
      QVERIFY(drawn[size_t(k)].points == model.curves[size_t(k)].points);
      QCOMPARE(drawn[size_t(k)].fillMain1, model.curves[size_t(k)].fillMain1);
    }
    // The rolling one traced from its own start, unfilled.
    const RollingFrame own = FrameOf(model.curves.front(), ownPosition);
    const Pointf pen = Turned(own.pen, turn * copy);
    if (drawn.size() > size_t(copy)) {
      const PlotCurve& traced = drawn.back();
      QVERIFY(traced.fillMain1.IsNull());
      QCOMPARE(traced.points.front(), model.curves[size_t(copy)].points.front());
      QCOMPARE_NEAR(traced.points.back().x, pen.x, 1e-6);
      QCOMPARE_NEAR(traced.points.back().y, pen.y, 1e-6);
    }
    // One set of circles: the rolling copy's, its arm ending at its pen.
    const std::vector<PlotCurve>& construction = frame[1].curves;
    QCOMPARE(construction.size(), size_t(5));
    const std::vector<Pointf>& arm = construction[2].points;
    QCOMPARE(arm.size(), size_t(2));
    QCOMPARE_NEAR(arm[1].x, pen.x, 1e-6);
    QCOMPARE_NEAR(arm[1].y, pen.y, 1e-6);
    const Pointf centre = Turned(own.centre, turn * copy);
    QCOMPARE_NEAR(arm[0].x, centre.x, 1e-6);
    QCOMPARE_NEAR(arm[0].y, centre.y, 1e-6);
  }

  // The end of a rosette's roll is its finished picture to the pixel.
  void RosetteEndsFinished() {
    const PlotModel model = RosetteModel(12, 30);
    const DesignPlot end = AnimationFrameDesign(model, 0, 1.0);
    QCOMPARE(end.size(), size_t(1));
    const ImageBuffer finished = *RenderPlotImage(model);
    const ImageBuffer last = Render(end);
    QCOMPARE(last.Width(), finished.Width());
    QVERIFY(std::equal(last.Data(), last.Data() + size_t(last.Stride()) * last.Height(), finished.Data()));
  }

  // The speed is in turns of the rolling circle: a rosette takes as many
  // turns as its copies make one after another.
  void SpeedCountsEveryCopysTurns_data() {
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("p");
    QTest::addColumn<double>("turns");
    QTest::newRow("the defaults") << 1 << 5 << 5.0;
    QTest::newRow("P 1") << 1 << 1 << 1.0;
    QTest::newRow("three copies of P 1") << 3 << 1 << 3.0;
    QTest::newRow("thirty-six of the defaults") << 36 << 5 << 180.0;
  }
  void SpeedCountsEveryCopysTurns() {
    QFETCH(int, copies);
    QFETCH(int, p);
    QFETCH(double, turns);
    CurveParams c;
    c.valueP = p;
    c.copies = copies;
    c.turnStep = 10;
    Design design;
    design.SetParams(0, c);
    QCOMPARE_NEAR(RollingTurns(BuildDesignPlot(design, 0, 0).at(0)), turns, 1e-9);
  }

  // The frame of a dense curve takes the samples it needs and no more.
  void DenseCurve() {
    CurveParams c;
    c.valueP = 1000;
    c.valueQ = 1007;
    const PlotModel model = BuiltModel(c);
    const DesignPlot frame = AnimationFrameDesign(model, 0, 0.25);
    size_t traced = 0;
    for (const PlotCurve& curve : frame.at(0).curves)
      if (curve.lineColor == c.lineColor) traced = curve.points.size();
    QCOMPARE(traced, size_t(90000) + 2);  // samples 0 to 90000, then the pen
  }
};

QTEST_GUILESS_MAIN(TestAnimation)
#include "test_animation.moc"
