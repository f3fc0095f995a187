#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "app/orbiloq.h"
#include "app/shown_window.h"
#include "plot/animation.h"
#include "plot/plot_model.h"

namespace {

struct Shown : ShownWindow {
  DrawCanvas& canvas = window.Canvas();
  Playback& play = window.Animation();

  void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
  // The user drags the slider to `position`.
  void Scrub(double position) {
    p.slPosition->setSliderDown(true);
    p.slPosition->setValue(int(position * Playback::kPositionSteps));
    p.slPosition->setSliderDown(false);
  }
};

}  // namespace

class TestPlayback : public QObject {
  Q_OBJECT

 private slots:
  // Before Play the view holds the finished plot, the slider at its end.
  void StartsAtTheFinishedPlot() {
    Shown s;
    QVERIFY(s.Ready());
    QVERIFY(!s.play.IsPlaying());
    QCOMPARE(s.play.Position(), 1.0);
    QCOMPARE(s.p.slPosition->value(), Playback::kPositionSteps);
    QCOMPARE(s.p.edSpeed->value(), 0.5);
    QCOMPARE(s.p.btnPlay->accessibleName(), QString("Play"));
    QTRY_VERIFY_WITH_TIMEOUT(s.canvas.IsSettled(), kSettleMs);
    QVERIFY(!s.canvas.ShowsFrameModel());
    QCOMPARE(Painted(s.canvas), Expected(s.canvas, s.window.Plot().at(0)));
  }

