#include <QTest>

#include <atomic>
#include <cmath>

#include "paint/buffer_painter.h"
#include "paint/image_buffer.h"
#include "plot/band_renderer.h"
#include "plot/curve.h"
#include "plot/plot_model.h"
#include "plot/render_plot.h"
#include "first_difference.h"
#include "plot_models.h"
#include "whole_picture.h"
#include "thread_starts.h"

Q_DECLARE_METATYPE(CurveParams)

namespace {

void Fill(ImageBuffer& image, uint8_t byte) {
  std::fill(image.Data(), image.Data() + size_t(image.Stride()) * size_t(image.Height()), byte);
}

CurveParams WithPen(int p, int q, int pen, bool zoom) {
  CurveParams c;
  c.valueP = p;
  c.valueQ = q;
  c.penWidth = pen;
  c.zoomToFit = zoom;
  return c;
}

}  // namespace

class TestBandRenderer : public QObject {
  Q_OBJECT

 private slots:
  // Plots whose edges cross band borders at every slope: thin and wide pens,
  // dense curves, geometry far outside the view, solid and gradient fills.
  void SameAsOnePainter_data() {
    QTest::addColumn<CurveParams>("params");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("threads");
    QTest::newRow("defaults, 2 threads") << CurveParams() << 1000 << 800 << 1.0 << 2;
    QTest::newRow("defaults zoomed, 3 threads, scale 1.25")
        << WithPen(5, 12, 5, true) << 333 << 257 << 1.25 << 3;
    CurveParams solid;
    solid.gradientFill = false;
    QTest::newRow("solid fills, 7 threads") << solid << 640 << 481 << 1.0 << 7;
    QTest::newRow("P 100, 4 threads") << WithPen(100, 107, 5, false) << 700 << 600 << 1.0 << 4;
    QTest::newRow("P 1000, 2 threads") << WithPen(1000, 1007, 5, false) << 500 << 400 << 1.0 << 2;
    QTest::newRow("P 1000 pen 100 zoomed, 3 threads")
        << WithPen(1000, 1007, 100, true) << 400 << 320 << 1.0 << 3;
    QTest::newRow("P 1000 pen 1000 zoomed, 2 threads")
        << WithPen(1000, 1007, 1000, true) << 300 << 240 << 1.0 << 2;
    CurveParams far = WithPen(1000, 1, 1000, false);
    far.baseRadius = kMaxRadius;
    far.drawRadius = kMaxRadius;
    QTest::newRow("far outside, 3 threads") << far << 240 << 180 << 1.0 << 3;
    CurveParams segment = WithPen(1000, 2000, 1000, false);
    segment.family = Hypocycloid;
    segment.baseRadius = kMaxRadius;
    QTest::newRow("segment across the view, 5 threads") << segment << 240 << 180 << 2.0 << 5;
    CurveParams hypo = WithPen(7, 3, 40, true);
    hypo.family = Hypotrochoid;
    hypo.drawRadius = 300;
    QTest::newRow("hypotrochoid pen 40, 6 threads") << hypo << 410 << 390 << 1.5 << 6;
    // Wide enough that a shape is walked in several parts of rows, each
    // shared by bands that its pen's joins can reach beyond.
    CurveParams tall = WithPen(7, 3, 60, true);
    tall.family = Hypocycloid;
    QTest::newRow("wide view, shapes in parts, 3 threads") << tall << 4000 << 2300 << 1.0 << 3;
    // Long segments and thin pens: bands stroke pieces of the curve, whose
    // joins next to the segments left out must be the whole curve's.
    CurveParams sparse = WithPen(1, 44, 3, true);
    sparse.family = Hypotrochoid;
    sparse.baseRadius = 119;
    sparse.drawRadius = 159;
    QTest::newRow("pieces of a sparse curve, 4 threads") << sparse << 427 << 193 << 1.0 << 4;
    CurveParams loops = WithPen(7, 26, 1, false);
    loops.baseRadius = 51;
    loops.drawRadius = 234;
    QTest::newRow("pieces of long loops, 4 threads") << loops << 410 << 299 << 1.0 << 4;
  }
  void SameAsOnePainter() {
    QFETCH(CurveParams, params);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, scale);
    QFETCH(int, threads);
    const PlotModel model = RebuiltModel(params, width, height);
    const ImageBuffer expected = WholePicture(model, width, height, scale);

