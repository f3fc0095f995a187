// Layer > Blend: a blend made of the selected layer and the one below, its
// dialog live and a step a change, guides that stay, and the blend designs.
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QMenu>
#include <QTest>

#include "app/orbiloq.h"
#include "app/shown_window.h"
#include "plot/design_presets.h"
#include "toolkit/color_pusher.h"
#include "toolkit/option_field.h"
#include "toolkit/switch_field.h"

namespace {

struct Window : FakeFilesWindow {
  BlendDialog& b = w.BlendEditor();

  void TypeInBlend(BlendInputId id, const char* keys) {
    b.activateWindow();
    QTRY_VERIFY(b.isActiveWindow());
    FakeFilesWindow::Type(static_cast<SpinField*>(b.Control(id)), keys);
  }
  void LeaveBlend() {
    b.btnClose->setFocus();
    QTRY_VERIFY(b.btnClose->hasFocus());
  }
  QAction* Action(const char* name) { return w.MenuBar().findChild<QAction*>(name); }
  size_t Lines(int layer) const {
    const int drawn = w.GetDesign().DrawnIndex(layer);
    return drawn < 0 ? 0 : w.Plot()[size_t(drawn)].curves.size();
  }
};

}  // namespace

class TestBlendWindow : public QObject {
  Q_OBJECT

 private slots:
  void NeedsTwoLayers() {
    Window t;
    QVERIFY(t.Ready());
    t.Action("Blend")->trigger();
    QCOMPARE(t.ui.messages, QStringList{"A blend joins two layers: add another layer first."});
    QCOMPARE(t.w.GetDesign().Count(), 1);
    QCOMPARE(t.w.UndoStack().count(), 0);
  }

  // The selected layer and the one below, one step; the dialog shows it.
  void MakesABlend() {
    Window t;
    QVERIFY(t.Ready());
    t.w.AddLayer();
    const int steps = t.w.UndoStack().count();
    t.Action("Blend")->trigger();
    const Design& d = t.w.GetDesign();
    QCOMPARE(d.Count(), 3);
    QCOMPARE(d.Selected(), 2);
    QVERIFY(d.At(2).blend);
    QCOMPARE(d.At(2).blend->from, 0);
    QCOMPARE(d.At(2).blend->to, 1);
    QCOMPARE(d.At(2).name, std::string("Blend 1"));
    QTRY_VERIFY(t.b.isVisible());
    QCOMPARE(t.b.windowTitle(), QString("Blend: Blend 1"));
    // Its own curve's shape means nothing: only its pen and colours are edited.
    QVERIFY(!t.p.Editor().Control(kInputValueP)->isEnabled());
    QVERIFY(t.p.Editor().Control(kInputLineColor)->isEnabled());
    QVERIFY(!t.w.Repeat().Control(kInputCopies)->isEnabled());
    QCOMPARE(t.Lines(2), size_t(10));
    QCOMPARE(t.w.UndoStack().count(), steps + 1);
    // Its guides hidden in one step, the band alone is drawn.
    t.b.btnHideGuides->click();
    QVERIFY(!d.At(0).visible && !d.At(1).visible);
    QCOMPARE(t.w.Plot().size(), size_t(1));
    QVERIFY(!t.b.btnHideGuides->isEnabled());
    QCOMPARE(t.w.UndoStack().count(), steps + 2);
    t.w.UndoStack().undo();
    QVERIFY(d.At(0).visible && d.At(1).visible);
    QVERIFY(t.p.CurveInfo->Lines().at(0).startsWith("Blend of Curve 1 and Curve 2"));
    // The same layers twice: the facts say the lines coincide.
    QVERIFY(t.p.CurveInfo->Lines().contains("From and to are the same curve: the lines coincide"));
    // Asked again on the blend, it only shows the dialog.
    t.Action("Blend")->trigger();
    QCOMPARE(t.w.GetDesign().Count(), 3);
    t.w.UndoStack().undo();
    QCOMPARE(t.w.GetDesign().Count(), 2);
    QVERIFY(t.b.note->text().contains("no blend"));
    QVERIFY(t.p.Editor().Control(kInputValueP)->isEnabled());
    QVERIFY(!t.b.Control(kBlendSteps)->isEnabled());
    // Every row is off, the turn's unit with its field.
    QVERIFY(!t.b.findChild<QLabel*>("turnStepUnit")->isEnabled());
  }

