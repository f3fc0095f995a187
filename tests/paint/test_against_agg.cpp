#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "paint/buffer_painter.h"
#include "paint/image_buffer.h"
#include "plot/curve.h"
#include "plot/design.h"
#include "plot/plot_model.h"
#include "plot/render_plot.h"
#include "paint/agg_reference_painter.h"
#include "seeded_random.h"

// Our rasterizer against AGG's own (rasterizer_scanline_aa with scanline_u8
// and render_scanlines_aa, the same stroker and span generators) on seeded
// random plots: all four curve families, pens 1 to 1000, scales 1 and 1.5,
// painted whole and in bands of rows that share their shapes.
namespace {

// What the two may differ by: nothing. Both run the same cell algorithm on
// the same fixed-point edges; the clipper's vertex dropping, the edges that
// skip the clipper, the covered rows and the bands' left-out stroke pieces
// must not change a pixel.
constexpr int kMaxChannelDifference = 0;

constexpr int kScenes = 60;

struct Scene {
  CurveParams params;
  PlotModel model;
  int width = 0, height = 0;
  double scale = 1;
  int bandRows = 0;  // 0: painted whole
};

Scene RandomScene(uint64_t seed) {
  SeededRandom r(seed);
  CurveParams p;
  p.family = int32_t(seed % 4);
  // Pens up to 1000 on curves of few points, thin pens on dense curves: AGG
  // stores every cell, and a wide pen on a dense curve makes billions.
  p.penWidth = RandomPen(r);
  p.valueP = p.penWidth > 30 ? r.Int(1, 12) : (r.Chance(15) ? r.Int(100, 400) : r.Int(1, 40));
  // A dense ring under a wide pen in a small view: the rows the pen surely
  // covers are taken as covered.
  const bool denseWide = r.Chance(25);
  if (denseWide) {
    p.penWidth = r.Int(40, 1000);
    p.valueP = r.Int(30, 120);
  }
  p.valueQ = r.Int(1, 60);
  RandomLook(r, p);
  const CurveParams params = NormaliseParams(p).params;
  Scene scene;
  scene.width = denseWide ? r.Int(60, 120) : r.Int(60, 260);
  scene.height = denseWide ? r.Int(60, 120) : r.Int(60, 260);
  scene.scale = r.Chance(50) ? 1.0 : 1.5;
  scene.bandRows = r.Chance(50) ? 0 : r.Int(1, 90);
  scene.params = params;
  scene.model.Replace(params, GenerateCurve(params, scene.width, scene.height));
  return scene;
}

ImageBuffer PaintOurs(const Scene& s) {
  ImageBuffer image(int(s.width * s.scale), int(s.height * s.scale));
  PaintWorkspace workspace;
  if (s.bandRows == 0) {
    BufferPainter painter(image, s.scale, &workspace);
    RenderPlot(painter, s.model, s.width, s.height);
    return image;
  }
  SharedShapes shared;
  for (int top = 0; top < image.Height(); top += s.bandRows) {
    BufferPainter painter(image, s.scale, &workspace);
    painter.SetRows(top, top + s.bandRows);
    painter.ShareShapes(&shared);
    RenderPlot(painter, s.model, s.width, s.height);
  }
  return image;
}

ImageBuffer PaintAgg(const Scene& s) {
  ImageBuffer image(int(s.width * s.scale), int(s.height * s.scale));
  AggReferencePainter painter(image, s.scale);
  RenderPlot(painter, s.model, s.width, s.height);
  return image;
}

}  // namespace

class TestAgainstAgg : public QObject {
  Q_OBJECT