    ThreadPool pool(threads);
    BandRenderer renderer(pool);
    QCOMPARE(renderer.Threads(), threads);
    ImageBuffer image = ViewBuffer(width, height, scale);
    Fill(image, 0x5A);
    QVERIFY(renderer.Render(image, scale, model, width, height));
    const QString difference = FirstDifference(image, expected, 0, image.Height());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
  }

  // Helpers that could not be started: a frame is painted by the threads
  // there are, with the same pixels.
  void FewerThreadsSamePixels_data() {
    QTest::addColumn<int>("startsAllowed");
    QTest::addColumn<CurveParams>("params");
    QTest::newRow("one helper of five, defaults") << 1 << CurveParams();
    QTest::newRow("one helper of five, wide pen shared") << 1 << WithPen(1000, 1007, 100, true);
    QTest::newRow("no helper, defaults") << 0 << CurveParams();
  }
  void FewerThreadsSamePixels() {
    QFETCH(int, startsAllowed);
    QFETCH(CurveParams, params);
    const int width = 500, height = 410;
    const PlotModel model = RebuiltModel(params, width, height);
    ThreadStarts starts(startsAllowed);
    ThreadPool pool(6, starts.Starter());
    QCOMPARE(pool.Threads(), startsAllowed + 1);
    BandRenderer renderer(pool);
    ImageBuffer image(width, height);
    Fill(image, 0x5A);
    QVERIFY(renderer.Render(image, 1.0, model, width, height));
    const QString difference =
        FirstDifference(image, WholePicture(model, width, height, 1.0), 0, height);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
  }

  // A painter limited to some rows draws them as a whole painting does and
  // leaves every other row alone.
  void RowsAloneArePainted_data() {
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::newRow("one row through the centre") << 200 << 201;
    QTest::newRow("top rows") << 0 << 37;
    QTest::newRow("bottom rows") << 301 << 400;
    QTest::newRow("across the disc's top") << 50 << 90;
    QTest::newRow("clamped to the buffer") << -20 << 15;
    QTest::newRow("nothing") << 120 << 120;
  }
  void RowsAloneArePainted() {
    QFETCH(int, top);
    QFETCH(int, bottom);
    const int width = 420, height = 400;
    const PlotModel model = RebuiltModel(WithPen(5, 12, 30, true), width, height);
    const ImageBuffer expected = WholePicture(model, width, height, 1.0);
    ImageBuffer image(width, height);
    Fill(image, 0x5A);
    {
      BufferPainter painter(image);
      painter.SetRows(top, bottom);
      RenderPlot(painter, model, width, height);
    }
    const int from = std::max(top, 0);
    const int to = std::max(from, bottom);
    const QString difference = FirstDifference(image, expected, from, to);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    for (int y = 0; y < height; ++y) {
      if (y >= from && y < to) continue;
      for (int x = 0; x < width; ++x) {
        const ImageBuffer::Rgba p = image.Pixel(x, y);
        if (!(p == ImageBuffer::Rgba{0x5A, 0x5A, 0x5A, 0x5A})) {
          QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) outside the rows was painted").arg(x).arg(y)));
        }
      }
    }
  }

  // Asked before every band: once it says so, no band more starts.
  void AbandonStopsAtTheNextBand_data() {
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("answersBeforeAbandon");
    QTest::newRow("one thread, at once") << 1 << 0;
    QTest::newRow("two threads, at once") << 2 << 0;
    QTest::newRow("two threads, after three bands") << 2 << 3;
  }
  void AbandonStopsAtTheNextBand() {
    QFETCH(int, threads);
    QFETCH(int, answersBeforeAbandon);
    const int width = 400, height = 600;
    const PlotModel model = RebuiltModel(CurveParams(), width, height);
    ThreadPool pool(threads);
    BandRenderer renderer(pool);
    ImageBuffer image(width, height);
    Fill(image, 0x5A);
    std::atomic<int> asked{0};
    std::atomic<int> started{0};
    const bool finished = renderer.Render(image, 1.0, model, width, height, [&] {
      if (asked.fetch_add(1) < answersBeforeAbandon) {
        started.fetch_add(1);
        return false;
      }
      return true;
    });
    QVERIFY(!finished);
    QCOMPARE(started.load(), answersBeforeAbandon);
    // Rows of bands never started keep their old bytes.
    int untouchedRows = 0;
    for (int y = 0; y < height; ++y) untouchedRows += image.Pixel(0, y).a == 0x5A;
    if (answersBeforeAbandon == 0) {
      QCOMPARE(untouchedRows, height);
    } else {
      QVERIFY(untouchedRows > 0 && untouchedRows < height);
    }
    // The next frame after an abandoned one is whole.
    QVERIFY(renderer.Render(image, 1.0, model, width, height));
    const QString difference =
        FirstDifference(image, WholePicture(model, width, height, 1.0), 0, height);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
  }

  // The cancel flag stops a frame: here it is raised as a band starts,
  // after the flag was looked at, so the band's painter must stop by itself.
  // The frame is given up and the next one is whole. A dense curve runs one
  // band per thread, so the flag is what stops it part way.
  void CancelGivesUpTheFrame_data() {
    QTest::addColumn<int>("threads");
    QTest::addColumn<CurveParams>("params");
    QTest::newRow("one thread, dense") << 1 << WithPen(1000, 1007, 100, true);
    QTest::newRow("two threads, dense") << 2 << WithPen(1000, 1007, 100, true);
    QTest::newRow("two threads, light") << 2 << CurveParams();
  }
  void CancelGivesUpTheFrame() {
    QFETCH(int, threads);
    QFETCH(CurveParams, params);
    const int width = 300, height = 240;
    const PlotModel model = RebuiltModel(params, width, height);
    ThreadPool pool(threads);
    BandRenderer renderer(pool);
    ImageBuffer image(width, height);
    std::atomic<bool> cancel{false};
    QVERIFY(!renderer.Render(image, 1.0, model, width, height, [&] {
      cancel = true;
      return false;
    }, &cancel));
    cancel = false;
    QVERIFY(renderer.Render(image, 1.0, model, width, height, [] { return false; }, &cancel));
    const QString difference =
        FirstDifference(image, WholePicture(model, width, height, 1.0), 0, height);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
  }
};

QTEST_GUILESS_MAIN(TestBandRenderer)
#include "test_band_renderer.moc"
