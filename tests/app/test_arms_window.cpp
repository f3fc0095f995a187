// The arms in the window: opened from the layer list or the Layer menu,
// added, edited and removed live, one step a change, following the selected
// layer; Fourier arms from the layer's curve and from an SVG file.
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <cmath>

#include "app/orbiloq.h"
#include "app/shown_window.h"
#include "plot/animation.h"
#include "plot/curve_facts.h"
#include "plot/curve_presets.h"

namespace {

struct Window : DialogWindow<ArmsDialog> {
  Window() : DialogWindow(&Orbiloq::Arms, &Orbiloq::ShowArms) {}
  size_t Points() const { return w.Plot().at(0).curves.at(0).points.size(); }
};

}  // namespace

class TestArmsWindow : public QObject {
  Q_OBJECT

 private slots:
  void TheButtonAndTheMenuShowIt() {
    Window t;
    QVERIFY(t.Ready());
    t.d.close();
    t.w.Layers().btnArms->click();
    QTRY_VERIFY(t.d.isVisible());
    QVERIFY(!t.d.isModal());
    t.d.close();
    auto* action = t.w.MenuBar().findChild<QAction*>("Arms");
    QVERIFY(action);
    action->trigger();
    QTRY_VERIFY(t.d.isVisible());
    // No arms: nothing to edit or remove.
    QCOMPARE(t.d.list->count(), 0);
    QVERIFY(!t.d.btnRemove->isEnabled());
    QVERIFY(!t.d.edLength->isEnabled());
  }

  // A third and a fourth wheel: each added, typed into and removed is one
  // step, drawn at once; Undo brings each state back, list and all.
  void EachChangeIsAStep() {
    Window t;
    QVERIFY(t.Ready());
    const int steps = t.w.UndoStack().count();
    const size_t plain = t.Points();
    t.d.btnAdd->click();
    QCOMPARE(t.Layer().arms.size(), size_t(1));
    QCOMPARE(t.w.UndoStack().count(), steps + 1);
    QCOMPARE(t.w.UndoStack().undoText(), QString("Add Arm"));
    QVERIFY(t.Drawn().arms && t.Drawn().arms->size() == 1);
    t.d.btnAdd->click();
    QCOMPARE(t.Layer().arms.size(), size_t(2));
    QCOMPARE(t.d.Current(), 1);
    // Typing "700" is one step, drawn as it goes: the fastest arm's samples.
    t.Type(t.d.edTurns, "700");
    t.Leave();
    QCOMPARE(t.Layer().arms[1].turns, 700);
    QCOMPARE(t.w.UndoStack().count(), steps + 3);
    QCOMPARE(t.w.UndoStack().undoText(), QString("Change Arm Turns"));
    QVERIFY(t.Points() >= size_t(700 * 360));
    QVERIFY(t.Points() > plain);
    t.Type(t.d.edAngle, "45");
    t.Leave();
    QCOMPARE(t.Layer().arms[1].angle, 45.0);
    // Past the range: put in it.
    t.Type(t.d.edLength, "9e9");
    t.Leave();
    QCOMPARE(t.Layer().arms[1].length, kMaxArmLength);
    QCOMPARE(t.d.edLength->GetData().ToDouble(), kMaxArmLength);
    t.w.UndoStack().undo();
    t.w.UndoStack().undo();
    QCOMPARE(t.Layer().arms[1].angle, 0.0);
    QCOMPARE(t.d.edAngle->GetData().ToDouble(), 0.0);
    QCOMPARE(t.d.list->count(), 2);
    t.d.list->setCurrentRow(0);
    t.d.btnRemove->click();
    QCOMPARE(t.Layer().arms.size(), size_t(1));
    QCOMPARE(t.Layer().arms[0].turns, 700);
    QCOMPARE(t.w.UndoStack().undoText(), QString("Remove Arm"));
    t.w.UndoStack().undo();
    QCOMPARE(t.d.list->count(), 2);
    QCOMPARE(t.Layer().arms.size(), size_t(2));
  }

  // The dialog follows the selected layer, and a preset brings its own
  // arms or none.
  void FollowsTheLayerAndThePresets() {
    Window t;
    QVERIFY(t.Ready());
    t.d.btnAdd->click();
    t.w.AddLayer();
    QCOMPARE(t.d.list->count(), t.Layer().arms.size() ? int(t.Layer().arms.size()) : 0);
    t.w.SelectLayer(0);
    QCOMPARE(t.d.list->count(), 1);
    for (const CurvePreset& preset : CurvePresets())
      if (QString(preset.title) == "Farris Five-Fold") t.w.SetCurveInputs(preset.params, "Preset");
    QCOMPARE(t.Layer().arms.size(), size_t(3));
    QVERIFY(t.Layer().armsAlone);
    QCOMPARE(t.d.list->count(), 3);
    QVERIFY(t.d.optAlone->isChecked());
    const QString counts = t.w.Panel().CurveInfo->Lines().join("\n");
    QVERIFY2(counts.contains("3 arms, 5-fold"), qPrintable(counts));
    // The tooltip tells what draws the line: no circle rolls on another.
    const QString details = t.w.Panel().CurveInfo->Details();
    QVERIFY2(details.contains("Drawn by 3 arms alone, end to end\n"), qPrintable(details));
    QVERIFY2(details.contains("closes after one round of the arms, looks the same turned by 1/5 of a turn"),
             qPrintable(details));
    QVERIFY2(!details.contains("circle"), qPrintable(details));
    QCOMPARE(t.d.list->item(0)->text(), QString("1.  120 px,  1 turn,  0°"));
    QCOMPARE(t.d.list->item(2)->text(), QString("3.  40 px,  -14 turns,  90°"));
    // No wheel turns: the read-out under the inputs gives the longest arm,
    // and follows a change to it; a roulette with more arms keeps its wheel.
    QCOMPARE(t.w.Panel().RollingRad->text(), QString("Longest Arm : 120.00"));
    t.d.list->setCurrentRow(1);
    t.Type(t.d.edLength, "130.5");
    t.Leave();
    QCOMPARE(t.w.Panel().RollingRad->text(), QString("Longest Arm : 130.50"));
    t.d.optAlone->click();
    QVERIFY(!t.Layer().armsAlone);
    QCOMPARE(t.w.Panel().RollingRad->text(), QString("Rolling Radius : 100.00"));
    QVERIFY(t.w.Panel().CurveInfo->Details().contains("Rolling circle : fixed circle = 1 : 1 in lowest terms\n"));
    t.w.SurpriseMe(3);
    QVERIFY(t.Layer().arms.empty());
    QCOMPARE(t.d.list->count(), 0);
    QVERIFY(t.w.Panel().RollingRad->text().startsWith("Rolling Radius : "));
  }

