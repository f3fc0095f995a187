// Layer > Repeat: the selected layer's repeat, live, one step a change.
#include <QLabel>
#include <QTest>

#include "app/orbiloq.h"
#include "app/shown_window.h"
#include "plot/curve_presets.h"

namespace {

struct Window : FakeFilesWindow {
  RepeatDialog& r = w.Repeat();

  Window() { w.ShowRepeat(); }
  // Typing into the dialog, which is a window of its own.
  void Type(SpinField* f, const char* keys) {
    r.activateWindow();
    QTRY_VERIFY(r.isActiveWindow());
    FakeFilesWindow::Type(f, keys);
  }
  // Focus elsewhere in it ends the typing.
  void Leave() {
    r.btnClose->setFocus();
    QTRY_VERIFY(r.btnClose->hasFocus());
  }
  // The curves the picture draws for the selected layer.
  size_t SelectedCurves() const {
    const int drawn = w.GetDesign().DrawnIndex(w.GetDesign().Selected());
    return drawn < 0 || size_t(drawn) >= w.Plot().size() ? 0 : w.Plot()[size_t(drawn)].curves.size();
  }
};

QString Text(const SpinField* f) { return f->text(); }

}  // namespace

class TestRepeat : public QObject {
  Q_OBJECT

 private slots:
  void TheMenuAndTheButtonShowIt() {
    Window t;
    QVERIFY(t.Ready());
    t.r.close();
    QVERIFY(!t.r.isVisible());
    t.w.Layers().btnRepeat->click();
    QTRY_VERIFY(t.r.isVisible());
    t.r.close();
    auto* action = t.w.MenuBar().findChild<QAction*>("Repeat");
    QVERIFY(action);
    action->trigger();
    QTRY_VERIFY(t.r.isVisible());
    QVERIFY(!t.r.isModal());
    // Labels and ranges come from the inputs table.
    QVERIFY(t.r.Field(kInputCopies)->toolTip().contains("1 to 720"));
    QVERIFY(t.r.Field(kInputTurnStep)->toolTip().contains("-360 to 360"));
  }

  // The fields say their units and line up one way: one left edge, one
  // width, their numbers at the right; the Track dialog's as the Repeat
  // dialog's.
  void FieldsLineUpWithTheirUnits() {
    Window t;
    QVERIFY(t.Ready());
    t.w.ShowTrack();
    t.w.Track().Shape->Case(TrackPolygon)->click();
    const auto unit = [](const LayerInputsDialog& d, const char* key) {
      const auto* label = d.findChild<QLabel*>(QString(key) + "Unit");
      return label ? label->text() : QString();
    };
    QCOMPARE(unit(t.r, "turnStep"), QString("°"));
    QCOMPARE(unit(t.r, "scaleStep"), QString("%"));
    QCOMPARE(unit(t.r, "drawRadiusStep"), QString("px"));
    QCOMPARE(unit(t.r, "copies"), QString());
    QCOMPARE(unit(t.w.Track(), "straight"), QString("px"));
    for (const LayerInputsDialog* d : {static_cast<LayerInputsDialog*>(&t.r), static_cast<LayerInputsDialog*>(&t.w.Track())}) {
      QTRY_VERIFY(d->isVisible());
      const std::vector<SpinField*>& fields = d->NumberFields();
      QVERIFY(fields.size() >= 2);
      for (const SpinField* f : fields) {
        QVERIFY2(f->isVisible(), qPrintable(f->objectName()));
        QCOMPARE(f->mapTo(d, QPoint(0, 0)).x(), fields.front()->mapTo(d, QPoint(0, 0)).x());
        QCOMPARE(f->width(), fields.front()->width());
        if (!f->hasFocus()) QVERIFY2(f->alignment() & Qt::AlignRight, qPrintable(f->objectName()));
      }
    }
  }

