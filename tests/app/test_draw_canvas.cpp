#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "app/orbiloq.h"
#include "app/shown_window.h"
#include "plot/plot_model.h"

namespace {

struct Shown : ShownWindow {
  DrawCanvas& canvas = window.Canvas();

  // The costliest plot: many loops, a wide pen, zoomed to the view.
  void MakeCostly(const char* pen) {
    Type(p.edValP, "1000");
    Type(p.edValQ, "1007");
    Type(p.edPenWidth, pen);
    if (!p.optZoom->isChecked()) QTest::mouseClick(p.optZoom, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(p.optZoom->isChecked());
  }
};

}  // namespace

class TestDrawCanvas : public QObject {
  Q_OBJECT

 private slots:
  void FirstFrameIsThePlot() {
    Shown s;
    QVERIFY(s.Ready());
    QTRY_VERIFY_WITH_TIMEOUT(s.canvas.IsSettled(), kSettleMs);
    QCOMPARE(Painted(s.canvas), Expected(s.canvas));
  }

  // Inputs typed far faster than frames finish: frames are shown in request
  // order only, and once rendering settles the view is exactly RenderPlot of
  // the final model.
  void ShownFrameFollowsTheNewestInputs_data() {
    QTest::addColumn<QByteArray>("pen");
    QTest::addColumn<QList<QByteArray>>("values");
    QTest::newRow("P over the costliest plot") << QByteArray("100")
        << QList<QByteArray>{"999", "5", "1000", "37", "998"};
    QTest::newRow("pen widths at P 1000") << QByteArray("1000")
        << QList<QByteArray>{"900", "1", "500", "1000", "250"};
  }
  void ShownFrameFollowsTheNewestInputs() {
    QFETCH(QByteArray, pen);
    QFETCH(QList<QByteArray>, values);
    Shown s;
    QVERIFY(s.Ready());
    s.MakeCostly(pen.constData());
    QVector<uint64_t> shown;
    connect(&s.canvas, &DrawCanvas::FrameShown, this,
            [&] { shown.push_back(s.canvas.ShownFrame()->serial); });
    SpinField* field = pen == "100" ? s.p.edValP : s.p.edPenWidth;
    for (const QByteArray& v : values) {
      const uint64_t before = s.canvas.RequestedFrame();
      s.Type(field, v.constData());
      QVERIFY(!s.canvas.IsSettled());
      // The change schedules a paint, run with the events now queued, which
      // asks for a frame at once, not when the frame in progress comes in.
      QCoreApplication::processEvents();
      QVERIFY(s.canvas.RequestedFrame() > before);
    }
    QTRY_VERIFY_WITH_TIMEOUT(s.canvas.IsSettled(), kSettleMs);
    QCOMPARE(s.p.edValP->findChild<QLineEdit*>()->text().toLatin1(),
             pen == "100" ? values.back() : QByteArray("1000"));
    for (qsizetype i = 1; i < shown.size(); ++i) QVERIFY(shown[i - 1] < shown[i]);
    QCOMPARE(Painted(s.canvas), Expected(s.canvas));
  }

  // A new size shows the last frame, centred, until its own frame is in.
  void ResizeEndsOnAFrameOfTheNewSize() {
    Shown s;
    QVERIFY(s.Ready());
    QTRY_VERIFY_WITH_TIMEOUT(s.canvas.IsSettled(), kSettleMs);
    const auto before = s.canvas.ShownFrame();
    s.window.resize(s.window.width() + 123, s.window.height() + 45);
    QTRY_VERIFY_WITH_TIMEOUT(s.canvas.width() != before->width, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(s.canvas.IsSettled(), kSettleMs);
    QCOMPARE(s.canvas.ShownFrame()->width, s.canvas.width());
    QCOMPARE(s.canvas.ShownFrame()->height, s.canvas.height());
    QCOMPARE(Painted(s.canvas), Expected(s.canvas));
  }

  // Closing the window in the middle of a costly frame ends at once, and no
  // frame reaches the gone canvas.
  void CloseWhileRendering() {
    Shown s;
    QVERIFY(s.Ready());
    s.MakeCostly("1000");
    s.canvas.repaint();
    QVERIFY(s.canvas.Worker().Busy());
    QVERIFY(!s.canvas.IsSettled());
    int shown = 0;
    connect(&s.canvas, &DrawCanvas::FrameShown, this, [&] { ++shown; });
    QPointer<DrawCanvas> canvas(&s.canvas);
    s.window.close();
    s.owner.reset();
    QVERIFY(!canvas);
    // Anything the worker posted before it stopped is dropped with the canvas.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(shown, 0);
  }
};

QTEST_MAIN(TestDrawCanvas)
#include "test_draw_canvas.moc"