  // From the layer's own curve: its Fourier arms alone draw it again, and
  // the animation's chain ends at the pen.
  void FromTheLayersCurve() {
    Window t;
    QVERIFY(t.Ready());
    const std::vector<Pointf> before = t.w.Plot().at(0).curves.at(0).points;
    t.d.edCount->SetData(Value::FromInt(200));
    t.d.btnFromCurve->click();
    // Of the 12-fold curve only the turns of one remainder modulo 12 have
    // any length: the arms keep its symmetry.
    const size_t arms = t.Layer().arms.size();
    QVERIFY2(arms > 20 && arms <= 200, qPrintable(QString::number(arms)));
    QVERIFY(t.Layer().armsAlone);
    QCOMPARE(ComputeCurveFacts(t.Layer()).symmetry, 12);
    QCOMPARE(t.w.UndoStack().undoText(), QString("Arms from Curve"));
    QVERIFY(!t.Drawn().roulette);
    // The same line, about the centre its arc has.
    double reach = 0, before_reach = 0;
    for (const Pointf& p : t.w.Plot().at(0).curves.at(0).points) reach = std::max(reach, std::hypot(p.x, p.y));
    for (const Pointf& p : before) before_reach = std::max(before_reach, std::hypot(p.x, p.y));
    QVERIFY2(std::abs(reach - before_reach) < 0.02 * before_reach, qPrintable(QString("%1 %2").arg(reach).arg(before_reach)));
    const DesignPlot frame = AnimationFrameDesign(t.w.Plot(), 0, 0.3);
    const PlotModel& construction = frame.back();
    // A circle and a radius an arm, and the pen's dot.
    QCOMPARE(construction.curves.size(), 2 * arms + 1);
    const RollingFrame f = FrameOf(t.w.Plot().at(0).curves.at(0), 0.3);
    const std::vector<Pointf> joints = t.Drawn().Joints(f.theta);
    QVERIFY(std::hypot(joints.back().x - f.pen.x, joints.back().y - f.pen.y) < 1e-9);
  }

  // From an SVG file: its arms, or the reason it has none.
  void FromAnSvgFile() {
    Window t;
    QVERIFY(t.Ready());
    QVERIFY(t.d.btnFromSvg->isVisibleTo(&t.d));
    const QString svg = t.dir.filePath("heart.svg");
    QFile file(svg);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 200 200\">"
               "<path d=\"M100 180 L20 90 C-10 40 60 0 100 50 C140 0 210 40 180 90 Z\"/></svg>");
    file.close();
    t.ui.openAnswer = svg;
    t.d.edCount->SetData(Value::FromInt(100));
    t.d.btnFromSvg->click();
    QCOMPARE(t.Layer().arms.size(), size_t(100));
    QVERIFY(t.Layer().armsAlone);
    QCOMPARE(t.w.UndoStack().undoText(), QString("Arms from SVG File"));
    // Each row short, to the hundredth, though the arms have every digit.
    const QRegularExpression row(R"(^\d+\.  \d+(\.\d\d?)? px,  -?\d+ turns?,  -?\d+(\.\d\d?)?°$)");
    for (int i = 0; i < t.d.list->count(); ++i)
      QVERIFY2(row.match(t.d.list->item(i)->text()).hasMatch(), qPrintable(t.d.list->item(i)->text()));
    QVERIFY(t.Layer().arms[0].length != std::round(t.Layer().arms[0].length * 100) / 100);
    // The way up the file shows it: the tip at the bottom (y grows down).
    const std::vector<Pointf>& points = t.w.Plot().at(0).curves.at(0).points;
    const auto tip = std::max_element(points.begin(), points.end(), [](Pointf a, Pointf b) { return a.y < b.y; });
    QVERIFY(std::abs(tip->x) < 15);
    const QString bad = t.dir.filePath("open.svg");
    QFile open(bad);
    QVERIFY(open.open(QIODevice::WriteOnly));
    open.write("<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0 L10 10\"/></svg>");
    open.close();
    t.ui.openAnswer = bad;
    const int steps = t.w.UndoStack().count();
    t.d.btnFromSvg->click();
    QCOMPARE(t.w.UndoStack().count(), steps);
    QCOMPARE(t.ui.messages.size(), qsizetype(1));
    QVERIFY2(t.ui.messages.front().contains("open.svg"), qPrintable(t.ui.messages.front()));
  }
};

QTEST_MAIN(TestArmsWindow)
#include "test_arms_window.moc"
