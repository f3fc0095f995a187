#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include "app/orbiloq.h"
#include "app/shown_window.h"
#include "paint/image_buffer.h"
#include "plot/curve.h"
#include "plot/plot_model.h"
#include "whole_picture.h"

namespace {

// What RenderPlot makes of the current model at the plot view's size.
QImage Rendered(const DrawCanvas& canvas) {
  const ImageBuffer buffer = WholePicture(canvas.Plot(), canvas.width(), canvas.height(), canvas.devicePixelRatioF());
  return QImage(buffer.Data(), buffer.Width(), buffer.Height(), buffer.Stride(),
                QImage::Format_RGBA8888_Premultiplied)
      .copy();
}

// The plot view's pixels as the window last painted them: read back from
// the window's backing store, so a view that was never repainted shows its
// old picture.
QImage OnScreen(QWidget& window, const QWidget& canvas) {
  const QRect r(canvas.mapTo(&window, QPoint(0, 0)), canvas.size());
  const QPixmap shot = window.screen()->grabWindow(window.winId(), r.x(), r.y(), r.width(), r.height());
  return shot.toImage().convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

// Pixels that differ (the whole area when the sizes do): 0 when the view
// shows exactly what RenderPlot makes of the model.
qsizetype Mismatch(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return qsizetype(a.width()) * a.height() + 1;
  qsizetype count = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* ra = reinterpret_cast<const quint32*>(a.constScanLine(y));
    const auto* rb = reinterpret_cast<const quint32*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) count += ra[x] != rb[x];
  }
  return count;
}

}  // namespace

// The plot view paints the plot model, and is repainted whenever the plot
// is rebuilt. Painting may finish after the event that asked for it, so
// every compare waits for the picture to settle.
class TestCanvas : public QObject {
  Q_OBJECT

 public:
  enum Change { kTypeP, kClickFamily, kGradientOff, kPickColour, kZoomToFit, kResize };

 private slots:
  void PaintsTheModelAfterEachChange_data() {
    QTest::addColumn<int>("change");
    QTest::newRow("typing Value P") << int(kTypeP);
    QTest::newRow("clicking a family") << int(kClickFamily);
    QTest::newRow("gradient off") << int(kGradientOff);
    QTest::newRow("picking a colour") << int(kPickColour);
    QTest::newRow("zoom to fit") << int(kZoomToFit);
    QTest::newRow("resizing the window") << int(kResize);
  }

  void PaintsTheModelAfterEachChange() {
    QFETCH(int, change);
    ShownWindow s;
    // Active, with the first plot from the start-up timer.
    QVERIFY(s.Ready());
    Orbiloq& w = s.window;
    InputPanel& p = s.p;
    DrawCanvas& canvas = w.Canvas();
    QTRY_COMPARE(Mismatch(OnScreen(w, canvas), Rendered(canvas)), 0);
    const QImage first = OnScreen(w, canvas);

    switch (Change(change)) {
      case kTypeP:
        s.Type(p.edValP, "3");
        break;
      case kClickFamily:
        QTest::mouseClick(p.CurveType->Case(Hypotrochoid), Qt::LeftButton, {}, QPoint(5, 5));
        break;
      case kGradientOff:
        QTest::mouseClick(p.optGradient, Qt::LeftButton, {}, QPoint(5, 5));
        break;
      case kPickColour:
        p.LineColor->PickByUser(Color(200, 0, 0));
        break;
      case kZoomToFit:
        QTest::mouseClick(p.optZoom, Qt::LeftButton, {}, QPoint(5, 5));
        break;
      case kResize:
        w.resize(w.size() + QSize(60, 40));
        break;
    }
    // The change shows: the model now renders differently from before.
    QVERIFY(Mismatch(Rendered(canvas), first) > 0);
    QTRY_COMPARE(Mismatch(OnScreen(w, canvas), Rendered(canvas)), 0);
  }
};

QTEST_MAIN(TestCanvas)
#include "test_canvas.moc"