  void EveryFieldRebuilds_data() {
    QTest::addColumn<int>("input");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<double>("value");
    QTest::newRow("copies") << int(kInputCopies) << "12" << 12.0;
    QTest::newRow("turn step") << int(kInputTurnStep) << "7.5" << 7.5;
    QTest::newRow("draw radius step") << int(kInputDrawRadiusStep) << "-3" << -3.0;
    QTest::newRow("scale step") << int(kInputScaleStep) << "2" << 2.0;
  }
  // Each field is live: the picture is rebuilt as it is typed, with the
  // selected layer's copies, and the change is one step.
  void EveryFieldRebuilds() {
    QFETCH(int, input);
    QFETCH(QString, keys);
    QFETCH(double, value);
    const LayerInput& row = InputRow(LayerInputId(input));
    Window t;
    QVERIFY(t.Ready());
    if (input != kInputCopies) {
      t.Type(t.r.Field(kInputCopies), "6");
      t.Leave();
    }
    QCOMPARE(t.SelectedCurves(), size_t(input == kInputCopies ? 1 : 6));
    const int steps = t.w.UndoStack().count();
    const auto before = t.w.Plot()[0].curves.back().points;
    t.Type(t.r.Field(LayerInputId(input)), keys.toLatin1().constData());
    QCOMPARE(row.Number(t.w.GetDesign().SelectedLayer().params), value);
    QCOMPARE(t.SelectedCurves(), size_t(input == kInputCopies ? 12 : 6));
    // Copies without steps lie on the layer; a step moves the last one.
    if (input != kInputCopies) QVERIFY(t.w.Plot()[0].curves.back().points != before);
    t.Leave();
    QCOMPARE(t.w.UndoStack().count(), steps + 1);
    t.w.UndoStack().undo();
    QCOMPARE(row.Number(t.w.GetDesign().SelectedLayer().params), row.Number(CurveParams()));
    QCOMPARE(t.r.Field(LayerInputId(input))->GetData().ToDouble(), row.Number(CurveParams()));
  }

  // Typing 12 into Copies is one step; undo brings back one curve and the
  // field's 1, redo the twelve.
  void UndoOfCopies() {
    Window t;
    QVERIFY(t.Ready());
    t.Type(t.r.Field(kInputCopies), "12");
    t.Leave();
    QCOMPARE(t.w.UndoStack().count(), 1);
    QCOMPARE(t.SelectedCurves(), size_t(12));
    t.r.LastLineColor->PickByUser(Color(200, 0, 0));
    QCOMPARE(t.w.UndoStack().count(), 2);
    QCOMPARE(t.w.Plot()[0].curves.back().lineColor, Color(200, 0, 0));
    t.w.UndoStack().undo();
    QVERIFY(t.r.LastLineColor->GetColor().IsNull());
    t.w.UndoStack().undo();
    QCOMPARE(t.SelectedCurves(), size_t(1));
    QCOMPARE(Text(t.r.Field(kInputCopies)), QString("1"));
    t.w.UndoStack().redo();
    QCOMPARE(t.SelectedCurves(), size_t(12));
    QCOMPARE(Text(t.r.Field(kInputCopies)), QString("12"));
  }

  // The dialog shows the selected layer's repeat and edits that layer only.
  void CopiesOnOneAnotherAreSaid_data() {
    QTest::addColumn<QString>("copies");
    QTest::addColumn<QString>("turn");
    QTest::addColumn<QString>("counts");
    // The 12-fold curve is itself again after 30 degrees.
    QTest::newRow("three seen") << "36" << "10" << "5:12, 5 turns, 12-fold, 36 copies, 3 distinct, ring 36-fold";
    QTest::newRow("each seen") << "6" << "5" << "5:12, 5 turns, 12-fold, 6 copies, ring 72-fold";
  }
  // Copies that land on one another draw one solid band: the facts say how
  // many of them differ.
  void CopiesOnOneAnotherAreSaid() {
    QFETCH(QString, copies);
    QFETCH(QString, turn);
    QFETCH(QString, counts);
    Window t;
    QVERIFY(t.Ready());
    t.Type(t.r.Field(kInputCopies), qPrintable(copies));
    t.Type(t.r.Field(kInputTurnStep), qPrintable(turn));
    t.Leave();
    QCOMPARE(t.p.CurveInfo->Lines().at(1), counts);
  }

  void FollowsTheSelection() {
    Window t;
    QVERIFY(t.Ready());
    t.w.AddLayer();
    QCOMPARE(t.r.windowTitle(), QString("Repeat: Curve 2"));
    t.Type(t.r.Field(kInputCopies), "5");
    t.Leave();
    QCOMPARE(t.w.GetDesign().At(1).params.copies, 5);
    t.w.SelectLayer(0);
    QCOMPARE(Text(t.r.Field(kInputCopies)), QString("1"));
    QCOMPARE(t.r.windowTitle(), QString("Repeat: Curve 1"));
    t.Type(t.r.Field(kInputTurnStep), "3");
    t.Leave();
    QCOMPARE(t.w.GetDesign().At(0).params.turnStep, 3.0);
    QCOMPARE(t.w.GetDesign().At(1).params.turnStep, 0.0);
    QCOMPARE(t.w.GetDesign().At(1).params.copies, 5);
    t.w.SelectLayer(1);
    QCOMPARE(Text(t.r.Field(kInputCopies)), QString("5"));
    QCOMPARE(Text(t.r.Field(kInputTurnStep)), QString("0"));
    QCOMPARE(t.w.Plot()[1].curves.size(), size_t(5));
    QCOMPARE(t.w.Plot()[0].curves.size(), size_t(1));
  }