  // A blend has no curve of its own to roll on a track, give arms or
  // repeat: their buttons and commands are off, and their dialogs, open,
  // show every input off but Close. A layer that is no blend has them back
  // in the states its own inputs give them.
  void CurveDialogsOffOnABlend() {
    Window t;
    QVERIFY(t.Ready());
    t.w.AddLayer();
    t.Action("Arms")->trigger();
    t.w.Arms().btnAdd->click();
    QCOMPARE(t.w.GetDesign().At(1).params.arms.size(), size_t(1));
    t.w.ShowTrack();
    t.w.ShowRepeat();
    t.Action("Blend")->trigger();
    QVERIFY(t.w.GetDesign().SelectedLayer().blend);
    ArmsDialog& arms = t.w.Arms();
    TrackDialog& track = t.w.Track();
    RepeatDialog& repeat = t.w.Repeat();
    const std::vector<QObject*> off{t.Action("Arms"),  t.Action("Repeat"),       t.Action("Track"),
                                    t.w.Layers().btnArms, t.w.Layers().btnRepeat, t.p.btnTrack,
                                    arms.list,           arms.btnAdd,            arms.btnRemove,
                                    arms.edLength,       arms.optAlone,          arms.edCount,
                                    arms.btnFromCurve,   arms.btnFromSvg,        track.Shape,
                                    track.edSides,       track.btnFromSvg,       track.edText,
                                    track.cbFont,        repeat.Control(kInputCopies)};
    const auto enabled = [](QObject* o) {
      if (auto* a = qobject_cast<QAction*>(o)) return a->isEnabled();
      return static_cast<QWidget*>(o)->isEnabled();
    };
    for (QObject* o : off) QVERIFY2(!enabled(o), qPrintable(o->objectName()));
    for (QPushButton* close : {arms.btnClose, track.btnClose, repeat.btnClose}) QVERIFY(close->isEnabled());
    // Nor does it roll a circle.
    QCOMPARE(t.p.RollingRad->text(), QString());
    // Its guide with the arm: everything on, but what its own choices turn
    // off (no sides on a circle track).
    t.w.SelectLayer(1);
    for (QObject* o : off)
      if (o != track.edSides) QVERIFY2(enabled(o), qPrintable(o->objectName()));
    QVERIFY(!track.edSides->isEnabled());
    QVERIFY(t.p.RollingRad->text().startsWith("Rolling Radius : "));
    t.w.SelectLayer(2);
    QVERIFY(!arms.edLength->isEnabled());
    // The blend undone, the layer below it is selected and all is back.
    t.w.UndoStack().undo();
    QVERIFY(!t.w.GetDesign().SelectedLayer().blend);
    QVERIFY(t.Action("Arms")->isEnabled());
    QVERIFY(arms.edLength->isEnabled());
    QVERIFY(track.Shape->isEnabled());
  }

