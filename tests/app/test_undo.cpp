// Undo and redo: every change to the design is a step that brings back the
// values shown, the selected layer and the plot.
#include <QLineEdit>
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
    QCOMPARE(t.w.windowTitle(), QString("Orbiloq"));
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
    QCOMPARE(edit->actions().size(), 2);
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
};

QTEST_MAIN(TestUndo)
#include "test_undo.moc"