  // The settings file keeps no repeat: a design restored beside it keeps
  // its own, and so does an opened one.
  void ARestoredDesignKeepsItsRepeat_data() {
    QTest::addColumn<bool>("keepPanel");
    QTest::newRow("the settings' inputs kept") << true;
    QTest::newRow("the design's shown") << false;
  }
  void ARestoredDesignKeepsItsRepeat() {
    QFETCH(bool, keepPanel);
    Window t;
    QVERIFY(t.Ready());
    Layer layer;
    layer.name = "Rosette";
    layer.params.copies = 7;
    layer.params.turnStep = 4;
    t.w.Session().EditDesign().Assign({layer}, 0);
    t.w.ShowRestoredDesign(keepPanel);
    t.w.InputChanged();
    QCOMPARE(t.w.GetDesign().SelectedLayer().params.copies, 7);
    QCOMPARE(t.w.GetDesign().SelectedLayer().params.turnStep, 4.0);
    QCOMPARE(Text(t.r.Field(kInputCopies)), QString("7"));
    QCOMPARE(t.r.windowTitle(), QString("Repeat: Rosette"));
    QCOMPARE(t.SelectedCurves(), size_t(7));
  }

  void PresetsSetTheRepeat_data() {
    QTest::addColumn<int>("index");
    int rosettes = 0;
    for (size_t i = 0; i < CurvePresets().size(); ++i)
      if (CurvePresets()[i].params.copies > 1) {
        QTest::newRow(CurvePresets()[i].title) << int(i);
        ++rosettes;
      }
    QVERIFY(rosettes >= 3);
  }
  // A preset sets the layer's repeat whatever the layer held, and the
  // dialog shows it; a surprise is one curve again.
  void PresetsSetTheRepeat() {
    QFETCH(int, index);
    const CurvePreset& preset = CurvePresets()[size_t(index)];
    Window t;
    QVERIFY(t.Ready());
    t.Type(t.r.Field(kInputScaleStep), "3");
    t.Leave();
    const int steps = t.w.UndoStack().count();
    auto* menu = t.w.MenuBar().findChild<QMenu*>("CurvesMenu");
    QVERIFY(menu);
    QAction* action = nullptr;
    for (QAction* a : menu->actions())
      if (a->text() == QString::fromUtf8(preset.title)) action = a;
    QVERIFY(action);
    action->trigger();
    QCOMPARE(t.w.UndoStack().count(), steps + 1);
    const CurveParams& layer = t.w.GetDesign().SelectedLayer().params;
    for (LayerInputId id : RepeatDialog::kInputs) {
      const LayerInput& row = InputRow(id);
      if (row.IsNumber()) {
        QCOMPARE(row.Number(layer), row.Number(preset.params));
        QCOMPARE(t.r.Field(id)->GetData().ToDouble(), row.Number(preset.params));
      } else {
        const auto color = std::get<ColorInput>(row.value).member;
        QCOMPARE(layer.*color, preset.params.*color);
        QCOMPARE(t.r.LastLineColor->GetColor(), preset.params.*color);
      }
    }
    QCOMPARE(t.SelectedCurves(), size_t(preset.params.copies));
    t.w.SurpriseMe(7);
    QCOMPARE(t.w.GetDesign().SelectedLayer().params.copies, 1);
    QCOMPARE(t.w.GetDesign().SelectedLayer().params.scaleStep, 0.0);
    QCOMPARE(t.SelectedCurves(), size_t(1));
    QCOMPARE(Text(t.r.Field(kInputCopies)), QString("1"));
  }

  void CorrectionsAreWrittenBack_data() {
    QTest::addColumn<int>("input");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no copies") << int(kInputCopies) << "0" << "1";
    QTest::newRow("too many copies") << int(kInputCopies) << "1000" << "720";
    // Eleven steps of -9 leave the last copy 1 % of the layer's size.
    QTest::newRow("shrinking through zero") << int(kInputScaleStep) << "-50" << "-9";
    QTest::newRow("turn past a whole turn") << int(kInputTurnStep) << "400" << "360";
  }
  // The corrected value is drawn at once and shown once the typing ends.
  void CorrectionsAreWrittenBack() {
    QFETCH(int, input);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    Window t;
    QVERIFY(t.Ready());
    if (input != kInputCopies) {
      t.Type(t.r.Field(kInputCopies), "12");
      t.Leave();
    }
    SpinField* f = t.r.Field(LayerInputId(input));
    t.Type(f, keys.toLatin1().constData());
    QCOMPARE(Text(f), keys);
    QCOMPARE(InputRow(LayerInputId(input)).Number(t.w.GetDesign().SelectedLayer().params), shown.toDouble());
    QTest::keyClick(f, Qt::Key_Return);
    QCOMPARE(Text(f), shown);
  }
};

QTEST_MAIN(TestRepeat)
#include "test_repeat.moc"