  // Tab goes down the rows the kind uses, then along the buttons from
  // left to right.
  void TabGoesDownTheRows() {
    Window t;
    QVERIFY(t.Ready());
    t.w.AddLayer();
    t.Action("Blend")->trigger();
    QTRY_VERIFY(t.b.isVisible());
    const auto order = [&t] {
      QStringList names;
      QWidget* first = t.b.Control(kBlendFrom);
      QWidget* w = first;
      do {
        // A spin field's own line edit is the field; a choice's buttons go by its name.
        const QString name = w->objectName();
        const auto* button = qobject_cast<QPushButton*>(w);
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(&t.b) && !name.startsWith("qt_"))
          names << (button && !button->text().isEmpty() ? button->text()
                    : name.isEmpty()                    ? w->parentWidget()->objectName()
                                                        : name);
        w = w->nextInFocusChain();
      } while (w != first && names.size() < 40);
      return names;
    };
    const QString close = t.b.btnClose->text();
    QCOMPARE(order(), (QStringList{"from", "to", "by", "kind", "steps", "ends", "turnStep", "lastLineColor",
                                   "Hide Guides", close}));
    static_cast<SwitchField*>(t.b.Control(kBlendKind))->Case(1)->click();
    QCOMPARE(order(), (QStringList{"from", "to", "by", "kind", "waves", "lines", "shape", "loop", "turnStep",
                                   "lastLineColor", "Hide Guides", close}));
  }

  // In a dialog beside the window, Enter in a field takes what was typed
  // and presses no button: not the first colour button (its menu would
  // open), nor Add Arm, nor Close; no button is drawn as the default.
  void EnterInAFieldPressesNoButton_data() {
    QTest::addColumn<int>("dialog");
    QTest::newRow("blend") << 0;
    QTest::newRow("arms") << 1;
    QTest::newRow("repeat") << 2;
    QTest::newRow("track") << 3;
  }
  void EnterInAFieldPressesNoButton() {
    QFETCH(int, dialog);
    Window t;
    QVERIFY(t.Ready());
    QDialog* shown = nullptr;
    SpinField* field = nullptr;
    if (dialog == 0) {
      t.w.AddLayer();
      t.Action("Blend")->trigger();
      shown = &t.b;
      field = static_cast<SpinField*>(t.b.Control(kBlendSteps));
    } else if (dialog == 1) {
      t.Action("Arms")->trigger();
      t.w.Arms().btnAdd->click();
      shown = &t.w.Arms();
      field = t.w.Arms().edLength;
    } else if (dialog == 2) {
      t.w.ShowRepeat();
      shown = &t.w.Repeat();
      field = t.w.Repeat().Field(kInputCopies);
    } else {
      t.w.ShowTrack();
      static_cast<SwitchField*>(t.w.Track().Control(kInputTrack))->Case(1)->click();
      shown = &t.w.Track();
      field = t.w.Track().Field(kInputTrackStraight);
    }
    QTRY_VERIFY(shown->isVisible());
    shown->activateWindow();
    QTRY_VERIFY(shown->isActiveWindow());
    const auto defaults = [shown] {
      QStringList named;
      for (QPushButton* b : shown->findChildren<QPushButton*>())
        if (b->isDefault()) named << b->objectName() + "/" + b->text();
      return named;
    };
    QCOMPARE(defaults(), QStringList());
    const size_t arms = t.w.GetDesign().SelectedLayer().params.arms.size();
    const int steps = t.w.UndoStack().count();
    t.Type(field, "7");
    QTest::keyClick(field, Qt::Key_Return);
    QTest::qWait(50);
    QVERIFY(shown->isVisible());
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    QCOMPARE(t.w.GetDesign().SelectedLayer().params.arms.size(), arms);
    QCOMPARE(field->text(), QString("7"));
    QCOMPARE(t.w.UndoStack().count(), steps + 1);
    QVERIFY(field->hasFocus());
    QCOMPARE(defaults(), QStringList());
    // A focused button takes Enter as it takes Space.
    QPushButton* close = shown->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close);
    close->setFocus();
    QTRY_VERIFY(close->hasFocus());
    QTest::keyClick(close, Qt::Key_Return);
    QTRY_VERIFY(!shown->isVisible());
  }

  // Every control is live and one step; undo brings the blend and the
  // controls back.
  void EditsAreLiveSteps() {
    Window t;
    QVERIFY(t.Ready());
    t.w.AddLayer();
    t.Action("Blend")->trigger();
    const int steps = t.w.UndoStack().count();
    t.TypeInBlend(kBlendSteps, "25");
    QCOMPARE(t.Lines(2), size_t(25));
    t.LeaveBlend();
    QCOMPARE(t.w.UndoStack().count(), steps + 1);
    QCOMPARE(t.w.UndoStack().text(t.w.UndoStack().count() - 1), QString("Change Steps"));
    QVERIFY(!t.b.Control(kBlendWaves)->isEnabled());
    static_cast<SwitchField*>(t.b.Control(kBlendKind))->Case(1)->click();
    QVERIFY(t.w.GetDesign().At(2).blend->wave);
    QCOMPARE(t.Lines(2), size_t(20));
    QVERIFY(t.b.Control(kBlendWaves)->isEnabled());
    QVERIFY(!t.b.Control(kBlendSteps)->isEnabled());
    t.TypeInBlend(kBlendLines, "7");
    t.LeaveBlend();
    QCOMPARE(t.Lines(2), size_t(7));
    static_cast<ColorPusher*>(t.b.Control(kBlendLastLineColor))->PickByUser(Color(200, 0, 0));
    QCOMPARE(t.w.Plot()[2].curves.back().lineColor, Color(200, 0, 0));
    QCOMPARE(t.w.UndoStack().count(), steps + 4);
    t.w.UndoStack().undo();
    t.w.UndoStack().undo();
    QCOMPARE(t.Lines(2), size_t(20));
    t.w.UndoStack().undo();
    QVERIFY(!t.w.GetDesign().At(2).blend->wave);
    QCOMPARE(static_cast<SwitchField*>(t.b.Control(kBlendKind))->Index(), 0);
    QCOMPARE(static_cast<SpinField*>(t.b.Control(kBlendSteps))->text(), QString("25"));
    t.w.UndoStack().undo();
    QCOMPARE(t.Lines(2), size_t(10));
  }

  // A guide stays while a blend uses it, and a guide that would make a
  // circle or blend itself is refused: never a reference that dangles.
  void GuidesStay() {
    Window t;
    QVERIFY(t.Ready());
    t.w.AddLayer();
    t.Action("Blend")->trigger();
    t.w.SelectLayer(0);
    const int steps = t.w.UndoStack().count();
    t.w.RemoveLayer();
    QCOMPARE(t.w.GetDesign().Count(), 3);
    QCOMPARE(t.ui.messages.size(), 1);
    QVERIFY(t.ui.messages.front().startsWith("\"Curve 1\" is a guide of the blend \"Blend 1\""));
    QCOMPARE(t.w.UndoStack().count(), steps);
    // Moved, the guide keeps its blend.
    t.w.MoveLayerUp();
    QCOMPARE(t.w.GetDesign().At(2).blend->from, 1);
    QCOMPARE(t.w.GetDesign().At(2).blend->to, 0);
    t.w.SelectLayer(2);
    auto* from = static_cast<QComboBox*>(t.b.Control(kBlendFrom));
    QCOMPARE(from->currentIndex(), 1);
    from->setCurrentIndex(2);
    emit from->activated(2);
    QCOMPARE(t.ui.messages.size(), 2);
    QVERIFY(t.ui.messages.back().contains("layer 3 blends itself"));
    QCOMPARE(t.w.GetDesign().At(2).blend->from, 1);
    QCOMPARE(from->currentIndex(), 1);
    // A guide renamed is named so in the lists.
    t.w.RenameLayer(0, "Edge");
    QCOMPARE(from->itemText(0), QString("1  Edge"));
    // Renamed long while the dialog is shown, the lists grow to show it, to a bound.
    const QString longName = "The inner edge of the banknote's border";
    t.w.RenameLayer(0, longName);
    QTRY_VERIFY(from->width() >= from->fontMetrics().horizontalAdvance("1  " + longName));
    t.w.RenameLayer(0, QString(300, 'x'));
    QTRY_VERIFY(from->width() >= 360);
    QTest::qWait(20);
    QVERIFY(t.b.width() < 800);
    t.w.RenameLayer(0, "Edge");
    // The blend goes first, then its guides may.
    t.w.RemoveLayer();
    QCOMPARE(t.w.GetDesign().Count(), 2);
    t.w.RemoveLayer();
    QCOMPARE(t.w.GetDesign().Count(), 1);
  }

  void BlendDesigns_data() {
    QTest::addColumn<int>("index");
    for (size_t i = 0; i < DesignPresets().size(); ++i) QTest::newRow(DesignPresets()[i].title) << int(i);
  }
  // Each takes the design's place in one step, its blends drawn.
  void BlendDesigns() {
    QFETCH(int, index);
    const DesignPreset& preset = DesignPresets()[size_t(index)];
    Window t;
    QVERIFY(t.Ready());
    auto* menu = t.w.MenuBar().findChild<QMenu*>("BlendDesignsMenu");
    QVERIFY(menu);
    QAction* action = nullptr;
    for (QAction* a : menu->actions())
      if (a->text() == QString::fromUtf8(preset.title)) action = a;
    QVERIFY(action);
    action->trigger();
    QVERIFY(t.w.GetDesign() == preset.design);
    QCOMPARE(t.w.UndoStack().count(), 1);
    int blends = 0;
    for (int i = 0; i < preset.design.Count(); ++i)
      if (preset.design.At(i).blend) {
        ++blends;
        QCOMPARE(int(t.Lines(i)), BlendLineCount(*preset.design.At(i).blend));
      }
    QVERIFY(blends >= 1);
    QVERIFY(t.w.GetDesign().SelectedLayer().blend);
    t.w.UndoStack().undo();
    QCOMPARE(t.w.GetDesign().Count(), 1);
  }
};

QTEST_MAIN(TestBlendWindow)
#include "test_blend_window.moc"
