// What an animated WebP is made of, asked after its name: the length and
// the frames follow each other at the pace chosen, in the command line's
// ranges.
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTest>

#include "close_enough.h"
#include "export/webp_animation.h"
#include "plot/design.h"
#include "toolkit/animation_dialog.h"

class TestAnimationDialog : public QObject {
  Q_OBJECT

 private slots:
  void OfferedAsGiven() {
    AnimationDialog dialog(nullptr, {151, 30, 654}, true);
    QCOMPARE(dialog.frames->value(), 151);
    QCOMPARE_NEAR(dialog.fps->value(), 30, 1e-9);
    QCOMPARE_NEAR(dialog.seconds->value(), 5, 1e-9);
    QCOMPARE(dialog.size->value(), 654);
    QCOMPARE(dialog.size->text(), QString("654 × 654 pixels"));
    const AnimationChoice c = dialog.Choice();
    QCOMPARE(c.frames, 151);
    QCOMPARE(c.side, 654);
    AnimationDialog fixed(nullptr, {120, 30, 654}, false);
    QVERIFY(!fixed.size->isEnabled());
  }

  // The frames draw the curve in the length, the last the finished plot.
  void LengthAndFramesFollowEachOther_data() {
    QTest::addColumn<double>("fps");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("frames");
    QTest::newRow("10 s at 30") << 30.0 << 10.0 << 301;
    QTest::newRow("2.5 s at 12") << 12.0 << 2.5 << 31;
    QTest::newRow("nothing drawn") << 30.0 << 0.0 << 1;
    QTest::newRow("past the most frames") << 1000.0 << 1000.0 << kMaxAnimationFrames;
  }
  void LengthAndFramesFollowEachOther() {
    QFETCH(double, fps);
    QFETCH(double, seconds);
    QFETCH(int, frames);
    AnimationDialog dialog(nullptr, {120, 30, 654}, true);
    dialog.fps->setValue(fps);
    dialog.seconds->setValue(seconds);
    QCOMPARE(dialog.frames->value(), frames);
    QCOMPARE(dialog.Choice().frames, frames);
    // And back: the frames set the length.
    dialog.frames->setValue(61);
    QCOMPARE_NEAR(dialog.seconds->value(), 60 / fps, 0.005);
    // A new pace keeps the length.
    const double length = dialog.seconds->value();
    dialog.fps->setValue(fps / 2);
    QCOMPARE_NEAR(dialog.seconds->value(), length, 1e-9);
    QCOMPARE(dialog.frames->value(), int(std::lround(length * fps / 2)) + 1);
  }

  // The ranges are those the command line takes.
  void RangesAreTheCommandLines() {
    AnimationDialog dialog(nullptr, {120, 30, 654}, true);
    QCOMPARE(dialog.frames->minimum(), kMinAnimationFrames);
    QCOMPARE(dialog.frames->maximum(), kMaxAnimationFrames);
    QCOMPARE_NEAR(dialog.fps->minimum(), kMinAnimationFps, 1e-12);
    QCOMPARE_NEAR(dialog.fps->maximum(), kMaxAnimationFps, 1e-12);
    QCOMPARE(dialog.size->minimum(), kMinFitView);
    QCOMPARE(dialog.size->maximum(), kMaxWebPSide);
  }
};

QTEST_MAIN(TestAnimationDialog)
#include "test_animation_dialog.moc"
