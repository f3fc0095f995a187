// The track in the window: opened from beside the curve type or the Curves
// menu, live, one step a change, following the selected layer.
#include <QTest>
#include <cmath>
#include <numbers>

#include "app/orbiloq.h"
#include "app/shown_window.h"
#include "plot/curve_presets.h"

namespace {

struct Window : FakeFilesWindow {
  TrackDialog& d = w.Track();

  Window() { w.ShowTrack(); }
  void Type(SpinField* f, const char* keys) {
    d.activateWindow();
    QTRY_VERIFY(d.isActiveWindow());
    FakeFilesWindow::Type(f, keys);
  }
  void Leave() {
    d.btnClose->setFocus();
    QTRY_VERIFY(d.btnClose->hasFocus());
  }
  const CurveParams& Layer() const { return w.GetDesign().SelectedLayer().params; }
  const RollingCircle& Drawn() const { return w.Plot().at(0).curves.at(0).rolling; }
};

}  // namespace

class TestTrackWindow : public QObject {
  Q_OBJECT

 private slots:
  void TheButtonAndTheMenuShowIt() {
    Window t;
    QVERIFY(t.Ready());
    t.d.close();
    t.w.Panel().btnTrack->click();
    QTRY_VERIFY(t.d.isVisible());
    QVERIFY(!t.d.isModal());
    t.d.close();
    auto* action = t.w.MenuBar().findChild<QAction*>("Track");
    QVERIFY(action);
    action->trigger();
    QTRY_VERIFY(t.d.isVisible());
    // The circle has no straight sides to set.
    QVERIFY(!t.d.edStraight->isEnabled());
    QVERIFY(!t.d.edSides->isEnabled());
  }

  // Each choice redraws at once and is one step; undo brings the circle back.
  void ShapeAndLengthsAreLive() {
    Window t;
    QVERIFY(t.Ready());
    QCOMPARE(t.Drawn().Symmetry(), 0);  // the circle
    t.d.Shape->Case(TrackPolygon)->click();
    QCOMPARE(t.Layer().track, int32_t(TrackPolygon));
    QCOMPARE(t.Drawn().Symmetry(), 3);
    QVERIFY(t.d.edSides->isEnabled());
    QCOMPARE(t.w.UndoStack().count(), 1);
    t.Type(t.d.edSides, "5");
    QCOMPARE(t.Drawn().Symmetry(), 5);
    t.Type(t.d.edStraight, "40");
    t.Leave();
    QCOMPARE(t.Layer().trackStraight, 40.0);
    QCOMPARE(t.w.UndoStack().count(), 3);
    t.w.UndoStack().undo();
    QCOMPARE(t.Layer().trackStraight, 100.0);
    QCOMPARE(t.d.edStraight->GetData().ToDouble(), 100.0);
    t.w.UndoStack().undo();
    t.w.UndoStack().undo();
    QCOMPARE(t.Layer().track, int32_t(TrackCircle));
    QCOMPARE(t.d.Shape->Index(), int32_t(TrackCircle));
    QCOMPARE(t.Drawn().Symmetry(), 0);  // the circle
  }

  // A wheel inside too large for the oval: the straight length is corrected
  // at once and shown once the typing ends.
  void InsideNeedsRoom() {
    Window t;
    QVERIFY(t.Ready());
    t.w.Panel().CurveType->Case(Hypotrochoid)->click();
    t.d.Shape->Case(TrackOval)->click();
    t.Type(t.d.edStraight, "1000");
    const double most = 2 * std::numbers::pi * 145 * (12 - 5) / (2 * 5);
    QVERIFY(std::abs(t.Layer().trackStraight - most) < 1e-9);
    QVERIFY(std::abs(t.Drawn().rollingRadius) <= 145 * (1 + 1e-12));
    QTest::keyClick(t.d.edStraight, Qt::Key_Return);
    QVERIFY(std::abs(t.d.edStraight->GetData().ToDouble() - most) < 0.01);
  }

  // The dialog shows the selected layer's track and edits that layer only.
  void FollowsTheSelection() {
    Window t;
    QVERIFY(t.Ready());
    t.w.AddLayer();
    QCOMPARE(t.d.windowTitle(), QString("Track: Curve 2"));
    t.d.Shape->Case(TrackOval)->click();
    t.w.SelectLayer(0);
    QCOMPARE(t.d.Shape->Index(), int32_t(TrackCircle));
    QCOMPARE(t.w.GetDesign().At(1).params.track, int32_t(TrackOval));
    t.w.SelectLayer(1);
    QCOMPARE(t.d.Shape->Index(), int32_t(TrackOval));
  }

  // The toy's oval ring and triangle are in the Curves menu; a preset sets
  // the track whatever the layer held.
  void PresetsSetTheTrack() {
    Window t;
    QVERIFY(t.Ready());
    auto* menu = t.w.MenuBar().findChild<QMenu*>("CurvesMenu");
    QVERIFY(menu);
    const auto pick = [&](const char* title) {
      for (QAction* a : menu->actions())
        if (a->text() == QLatin1String(title)) return a->trigger(), true;
      return false;
    };
    QVERIFY(pick("Triangle Star"));
    QCOMPARE(t.Layer().track, int32_t(TrackPolygon));
    QCOMPARE(t.d.Shape->Index(), int32_t(TrackPolygon));
    QCOMPARE(t.Drawn().Symmetry(), 3);
    QVERIFY(pick("Oval Ring"));
    QCOMPARE(t.Layer().track, int32_t(TrackOval));
    QCOMPARE(t.Layer().trackStraight, 150.0);
    QVERIFY(pick("Cardioid"));
    QCOMPARE(t.Layer().track, int32_t(TrackCircle));
    QCOMPARE(t.Drawn().Symmetry(), 0);  // the circle
  }
};

QTEST_MAIN(TestTrackWindow)
#include "test_track_window.moc"