  // The slider shows the frame of its position, the end the finished plot.
  void ScrubbingShowsThatFrame_data() {
    QTest::addColumn<double>("position");
    QTest::newRow("start, no curve yet") << 0.0;
    QTest::newRow("three tenths") << 0.3;
    QTest::newRow("most of it") << 0.875;
    QTest::newRow("the end") << 1.0;
  }
  void ScrubbingShowsThatFrame() {
    QFETCH(double, position);
    Shown s;
    QVERIFY(s.Ready());
    s.Scrub(0.5);
    s.Scrub(position);
    QCOMPARE(s.play.Position(), position);
    QVERIFY(!s.play.IsPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(s.canvas.IsSettled(), kSettleMs);
    QCOMPARE(s.canvas.ShowsFrameModel(), position < 1);
    QCOMPARE(Painted(s.canvas), Expected(s.canvas, AnimationFrameDesign(s.window.Plot(), 0, position)));
  }

  // Play runs to the end, holds the finished plot and starts again.
  void PlaysToTheEndAndStartsAgain() {
    Shown s;
    QVERIFY(s.Ready());
    s.Type(s.p.edValP, "1");
    s.p.edSpeed->setValue(5);  // one turn: a fifth of a second
    QSignalSpy shown(&s.canvas, &DrawCanvas::FrameShown);
    s.Click(s.p.btnPlay);
    QVERIFY(s.play.IsPlaying());
    QVERIFY(s.play.Position() < 0.5);
    QCOMPARE(s.p.btnPlay->accessibleName(), QString("Pause"));
    QTRY_VERIFY_WITH_TIMEOUT(!s.play.IsPlaying(), 10000);
    QCOMPARE(s.play.Position(), 1.0);
    QCOMPARE(s.p.slPosition->value(), Playback::kPositionSteps);
    QCOMPARE(s.p.btnPlay->accessibleName(), QString("Play"));
    QVERIFY(!s.canvas.ShowsFrameModel());
    QTRY_VERIFY_WITH_TIMEOUT(s.canvas.IsSettled(), kSettleMs);
    QCOMPARE(Painted(s.canvas), Expected(s.canvas, s.window.Plot().at(0)));
    QVERIFY(shown.size() >= 2);  // frames of the drawing, then the plot

    s.p.edSpeed->setValue(0.05);
    s.Click(s.p.btnPlay);
    QVERIFY(s.play.IsPlaying());
    QVERIFY(s.play.Position() < 0.1);
  }

  // Pause holds the frame where it is; Play goes on from there.
  void PauseHoldsThePosition() {
    Shown s;
    QVERIFY(s.Ready());
    s.p.edSpeed->setValue(5);
    s.Click(s.p.btnPlay);
    QTRY_VERIFY(s.play.Position() > 0.05);
    s.Click(s.p.btnPlay);
    QVERIFY(!s.play.IsPlaying());
    const double held = s.play.Position();
    QVERIFY(held > 0.05 && held < 1);
    QTRY_VERIFY_WITH_TIMEOUT(s.canvas.IsSettled(), kSettleMs);
    QCOMPARE(s.play.Position(), held);
    QCOMPARE(Painted(s.canvas), Expected(s.canvas, AnimationFrameDesign(s.window.Plot(), 0, held)));
    s.Click(s.p.btnPlay);
    QVERIFY(s.play.Position() >= held);
  }

  // An input changed while playing starts the trace again with the new
  // curve; while paused, the frame stays at its position, redrawn.
  void InputChangeWhilePlayingRestarts() {
    Shown s;
    QVERIFY(s.Ready());
    s.p.edSpeed->setValue(0.05);  // 100 s for the defaults' 5 turns
    s.Click(s.p.btnPlay);
    s.Scrub(0.6);
    QVERIFY(s.play.IsPlaying());
    QVERIFY(s.play.Position() >= 0.6);
    s.Type(s.p.edValQ, "7");
    QVERIFY(s.play.IsPlaying());
    QVERIFY2(s.play.Position() < 0.1, qPrintable(QString::number(s.play.Position())));
    QCOMPARE(s.window.Plot().at(0).curves.front().rolling.rollingRadius, 145.0 * 5 / 7);

    s.Scrub(0.4);
    s.Click(s.p.btnPlay);  // pause
    QVERIFY(!s.play.IsPlaying());
    const double held = s.play.Position();
    s.Type(s.p.edValQ, "9");
    QCOMPARE(s.play.Position(), held);
    QTRY_VERIFY_WITH_TIMEOUT(s.canvas.IsSettled(), kSettleMs);
    QCOMPARE(Painted(s.canvas), Expected(s.canvas, AnimationFrameDesign(s.window.Plot(), 0, held)));
  }

  // Space while the plot view has the focus is Play/Pause.
  void SpaceOnThePlot() {
    Shown s;
    QVERIFY(s.Ready());
    QTest::mouseClick(&s.canvas, Qt::LeftButton);
    QVERIFY(s.canvas.hasFocus());
    QTest::keyClick(&s.canvas, Qt::Key_Space);
    QVERIFY(s.play.IsPlaying());
    QTest::keyClick(&s.canvas, Qt::Key_Space);
    QVERIFY(!s.play.IsPlaying());
  }

  // The costliest curve plays without holding the window: frames keep
  // coming while the inputs are typed into.
  void CostlyCurveKeepsTheWindowResponsive() {
    Shown s;
    QVERIFY(s.Ready());
    s.Type(s.p.edValP, "1000");
    s.Type(s.p.edValQ, "1007");
    QTest::mouseClick(s.p.optZoom, Qt::LeftButton, {}, QPoint(5, 5));
    s.p.edSpeed->setValue(5);
    s.Scrub(0.5);
    QSignalSpy shown(&s.canvas, &DrawCanvas::FrameShown);
    s.Click(s.p.btnPlay);
    QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 3, kSettleMs);
    s.Type(s.p.edPenWidth, "9");
    QCOMPARE(s.window.Plot().at(0).curves.front().penWidth, 9);
    QVERIFY(s.play.IsPlaying());
    const qsizetype before = shown.size();
    QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= before + 3, kSettleMs);
    s.Click(s.p.btnPlay);
    QVERIFY(!s.play.IsPlaying());
  }

  // In a design the selected layer rolls over the others as they stand;
  // selecting another while playing starts the drawing again with it.
  void TheSelectedLayerRolls() {
    Shown s;
    QVERIFY(s.Ready());
    s.window.AddLayer();  // "Curve 2", selected, over "Curve 1"
    s.Type(s.p.edValP, "3");
    s.Type(s.p.edValQ, "8");
    QCOMPARE(s.window.Plot().size(), size_t(2));
    s.Scrub(0.5);
    QCOMPARE(s.play.Layer(), size_t(1));
    QTRY_VERIFY_WITH_TIMEOUT(s.canvas.IsSettled(), kSettleMs);
    QCOMPARE(Painted(s.canvas), Expected(s.canvas, AnimationFrameDesign(s.window.Plot(), 1, 0.5)));

    s.p.edSpeed->setValue(0.05);
    s.Click(s.p.btnPlay);
    s.Scrub(0.6);
    s.window.SelectLayer(0);
    QCOMPARE(s.play.Layer(), size_t(0));
    QVERIFY(s.play.IsPlaying());
    QVERIFY2(s.play.Position() < 0.1, qPrintable(QString::number(s.play.Position())));
    s.Click(s.p.btnPlay);  // pause
    const double held = s.play.Position();
    QTRY_VERIFY_WITH_TIMEOUT(s.canvas.IsSettled(), kSettleMs);
    QCOMPARE(Painted(s.canvas), Expected(s.canvas, AnimationFrameDesign(s.window.Plot(), 0, held)));

    // Hidden, it gives way to the top layer.
    s.window.SetLayerVisible(0, false);
    QCOMPARE(s.window.Plot().size(), size_t(1));
    QCOMPARE(s.play.Layer(), size_t(0));
    QCOMPARE(s.window.Plot()[0].curves.front().rolling.samples, 360 * 3 + 1);
    QCOMPARE(s.play.Position(), held);
    QTRY_VERIFY_WITH_TIMEOUT(s.canvas.IsSettled(), kSettleMs);
    QCOMPARE(Painted(s.canvas), Expected(s.canvas, AnimationFrameDesign(s.window.Plot(), 0, held)));
  }

  // A saved animation lasts as long as the window plays it: the rolling
  // layer's turns at the speed field's pace; past the top layer, the top.
  void SavedAnimationLastsAsItPlays_data() {
    QTest::addColumn<double>("speed");
    QTest::addColumn<int>("layer");
    QTest::addColumn<double>("seconds");
    QTest::newRow("five turns at half a turn a second") << 0.5 << 0 << 10.0;
    QTest::newRow("five turns at two a second") << 2.0 << 0 << 2.5;
    QTest::newRow("the top layer's three turns") << 0.5 << 1 << 6.0;
    QTest::newRow("past the top") << 0.5 << 5 << 6.0;
  }
  void SavedAnimationLastsAsItPlays() {
    QFETCH(double, speed);
    QFETCH(int, layer);
    QFETCH(double, seconds);
    Shown s;
    QVERIFY(s.Ready());
    s.window.AddLayer();
    s.Type(s.p.edValP, "3");
    s.p.edSpeed->setValue(speed);
    const AnimationRequest asked = s.play.Request(size_t(layer));
    QCOMPARE(asked.layer, size_t(layer));
    QCOMPARE(asked.frames, AnimationFramesFor(seconds, asked.fps));
    QVERIFY(asked.frames != AnimationRequest().frames);
  }

  // The settings file holds the inputs and the placement only: the same
  // bytes whatever the animation does.
  void SettingsDoNotKeepTheAnimation() {
    Shown s;
    QVERIFY(s.Ready());
    const std::string idle = SettingsBytes(s.window);
    s.p.edSpeed->setValue(2);
    s.Scrub(0.3);
    s.Click(s.p.btnPlay);
    QCOMPARE(SettingsBytes(s.window), idle);
  }
};

QTEST_MAIN(TestPlayback)
#include "test_playback.moc"
