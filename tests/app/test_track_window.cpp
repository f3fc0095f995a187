// The track in the window: opened from beside the curve type or the Curves
// menu, live, one step a change, following the selected layer.
#include <QTest>
#include <cmath>
#include <fstream>
#include <numbers>

#include "app/orbiloq.h"
#include "app/shown_window.h"
#include "plot/curve_presets.h"

namespace {

struct Window : DialogWindow<TrackDialog> {
  Window() : DialogWindow(&Orbiloq::Track, &Orbiloq::ShowTrack) {}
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

  // One rebuild of a rosette on a track builds the track once a size it is
  // drawn at, shared by its copies: Zoom to Fit's extent takes it at scale
  // 1 and the picture at the fitted size; the read-outs take it from the
  // plot drawn.
  void ARebuildBuildsTheTrackOnceASize_data() {
    QTest::addColumn<bool>("zoom");
    QTest::addColumn<int>("builds");
    QTest::newRow("unzoomed") << false << 1;
    QTest::newRow("zoomed") << true << 2;
  }
  void ARebuildBuildsTheTrackOnceASize() {
    QFETCH(bool, zoom);
    QFETCH(int, builds);
    Window t;
    QVERIFY(t.Ready());
    Layer layer;
    layer.params.track = TrackPolygon;
    layer.params.trackSides = 5;
    layer.params.copies = 6;
    layer.params.turnStep = 10;
    t.w.Session().EditDesign().Assign({layer}, 0);
    t.w.Session().EditDesign().zoomToFit = zoom;
    t.w.ShowRestoredDesign(false);
    const int64_t before = TrackPath::Builds();
    t.w.InputChanged();
    QCOMPARE(TrackPath::Builds() - before, int64_t(builds));
    QCOMPARE(t.w.Plot().at(0).curves.size(), size_t(6));
    // As the facts of the layer alone would say.
    QCOMPARE(t.w.Panel().RollingRad->text(), FactsReadout::RollingRadiusText(t.Layer()));
    const std::optional<double> scale = DesignFitScale(t.w.GetDesign(), t.w.Canvas().width(), t.w.Canvas().height());
    const CurveFacts alone = ComputeCurveFacts(t.Layer(), scale.value_or(1.0));
    const QStringList lines{FactsReadout::Headline(alone), FactsReadout::Counts(alone)};
    QCOMPARE(t.w.Panel().CurveInfo->Lines(), lines);
    const CurveFacts fromPlot = ComputeCurveFacts(t.Layer(), scale.value_or(1.0), &t.Drawn());
    QCOMPARE(fromPlot.totalLength, alone.totalLength);
    QCOMPARE(fromPlot.signedArea, alone.signedArea);
  }

  // "From SVG File...": the file the user picks is the path at once, one
  // step, shown in the preview; undo brings the circle back. A file with no
  // closed shape is said and changes nothing.
  void PathFromAnSvgFile() {
    Window t;
    QVERIFY(t.Ready());
    const QString heart = t.dir.filePath("heart.svg");
    std::ofstream(heart.toStdString())
        << "<svg xmlns='http://www.w3.org/2000/svg'><g transform='translate(50 50)'>"
           "<path d='M0 -10 C 5 -25 30 -20 20 0 L 0 20 L -20 0 C -30 -20 -5 -25 0 -10 Z'/></g></svg>";
    t.ui.openAnswer = heart;
    t.d.btnFromSvg->click();
    QCOMPARE(t.ui.openRuns, 1);
    QCOMPARE(t.Layer().track, int32_t(TrackClosedPath));
    QCOMPARE(t.Layer().trackOutline.Count(), size_t(1));
    QCOMPARE(t.d.Shape->Index(), int32_t(TrackClosedPath));
    QVERIFY(t.Drawn().Contact());
    QCOMPARE(t.d.preview->Outline(), t.Layer().trackOutline);
    QCOMPARE(t.w.UndoStack().count(), 1);
    // Placed in plot units: the farthest point at the Base Radius.
    double far = 0;
    for (const Pointf& q : t.Layer().trackOutline.Contours()[0]) far = std::max(far, std::hypot(q.x, q.y));
    QVERIFY(far > 145 * 0.9 && far <= 145 * (1 + 1e-9));
    const QString open = t.dir.filePath("open.svg");
    std::ofstream(open.toStdString()) << "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0 L9 9'/></svg>";
    t.ui.openAnswer = open;
    t.d.btnFromSvg->click();
    QCOMPARE(t.ui.messages.size(), 1);
    QVERIFY2(t.ui.messages[0].contains("open.svg") && t.ui.messages[0].contains("no closed path"),
             qPrintable(t.ui.messages[0]));
    QCOMPARE(t.w.UndoStack().count(), 1);
    t.w.UndoStack().undo();
    QCOMPARE(t.Layer().track, int32_t(TrackCircle));
    QVERIFY(t.Layer().trackOutline.Empty());
    QVERIFY(t.d.preview->Outline().Empty());
    QCOMPARE(t.Drawn().Symmetry(), 0);
  }

