// Undo and redo: every change to the design is a step that brings back the
// values shown, the selected layer and the plot.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/orbiloq.h"
#include "app/shown_window.h"
#include "export/design_document.h"
#include "plot/plot_model.h"
#include "test_files.h"
#include "toolkit/fake_command_ui.h"

namespace {

// What the user sees of the design.
struct State {
  std::string document;
  int selected;
  int rows;
  QString p, q, family;
  size_t plotLayers;
  size_t points;

  bool operator==(const State&) const = default;
};

QAction* EditAction(Orbiloq& w, int index) {
  QMenu* edit = w.MenuBar().findChild<QMenu*>("EditMenu");
  return edit ? edit->actions().value(index) : nullptr;
}

// The key the user presses, where the focus is.
void Press(QKeySequence keys) { QTest::keySequence(QApplication::focusWidget(), keys); }

struct Window : FakeFilesWindow {
  State Now() {
    size_t points = 0;
    for (const PlotModel& m : w.Plot())
      for (const auto& c : m.curves) points += c.points.size();
    return {DesignDocumentText(w.GetDesign()),
            w.GetDesign().Selected(),
            w.Layers().lstLayers->count(),
            p.edValP->text(),
            p.edValQ->text(),
            QString::number(p.CurveType->GetData().ToInt()),
            w.Plot().size(),
            points};
  }
};

}  // namespace

class TestUndo : public QObject {
  Q_OBJECT

 private slots:
  // A scripted sequence of edits; undo walks back through every earlier
  // state exactly, redo forward again.
  void EveryStepBack() {
    Window t;
    QVERIFY(t.Ready());
    QTemporaryDir dir;
    std::vector<State> states{t.Now()};
    const auto step = [&](auto edit) {
      edit();
      t.Leave();
      states.push_back(t.Now());
      QCOMPARE(t.w.UndoStack().count(), int(states.size()) - 1);
      QVERIFY(states.back() != states[states.size() - 2]);
    };
    step([&] { t.Type(t.p.edValP, "7"); });
    step([&] { t.Type(t.p.edValQ, "19"); });
    step([&] {
      t.p.LineColor->SetData(Value::FromColor(Color(200, 10, 10)));
      emit t.p.LineColor->UserChanged();
    });
    step([&] {
      t.p.CurveType->SetData(Value::FromInt(Hypotrochoid));
      emit t.p.CurveType->UserChanged();
    });
    step([&] { t.w.AddLayer(); });
    step([&] { t.Type(t.p.edValP, "3"); });
    step([&] { t.w.MoveLayerDown(); });
    step([&] { t.w.SetLayerVisible(0, false); });
    step([&] { t.w.RenameLayer(1, "Second"); });
    step([&] { t.w.AddLayer(); });
    step([&] { t.w.RemoveLayer(); });
    // Open and New are steps too.
    QVERIFY(WriteAll(dir.filePath("other.orbiloq"),
                     "{\"format\": \"orbiloq-design\", \"selected\": 1, \"layers\": [{\"p\": 2}, {\"q\": 7}]}"));
    step([&] { QVERIFY(t.w.OpenDesign(dir.filePath("other.orbiloq"))); });
    step([&] { t.w.NewDesign(); });
    QCOMPARE(t.ui.messages, QStringList());

    for (size_t i = states.size() - 1; i > 0; --i) {
      t.w.UndoStack().undo();
      QVERIFY2(t.Now() == states[i - 1], qPrintable(QString("undo to state %1").arg(i - 1)));
    }
    QVERIFY(!t.w.UndoStack().canUndo());
    for (size_t i = 1; i < states.size(); ++i) {
      t.w.UndoStack().redo();
      QVERIFY2(t.Now() == states[i], qPrintable(QString("redo to state %1").arg(i)));
    }
    // Undoing the Open brings back the design before it, its title too.
    t.w.UndoStack().undo();
    t.w.UndoStack().undo();
    QCOMPARE(t.Now(), states[states.size() - 3]);
    QCOMPARE(t.w.windowTitle(), QString("Orbiloq[*]"));
  }