 private slots:
  void SamePixelsAsAgg_data() {
    QTest::addColumn<quint64>("firstSeed");
    for (int i = 0; i < kScenes; i += 10) {
      QTest::newRow(qPrintable(QStringLiteral("seeds %1 to %2").arg(i + 1).arg(i + 10))) << quint64(i + 1);
    }
  }
  void SamePixelsAsAgg() {
    QFETCH(quint64, firstSeed);
    for (uint64_t seed = firstSeed; seed < firstSeed + 10; ++seed) {
      const Scene scene = RandomScene(seed);
      const ImageBuffer ours = PaintOurs(scene);
      const ImageBuffer agg = PaintAgg(scene);
      int worst = 0;
      size_t differing = 0;
      for (int y = 0; y < ours.Height(); ++y) {
        for (int x = 0; x < ours.Width(); ++x) {
          const ImageBuffer::Rgba a = ours.Pixel(x, y), b = agg.Pixel(x, y);
          const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b),
                                  std::abs(a.a - b.a)});
          worst = std::max(worst, d);
          differing += d != 0;
        }
      }
      const CurveParams& p = scene.params;
      QVERIFY2(worst <= kMaxChannelDifference,
               qPrintable(QStringLiteral("seed %1 (family %2, P %3, Q %4, pen %5, scale %6, bands %7): "
                                         "%8 pixels differ, by up to %9")
                              .arg(seed).arg(p.family).arg(p.valueP).arg(p.valueQ).arg(p.penWidth)
                              .arg(scene.scale).arg(scene.bandRows).arg(differing).arg(worst)));
    }
  }

  // A rosette of long copies painted in thin bands that share their shapes,
  // where each band leaves out the runs of points far beyond its rows: the
  // same bytes as the rosette painted whole.
  void RosetteInBandsAsWhole_data() {
    QTest::addColumn<int>("pen");
    QTest::addColumn<int>("bandRows");
    QTest::addColumn<double>("scale");
    QTest::newRow("pen 1, bands of 9") << 1 << 9 << 1.0;
    QTest::newRow("pen 2, bands of 16, scale 1.5") << 2 << 16 << 1.5;
    QTest::newRow("pen 5, bands of 40") << 5 << 40 << 1.0;
  }
  void RosetteInBandsAsWhole() {
    QFETCH(int, pen);
    QFETCH(int, bandRows);
    QFETCH(double, scale);
    // Few enough loops that no pixel is covered by so many strokes that
    // one stroke more or less could not show.
    constexpr int kWidth = 300, kHeight = 240;
    CurveParams raw;
    raw.valueP = 14;
    raw.valueQ = 15;
    raw.penWidth = pen;
    raw.copies = 3;
    raw.turnStep = 7;
    Design design;
    design.SetParams(0, raw);
    const DesignPlot plot = BuildDesignPlot(design, kWidth, kHeight);
    ImageBuffer whole(int(kWidth * scale), int(kHeight * scale));
    {
      BufferPainter painter(whole, scale);
      RenderPlot(painter, plot, kWidth, kHeight);
    }
    ImageBuffer banded(whole.Width(), whole.Height());
    SharedShapes shared;
    for (int top = 0; top < banded.Height(); top += bandRows) {
      BufferPainter painter(banded, scale);
      painter.SetRows(top, top + bandRows);
      painter.ShareShapes(&shared);
      RenderPlot(painter, plot, kWidth, kHeight);
    }
    size_t differing = 0;
    for (int y = 0; y < whole.Height(); ++y) {
      differing += std::memcmp(whole.Row(y), banded.Row(y), size_t(whole.Width()) * 4) != 0;
    }
    QCOMPARE(differing, size_t(0));
  }

  // One long polyline going to and fro along rows every few pixels, its
  // points a third of a pixel apart, so that runs of it lie just beyond
  // each band's rows, as far as the stroke reaches and a little farther:
  // stroked and filled in bands that share their shapes, the same bytes as
  // painted whole.
  void CloseRunsInBandsAsWhole_data() {
    QTest::addColumn<double>("pen");
    QTest::addColumn<int>("bandRows");
    QTest::newRow("pen 1, bands of 7") << 1.0 << 7;
    QTest::newRow("pen 3, bands of 20") << 3.0 << 20;
    QTest::newRow("pen 6.5, bands of 30") << 6.5 << 30;
  }
  void CloseRunsInBandsAsWhole() {
    QFETCH(double, pen);
    QFETCH(int, bandRows);
    constexpr int kWidth = 200, kHeight = 150;
    // From the middle row up past the top, then from below the middle down
    // past the bottom:
    // the topmost and the lowest points lie far inside the polyline, where
    // a band far from them leaves them out (and the shape's bounds must
    // not change with them).
    std::vector<int> lines;
    const int count = int((kHeight - 3) / 2.9);
    for (int line = count / 2; line >= -6; --line) lines.push_back(line);
    for (int line = count / 2 + 1; line < count + 6; ++line) lines.push_back(line);
    std::vector<Pointf> points;
    for (const int line : lines) {
      const double y = 3 + line * 2.9;
      // Past the sides, where the edges are clipped.
      for (int k = 0; k <= 690; ++k) {
        const double x = line % 2 == 0 ? -15 + k / 3.0 : 215 - k / 3.0;
        points.push_back({x, y + 0.8 * std::sin(x / 4.0 + line)});
      }
    }
    auto paint = [&](BufferPainter& painter) {
      painter.Clear(Color(255, 255, 255));
      painter.NextStrokeWidth(pen);
      painter.Polyline(points);
      painter.Stroke(pen, Color(0, 0, 128));
      painter.EvenOdd(true);
      painter.Fill(Color(0, 200, 0));
    };
    ImageBuffer whole(kWidth, kHeight);
    {
      BufferPainter painter(whole);
      paint(painter);
    }
    ImageBuffer banded(kWidth, kHeight);
    SharedShapes shared;
    for (int top = 0; top < kHeight; top += bandRows) {
      BufferPainter painter(banded);
      painter.SetRows(top, top + bandRows);
      painter.ShareShapes(&shared);
      paint(painter);
    }
    size_t differing = 0;
    for (int y = 0; y < kHeight; ++y) {
      differing += std::memcmp(whole.Row(y), banded.Row(y), size_t(kWidth) * 4) != 0;
    }
    QCOMPARE(differing, size_t(0));
  }
};

QTEST_APPLESS_MAIN(TestAgainstAgg)
#include "test_against_agg.moc"