  // The text is live: each contour of each letter a curve of the layer
  // ("i": its stem and its dot), the typing one step.
  void PathFromATextIsLive() {
    Window t;
    QVERIFY(t.Ready());
    t.d.activateWindow();
    QTRY_VERIFY(t.d.isActiveWindow());
    t.d.edText->setFocus();
    QTRY_VERIFY(t.d.edText->hasFocus());
    QTest::keyClicks(t.d.edText, "i");
    QCOMPARE(t.Layer().track, int32_t(TrackClosedPath));
    QCOMPARE(t.Layer().trackOutline.Count(), size_t(2));
    QCOMPARE(t.w.Plot().at(0).curves.size(), size_t(2));
    QTest::keyClicks(t.d.edText, "o");
    // "io": the o's outside and its hole too.
    QCOMPARE(t.Layer().trackOutline.Count(), size_t(4));
    QCOMPARE(t.w.Plot().at(0).curves.size(), size_t(4));
    QCOMPARE(t.w.UndoStack().count(), 1);
    t.Leave();
    t.d.btnFromText->click();
    QCOMPARE(t.w.UndoStack().count(), 1);  // the same outline: no step
    t.w.UndoStack().undo();
    QCOMPARE(t.Layer().track, int32_t(TrackCircle));
    QCOMPARE(t.w.Plot().at(0).curves.size(), size_t(1));
    // The dialog as the user sees it.
    t.w.UndoStack().redo();
    t.d.grab().save(t.dir.filePath("track.png"));
    if (qEnvironmentVariableIsSet("ORBILOQ_KEEP_SHOT")) t.d.grab().save(qEnvironmentVariable("ORBILOQ_KEEP_SHOT"));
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

  void FieldsFollowTheShape_data() {
    QTest::addColumn<int>("shape");
    QTest::addColumn<bool>("straight");
    QTest::addColumn<bool>("sides");
    QTest::newRow("circle") << int(TrackCircle) << false << false;
    QTest::newRow("oval") << int(TrackOval) << true << false;
    QTest::newRow("polygon") << int(TrackPolygon) << true << true;
  }
  // Only the fields the shape has are enabled: after a click on it, and
  // when a layer on it is shown (selected, or brought back by undo).
  void FieldsFollowTheShape() {
    QFETCH(int, shape);
    QFETCH(bool, straight);
    QFETCH(bool, sides);
    Window t;
    QVERIFY(t.Ready());
    const auto enabled = [&](bool wantStraight, bool wantSides) {
      QCOMPARE(t.d.edStraight->isEnabled(), wantStraight);
      QCOMPARE(t.d.edSides->isEnabled(), wantSides);
    };
    // From each other shape to this one.
    for (int from = 0; from < kTrackCount; ++from) {
      if (from == shape) continue;
      t.d.Shape->Case(from)->click();
      t.d.Shape->Case(shape)->click();
      enabled(straight, sides);
    }
    // A layer on another shape selected, then this one's again.
    t.w.AddLayer();
    const int other = (shape + 1) % kTrackCount;
    t.d.Shape->Case(other)->click();
    t.w.SelectLayer(0);
    QCOMPARE(t.d.Shape->Index(), shape);
    enabled(straight, sides);
    t.w.SelectLayer(1);
    QCOMPARE(t.d.Shape->Index(), other);
    enabled(other == TrackOval || other == TrackPolygon, other == TrackPolygon);
    t.w.UndoStack().undo();
    QCOMPARE(t.d.Shape->Index(), shape);
    enabled(straight, sides);
  }

  // A correction of one field leaves the other as it was: on a square, the
  // straight length too long for the wheel inside is corrected, the sides
  // stay four.
  void ACorrectionLeavesTheOtherField() {
    Window t;
    QVERIFY(t.Ready());
    t.w.Panel().CurveType->Case(Hypotrochoid)->click();
    t.d.Shape->Case(TrackPolygon)->click();
    t.Type(t.d.edSides, "4");
    t.Leave();
    t.Type(t.d.edStraight, "1000");
    // On to the next field, as the user goes.
    QTest::keyClick(t.d.edStraight, Qt::Key_Tab);
    t.Leave();
    QCOMPARE(t.Layer().trackSides, 4);
    QCOMPARE(t.d.edSides->text(), QString("4"));
    QCOMPARE(t.Drawn().Symmetry(), 4);
    QVERIFY(t.Layer().trackStraight < 1000);
    QCOMPARE(t.d.edStraight->GetData().ToDouble(), t.Layer().trackStraight);
    // And the other way: too many sides are corrected, the length stays.
    t.Type(t.d.edSides, "1000");
    t.Leave();
    QCOMPARE(t.d.edSides->GetData().ToInt(), int(kMaxTrackSides));
    QCOMPARE(t.d.edStraight->GetData().ToDouble(), t.Layer().trackStraight);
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