  // The line colours' editor: each change there is one step, named after
  // the input, drawn at once, and undone to the palette before.
  void PaletteEditsAreOneStepEach() {
    Window t;
    QVERIFY(t.Ready());
    PaletteButton& button = *t.p.LineColors;
    button.ShowEditor();
    QDialog* editor = button.Editor();
    QVERIFY(editor);
    auto* mode = editor->findChild<QComboBox*>("lineColorMode");
    auto* named = editor->findChild<QComboBox*>("namedPalette");
    auto* add = editor->findChild<QToolButton*>("addStop");
    auto* steps = editor->findChild<QCheckBox*>("lineSteps");
    auto* repeat = editor->findChild<QSpinBox*>("lineRepeat");
    QVERIFY(mode && named && add && steps && repeat);
    const auto shaded = [&t] { return bool(t.w.Plot().front().curves.front().shade); };
    QVERIFY(!shaded());
    mode->setCurrentIndex(int(LineColorMode::Length));
    emit mode->activated(int(LineColorMode::Length));
    QCOMPARE(t.w.UndoStack().count(), 1);
    QCOMPARE(t.w.UndoStack().undoText(), QString("Change Line Colors"));
    QVERIFY(shaded());
    named->setCurrentIndex(3);  // ocean
    emit named->activated(3);
    QCOMPARE(t.w.GetDesign().SelectedLayer().params.lineColors.stops, NamedPalettes()[2].stops);
    add->click();
    QCOMPARE(t.w.GetDesign().SelectedLayer().params.lineColors.stops.size(), NamedPalettes()[2].stops.size() + 1);
    steps->click();
    repeat->setValue(4);
    const LinePalette last = t.w.GetDesign().SelectedLayer().params.lineColors;
    QVERIFY(last.steps);
    QCOMPARE(last.repeat, 4);
    QCOMPARE(t.w.UndoStack().count(), 5);
    t.w.UndoStack().undo();
    QCOMPARE(t.w.GetDesign().SelectedLayer().params.lineColors.repeat, 1);
    QCOMPARE(repeat->value(), 1);  // the editor shows the layer
    for (int i = 0; i < 4; ++i) t.w.UndoStack().undo();
    QVERIFY(t.w.GetDesign().SelectedLayer().params.lineColors.IsOne());
    QVERIFY(!shaded());
  }

  // Typing into one field is one step until it loses focus or another input
  // changes; a value the panel corrects is one step with its correction.
  void TypingIsOneStep() {
    Window t;
    QVERIFY(t.Ready());
    const State start = t.Now();
    t.Type(t.p.edValP, "123");
    QCOMPARE(t.w.UndoStack().count(), 1);
    t.Type(t.p.edValP, "45");  // still the same typing: the field kept its focus
    QCOMPARE(t.w.UndoStack().count(), 1);
    t.Leave();
    t.Type(t.p.edValP, "6");
    QCOMPARE(t.w.UndoStack().count(), 2);
    // Another input ends it.
    t.p.optGradient->SetData(Value::FromInt(0));
    emit t.p.optGradient->UserChanged();
    QCOMPARE(t.w.UndoStack().count(), 3);
    t.Type(t.p.edValP, "5000");
    t.Leave();
    QCOMPARE(t.p.edValP->text(), QString("1000"));
    QCOMPARE(t.w.UndoStack().count(), 4);
    t.w.UndoStack().undo();
    QCOMPARE(t.p.edValP->text(), QString("6"));
    t.w.UndoStack().redo();
    QCOMPARE(t.p.edValP->text(), QString("1000"));
    for (int i = 0; i < 4; ++i) t.w.UndoStack().undo();
    QCOMPARE(t.Now(), start);
  }

  // Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y, as the Edit menu gives them.
  void Shortcuts() {
    Window t;
    QVERIFY(t.Ready());
    QMenu* edit = t.w.MenuBar().findChild<QMenu*>("EditMenu");
    QVERIFY(edit);
    QCOMPARE(edit->actions().size(), 4);  // Undo, Redo, a separator and Copy
    QCOMPARE(edit->actions()[3]->shortcut(), QKeySequence(QKeySequence::Copy));
    QCOMPARE(edit->actions()[0]->shortcut(), QKeySequence(QKeySequence::Undo));
    QCOMPARE(edit->actions()[1]->shortcuts(),
             QList<QKeySequence>({QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));
    t.w.AddLayer();
    t.Leave();
    QTest::keyClick(&t.w, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(t.w.GetDesign().Count(), 1);
    QTest::keyClick(&t.w, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(t.w.GetDesign().Count(), 2);
  }

  // Every step says what it takes back, the input by its label.
  void StepsAreNamed_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("undo");
    for (const char* field : {"edBaseCircleRad", "edArmLength", "edValP", "edValQ", "edPenWidth"}) {
      static const QMap<QString, QString> labels{{"edBaseCircleRad", "Base Radius"}, {"edArmLength", "Draw Radius"},
                                                 {"edValP", "Value P"},            {"edValQ", "Value Q"},
                                                 {"edPenWidth", "Width"}};
      QTest::newRow(field) << QString(field) << "&Undo Change " + labels[field];
    }
    QTest::newRow("line colour") << "LineColor" << "&Undo Change Line Color";
    QTest::newRow("main fill's second colour") << "FillColorM2" << "&Undo Change Fill Color Main";
    QTest::newRow("back fill's first colour") << "FillColorB1" << "&Undo Change Fill Color Back";
    QTest::newRow("curve type") << "CurveType" << "&Undo Change Curve Type";
    QTest::newRow("gradient") << "optGradient" << "&Undo Change Gradient Fill";
    QTest::newRow("zoom") << "optZoom" << "&Undo Change Zoom to Fit";
    QTest::newRow("copies") << "copies" << "&Undo Change Copies";
    QTest::newRow("last line colour") << "lastLineColor" << "&Undo Change Last Line Color";
    QTest::newRow("preset") << "preset" << "&Undo Cardioid";
    QTest::newRow("surprise") << "surprise" << "&Undo Surprise Me";
    QTest::newRow("add") << "add" << "&Undo Add Layer";
    QTest::newRow("remove") << "remove" << "&Undo Remove Layer";
    QTest::newRow("move up") << "up" << "&Undo Move Layer Up";
    QTest::newRow("move down") << "down" << "&Undo Move Layer Down";
    QTest::newRow("rename") << "rename" << "&Undo Rename Layer";
    QTest::newRow("hide") << "hide" << "&Undo Hide Layer";
    QTest::newRow("show") << "show" << "&Undo Show Layer";
    QTest::newRow("open") << "open" << "&Undo Open Design";
    QTest::newRow("new") << "new" << "&Undo New Design";
  }
  void StepsAreNamed() {
    QFETCH(QString, edit);
    QFETCH(QString, undo);
    Window t;
    QVERIFY(t.Ready());
    // Two layers, the bottom one hidden and selected, as a start every
    // layer command can act on.
    t.w.AddLayer();
    t.w.SetLayerVisible(0, false);
    t.w.SelectLayer(0);
    const int steps = t.w.UndoStack().count();
    const auto pick = [&](const char* name) {
      auto* button = t.w.findChild<ColorPusher*>(name);
      QVERIFY(button);
      button->PickByUser(Color(1, 2, 3));
    };
    if (auto* field = t.w.findChild<SpinField*>(edit)) {
      if (edit == "copies") t.w.ShowRepeat();
      t.Type(field, "3");
    } else if (edit == "LineColor" || edit == "FillColorM2" || edit == "FillColorB1" || edit == "lastLineColor") {
      pick(qPrintable(edit));
    } else if (edit == "CurveType") {
      QTest::mouseClick(t.p.CurveType->Case(Hypocycloid), Qt::LeftButton, {}, QPoint(5, 5));
    } else if (edit == "optGradient" || edit == "optZoom") {
      QTest::mouseClick(t.w.findChild<OptionField*>(edit), Qt::LeftButton, {}, QPoint(5, 5));
    } else if (edit == "preset" || edit == "surprise") {
      const QString text = edit == "preset" ? "Cardioid" : "Surprise Me";
      QAction* action = nullptr;
      for (QAction* a : t.w.MenuBar().findChildren<QAction*>())
        if (a->text() == text) action = a;
      QVERIFY(action);
      action->trigger();
    } else if (edit == "add") {
      t.w.AddLayer();
    } else if (edit == "remove") {
      t.w.RemoveLayer();
    } else if (edit == "up") {
      t.w.MoveLayerUp();
    } else if (edit == "down") {
      t.w.SelectLayer(1);
      t.w.MoveLayerDown();
    } else if (edit == "rename") {
      t.w.RenameLayer(0, "Moon");
    } else if (edit == "hide") {
      t.w.SetLayerVisible(1, false);
    } else if (edit == "show") {
      t.w.SetLayerVisible(0, true);
    } else if (edit == "open") {
      QVERIFY(WriteAll(t.dir.filePath("a.orbiloq"), "{\"format\": \"orbiloq-design\", \"layers\": [{\"p\": 2}]}"));
      QVERIFY(t.w.OpenDesign(t.dir.filePath("a.orbiloq")));
    } else if (edit == "new") {
      t.w.NewDesign();
    }
    QCOMPARE(t.w.UndoStack().count(), steps + 1);
    QCOMPARE(EditAction(t.w, 0)->text(), undo);
    t.w.UndoStack().undo();
    QCOMPARE(EditAction(t.w, 1)->text(), "&Redo" + undo.mid(5));
  }

  // Undo and Redo are the design's wherever the focus is: a number field
  // with focus gives the keys on, and its own text undo is never a step.
  void FocusedFieldLeavesUndoToTheDesign() {
    Window t;
    QVERIFY(t.Ready());
    t.Type(t.p.edValP, "7");
    t.Leave();
    t.Type(t.p.edValQ, "9");
    QCOMPARE(t.w.UndoStack().count(), 2);
    QVERIFY(t.p.edValQ->hasFocus());
    // Twice: the typing into Value Q, then Value P.
    Press(QKeySequence("Ctrl+Z"));
    QCOMPARE(t.p.edValQ->text(), QString("12"));
    Press(QKeySequence("Ctrl+Z"));
    QCOMPARE(t.p.edValP->text(), QString("5"));
    QCOMPARE(t.w.UndoStack().index(), 0);
    QCOMPARE(t.w.UndoStack().count(), 2);
    // Forward again with both redo keys, the field still focused.
    t.p.edValQ->setFocus();
    QTRY_VERIFY(t.p.edValQ->hasFocus());
    Press(QKeySequence("Ctrl+Shift+Z"));
    QCOMPARE(t.p.edValP->text(), QString("7"));
    Press(QKeySequence("Ctrl+Y"));
    QCOMPARE(t.p.edValQ->text(), QString("9"));
    QCOMPARE(t.w.UndoStack().index(), 2);
    QCOMPARE(t.w.GetDesign().At(0).params.valueQ, 9);
    // The speed, no part of the design, gives them on too.
    t.p.edSpeed->setFocus();
    QTRY_VERIFY(t.p.edSpeed->hasFocus());
    t.p.edSpeed->selectAll();
    QTest::keyClicks(t.p.edSpeed, "2");
    Press(QKeySequence("Ctrl+Z"));
    QCOMPARE(t.p.edValQ->text(), QString("12"));
    QCOMPARE(t.p.edSpeed->text(), QString("2"));
  }

  void DialogsAreEditorsAsThePanelIs_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("input");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("step");
    QTest::newRow("repeat copies") << "repeat" << int(kInputCopies) << "3" << "Change Copies";
    QTest::newRow("repeat turn step") << "repeat" << int(kInputTurnStep) << "12" << "Change Turn Step";
    QTest::newRow("track straight") << "track" << int(kInputTrackStraight) << "40" << "Change Straight Length";
    QTest::newRow("track sides") << "track" << int(kInputTrackSides) << "5" << "Change Sides";
  }
  // The Repeat and Track dialogs beside the window take the window's Undo
  // and Redo keys and its Copy, and name their steps after the input
  // changed, as the panel does.
  void DialogsAreEditorsAsThePanelIs() {
    QFETCH(QString, dialog);
    QFETCH(int, input);
    QFETCH(QString, keys);
    QFETCH(QString, step);
    Window t;
    QVERIFY(t.Ready());
    const LayerInput& row = InputRow(LayerInputId(input));
    LayerInputsDialog* d = nullptr;
    if (dialog == "track") {
      t.w.ShowTrack();
      d = &t.w.Track();
      t.w.Track().Shape->Case(TrackPolygon)->click();
      QCOMPARE(t.w.UndoStack().undoText(), QString("Change Track"));
    } else {
      t.w.ShowRepeat();
      d = &t.w.Repeat();
    }
    d->activateWindow();
    QTRY_VERIFY(d->isActiveWindow());
    SpinField* field = d->Field(LayerInputId(input));
    QVERIFY(field && field->isEnabled());
    const double before = row.Number(t.w.GetDesign().At(0).params);
    t.Type(field, qPrintable(keys));
    QCOMPARE(row.Number(t.w.GetDesign().At(0).params), keys.toDouble());
    QCOMPARE(t.w.UndoStack().undoText(), step);
    QVERIFY(field->hasFocus());
    Press(QKeySequence("Ctrl+Z"));
    QCOMPARE(row.Number(t.w.GetDesign().At(0).params), before);
    QCOMPARE(field->GetData().ToDouble(), before);
    Press(QKeySequence("Ctrl+Y"));
    QCOMPARE(row.Number(t.w.GetDesign().At(0).params), keys.toDouble());
    // Ctrl+C with nothing selected in the field copies the picture.
    QGuiApplication::clipboard()->clear();
    field->findChild<QLineEdit*>()->deselect();
    Press(QKeySequence("Ctrl+C"));
    QTRY_VERIFY(QGuiApplication::clipboard()->mimeData() &&
                QGuiApplication::clipboard()->mimeData()->hasFormat("image/png"));
  }

  // The field's own text undo (its context menu's) that comes back to where
  // the typing began leaves no step behind, and the next keystroke starts
  // a step of its own.
  void TextUndoBackToTheStartIsNoStep() {
    Window t;
    QVERIFY(t.Ready());
    t.Type(t.p.edValQ, "7");
    t.Leave();
    QCOMPARE(t.w.UndoStack().count(), 1);
    t.Type(t.p.edValQ, "9");
    QCOMPARE(t.w.UndoStack().count(), 2);
    QLineEdit* edit = t.p.edValQ->findChild<QLineEdit*>();
    // As often as the user clicks it until the text is back.
    for (int clicks = 0; clicks < 4 && t.p.edValQ->text() != "7"; ++clicks) edit->undo();
    QCOMPARE(t.p.edValQ->text(), QString("7"));
    QCOMPARE(t.w.UndoStack().count(), 1);
    // Typing on is a step of its own, not more of the first typing.
    QTest::keyClicks(t.p.edValQ, "0");
    QCOMPARE(t.w.UndoStack().count(), 2);
    t.w.UndoStack().undo();
    QCOMPARE(t.w.GetDesign().At(0).params.valueQ, 7);
  }

  // Undoing Open or New gives back the file the design belonged to: the
  // title, its modified mark and where Save writes, checked at once.
  void UndoingOpenOrNewGivesBackTheFile() {
    Window t;
    QVERIFY(t.Ready());
    const QString mine = t.dir.filePath("mine.orbiloq");
    const QString other = t.dir.filePath("other.orbiloq");
    QVERIFY(t.w.SaveDesignAs(mine));
    t.w.AddLayer();  // unsaved
    const std::string unsaved = DesignDocumentText(t.w.GetDesign());
    QVERIFY(WriteAll(other, "{\"format\": \"orbiloq-design\", \"layers\": [{\"p\": 2}]}"));
    const auto belongs = [&](const QString& file, const QString& title, bool modified) {
      QCOMPARE(t.w.DesignFile(), file);
      QCOMPARE(t.w.windowTitle(), title);
      QCOMPARE(t.w.isWindowModified(), modified);
    };
    QVERIFY(t.w.OpenDesign(other));
    belongs(other, "other.orbiloq[*] - Orbiloq", false);
    t.w.UndoStack().undo();
    belongs(mine, "mine.orbiloq[*] - Orbiloq", true);
    QCOMPARE(DesignDocumentText(t.w.GetDesign()), unsaved);
    // Save writes to the file given back, without asking.
    QVERIFY(t.w.SaveDesign());
    QCOMPARE(t.ui.selectorRuns, 0);
    QCOMPARE(ReadDesignFile(mine.toStdString()).design.Count(), 2);
    belongs(mine, "mine.orbiloq[*] - Orbiloq", false);

    t.w.NewDesign();
    belongs(QString(), "Orbiloq[*]", false);
    t.w.UndoStack().undo();
    belongs(mine, "mine.orbiloq[*] - Orbiloq", false);
    QCOMPARE(t.w.GetDesign().Count(), 2);
    QCOMPARE(t.ui.messages, QStringList());
  }

  // Selecting a layer is no step, but the steps after it start from it:
  // undoing an edit of the layer selected keeps that layer selected, and
  // undoing one made before the selection selects the layer it changed.
  void SelectingALayerIsCommitted() {
    Window t;
    QVERIFY(t.Ready());
    t.w.AddLayer();  // the new top layer is selected
    t.w.SelectLayer(0);
    QCOMPARE(t.w.UndoStack().count(), 1);
    t.Type(t.p.edValP, "7");
    t.Leave();
    QCOMPARE(t.w.UndoStack().count(), 2);
    t.w.UndoStack().undo();
    QCOMPARE(t.w.GetDesign().Selected(), 0);
    QCOMPARE(t.w.Layers().lstLayers->currentRow(), 1);
    QCOMPARE(t.p.edValP->text(), QString("5"));
    t.w.UndoStack().redo();
    QCOMPARE(t.w.GetDesign().Selected(), 0);
    QCOMPARE(t.p.edValP->text(), QString("7"));
    t.w.SelectLayer(1);
    t.w.UndoStack().undo();
    QCOMPARE(t.w.GetDesign().Selected(), 0);
    QCOMPARE(t.p.edValP->text(), QString("5"));
  }
};

QTEST_MAIN(TestUndo)
#include "test_undo.moc"
