// The layer list beside the input panel, and the composition kept across
// a restart.
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "app/orbiloq.h"
#include "app/shown_window.h"
#include "app/run_orbiloq.h"
#include "export/design_document.h"
#include "plot/plot_model.h"
#include "settings/recent_file.h"
#include "settings/settings_file.h"
#include "settings/settings_stream.h"
#include "test_files.h"

namespace {

struct Shown : ShownWindow {
  LayerPanel& l = window.Layers();
  // A click on the row of layer `index`, as the user clicks it.
  void ClickRow(int index, QPoint at = QPoint(-1, -1)) {
    const QRect r = l.lstLayers->visualItemRect(l.lstLayers->item(l.RowOf(index)));
    QTest::mouseClick(l.lstLayers->viewport(), Qt::LeftButton, {}, at.x() < 0 ? r.center() : r.topLeft() + at);
  }
  // A click in the check box of a row.
  void ClickCheck(int index) {
    const QRect r = l.lstLayers->visualItemRect(l.lstLayers->item(l.RowOf(index)));
    QTest::mouseClick(l.lstLayers->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 10, r.center().y()));
  }
  // Types `name` into the row's name editor once it is open, and ends with
  // Return; false when no editor opens.
  [[nodiscard]] bool TypeName(const char* name) {
    QLineEdit* editor = nullptr;
    if (!QTest::qWaitFor([&] { return (editor = l.lstLayers->findChild<QLineEdit*>()) && editor->isVisible(); }))
      return false;
    editor->selectAll();
    QTest::keyClicks(editor, name);
    QTest::keyClick(editor, Qt::Key_Return);
    return true;
  }
  QAction* LayerAction(const char* name) { return window.MenuBar().findChild<QAction*>(name); }
  // A preset of the Curves menu, by its title, for the selected layer.
  void Preset(const QString& title) {
    for (QAction* a : window.MenuBar().findChildren<QAction*>())
      if (a->text() == title) return a->trigger();
    QFAIL(qPrintable("no preset " + title));
  }
  QStringList Rows() const {
    QStringList rows;
    for (int i = 0; i < l.lstLayers->count(); ++i) rows << l.lstLayers->item(i)->text();
    return rows;
  }
};

}  // namespace

class TestLayers : public QObject {
  Q_OBJECT

 private slots:
  // Selecting a layer puts its values in the fields and the read-out and
  // rebuilds nothing; an edit then changes that layer alone.
  void SelectingLoadsTheFieldsWithoutARebuild() {
    Shown s;
    QVERIFY(s.Ready());
    QVERIFY(!s.l.btnRemove->isEnabled());
    s.l.btnAdd->click();
    QCOMPARE(s.window.GetDesign().Count(), 2);
    QCOMPARE(s.window.GetDesign().Selected(), 1);
    QVERIFY(s.l.btnRemove->isEnabled());
    s.Type(s.p.edValP, "7");
    s.Type(s.p.edBaseCircleRad, "70");
    QCOMPARE(s.window.GetDesign().At(1).params.valueP, 7);
    QCOMPARE(s.window.GetDesign().At(0).params.valueP, 5);
    QCOMPARE(s.p.RollingRad->text(), QString("Rolling Radius : 40.83"));

    const std::shared_ptr<const DesignPlot> built = s.window.SharedPlot();  // a rebuild would replace it
    s.ClickRow(0);
    QCOMPARE(s.window.GetDesign().Selected(), 0);
    QCOMPARE(s.p.edValP->GetData().ToInt(), 5);
    QCOMPARE(s.p.edBaseCircleRad->GetData().ToDouble(), 145.0);
    QVERIFY(!s.p.FillColorB1->GetColor().IsNull());
    QCOMPARE(s.p.RollingRad->text(), QString("Rolling Radius : 60.42"));
    QCOMPARE(s.window.SharedPlot(), built);

    s.Type(s.p.edValQ, "9");
    QCOMPARE(s.window.GetDesign().At(0).params.valueQ, 9);
    QCOMPARE(s.window.GetDesign().At(1).params.valueQ, 12);
    QCOMPARE(s.window.Plot().size(), size_t(2));
    // The copy came without its back fill.
    s.ClickRow(1);
    QVERIFY(s.p.FillColorB1->GetColor().IsNull());
    QCOMPARE(s.p.edValP->GetData().ToInt(), 7);
  }

  void ButtonsAndChecks() {
    Shown s;
    QVERIFY(s.Ready());
    s.l.btnAdd->click();
    s.l.btnAdd->click();
    QCOMPARE(s.Rows(), (QStringList{"Curve 3", "Curve 2", "Curve 1"}));
    QVERIFY(!s.l.btnUp->isEnabled());
    s.l.btnDown->click();
    QCOMPARE(s.Rows(), (QStringList{"Curve 2", "Curve 3", "Curve 1"}));
    QCOMPARE(s.l.lstLayers->currentItem()->text(), QString("Curve 3"));
    s.l.btnDown->click();
    QVERIFY(!s.l.btnDown->isEnabled());
    s.l.btnUp->click();
    QCOMPARE(s.Rows(), (QStringList{"Curve 2", "Curve 3", "Curve 1"}));

    // Hiding by the row's box draws one layer fewer; the selection stays.
    QCOMPARE(s.window.Plot().size(), size_t(3));
    s.ClickCheck(2);
    QCOMPARE(s.window.GetDesign().At(2).visible, false);
    QCOMPARE(s.window.Plot().size(), size_t(2));
    QCOMPARE(s.window.GetDesign().Selected(), 1);
    s.ClickCheck(2);
    QCOMPARE(s.window.Plot().size(), size_t(3));

    s.l.btnRemove->click();
    QCOMPARE(s.Rows(), (QStringList{"Curve 2", "Curve 1"}));
    s.l.btnRemove->click();
    QCOMPARE(s.Rows(), QStringList{"Curve 1"});
    QVERIFY(!s.l.btnRemove->isEnabled());
    QCOMPARE(s.window.Plot().size(), size_t(1));
  }

  // F2 and a double-click open the name for editing; a blank name is
  // refused and the old one shown again.
  void RenameInPlace_data() {
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("F2") << false;
    QTest::newRow("double-click") << true;
  }

  void RenameInPlace() {
    QFETCH(bool, doubleClick);
    Shown s;
    QVERIFY(s.Ready());
    s.l.btnAdd->click();
    s.l.lstLayers->setFocus();
    if (doubleClick) {
      const QRect r = s.l.lstLayers->visualItemRect(s.l.lstLayers->item(s.l.RowOf(1)));
      QTest::mouseClick(s.l.lstLayers->viewport(), Qt::LeftButton, {}, r.center());
      QTest::mouseDClick(s.l.lstLayers->viewport(), Qt::LeftButton, {}, r.center());
    } else {
      QTest::keyClick(s.l.lstLayers, Qt::Key_F2);
    }
    QVERIFY(s.TypeName("Moon"));
    QTRY_COMPARE(QString::fromStdString(s.window.GetDesign().At(1).name), QString("Moon"));

    QTest::keyClick(s.l.lstLayers, Qt::Key_F2);
    QVERIFY(s.TypeName(" "));
    QTRY_COMPARE(s.Rows(), (QStringList{"Moon", "Curve 1"}));
    QCOMPARE(QString::fromStdString(s.window.GetDesign().At(1).name), QString("Moon"));
  }

  // The settings file holds the selected layer's inputs as before, in the
  // same bytes whatever the other layers; the design file beside it brings
  // the composition back.
  void RestartRestoresTheComposition() {
    QTemporaryDir dir;
    const std::string config = dir.filePath("orbiloq.cfg").toStdString();
    Design stored;
    {
      Shown a;
      QVERIFY(a.Ready());
      a.Type(a.p.edValP, "3");
      const std::string oneLayer = SettingsBytes(a.window);
      a.l.btnAdd->click();
      a.l.btnAdd->click();
      a.Type(a.p.edValP, "9");
      a.p.LineColor->PickByUser(Color(200, 0, 0));
      a.ClickCheck(1);
      a.window.RenameLayer(0, "Sky");
      a.ClickRow(0);
      QCOMPARE(SettingsBytes(a.window), oneLayer);
      StoreSession(a.window, config);
      stored = a.window.GetDesign();
    }
    QCOMPARE(stored.Count(), 3);
    QVERIFY(QFile::exists(dir.filePath("orbiloq.design")));

    Orbiloq b;
    QStringList said;
    RestoreSession(b, config, [&](const QString& t) { said << t; });
    QCOMPARE(said, QStringList());
    QVERIFY(b.GetDesign() == stored);
    QCOMPARE(b.Layers().lstLayers->count(), 3);
    QCOMPARE(b.Panel().edValP->GetData().ToInt(), 3);
  }

  // A damaged design file is said once, naming the file; the settings file
  // still restores the selected layer. Without a design file the settings
  // make a design of one layer.
  void DamagedDesignFile_data() {
    QTest::addColumn<QByteArray>("design");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no design file") << QByteArray() << QString();
    QTest::newRow("not JSON") << QByteArray("{\"format\": \"orbiloq-design\", \"layers\": [") << "no JSON document";
    QTest::newRow("newer") << QByteArray("{\"format\": \"orbiloq-design\", \"version\": 9}") << "version 9";
  }

  void DamagedDesignFile() {
    QFETCH(QByteArray, design);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const std::string config = dir.filePath("orbiloq.cfg").toStdString();
    {
      Orbiloq a;
      a.Panel().edValP->SetData(Value::FromInt(7));
      a.BuildPlot();
      QVERIFY(StoreSettings(config, [&a](SettingsStream& s) { a.SerializeSettings(s); }));
    }
    if (!design.isEmpty()) QVERIFY(WriteAll(dir.filePath("orbiloq.design"), design));
    Orbiloq b;
    QStringList said;
    RestoreSession(b, config, [&](const QString& t) { said << t; });
    if (reason.isEmpty()) {
      QCOMPARE(said, QStringList());
    } else {
      QCOMPARE(said.size(), 1);
      QVERIFY2(said[0].contains(dir.filePath("orbiloq.design")) && said[0].contains(reason), qPrintable(said[0]));
    }
    QCOMPARE(b.GetDesign().Count(), 1);
    QCOMPARE(b.GetDesign().At(0).params.valueP, 7);
    QCOMPARE(b.Panel().edValP->GetData().ToInt(), 7);
  }

  // With a layer hidden below it, the layer selected is still the one whose
  // painted area the facts' tooltip gives, not the one drawn above it.
  void TheAreaIsTheSelectedLayersPastAHiddenOne() {
    Shown s;
    QVERIFY(s.Ready());
    s.l.btnAdd->click();
    s.Preset("Deltoid");
    s.l.btnAdd->click();
    s.Preset("Astroid");
    s.ClickCheck(0);
    QVERIFY(!s.window.GetDesign().At(0).visible);
    s.ClickRow(1);
    QCOMPARE(s.window.GetDesign().Selected(), 1);
    QCOMPARE(s.window.Plot().size(), size_t(2));
    const auto areaLine = [](const PlotModel& m) {
      return QString("Area the fill colours: %1 pixels²").arg(EvenOddArea(m.curves.front().points).area, 0, 'f', 2);
    };
    const QString deltoid = areaLine(s.window.Plot().at(0));
    QVERIFY(deltoid != areaLine(s.window.Plot().at(1)));
    QVERIFY2(s.p.CurveInfo->Details().contains(deltoid), qPrintable(s.p.CurveInfo->Details() + "\n" + deltoid));
  }

  // The facts, the read-out and the panel's heading follow the row selected,
  // at once.
  void SelectingShowsTheLayersFacts() {
    Shown s;
    QVERIFY(s.Ready());
    s.l.btnAdd->click();
    s.Preset("Deltoid");
    s.l.btnAdd->click();
    s.Preset("Astroid");
    s.window.RenameLayer(2, "Star");
    const QStringList epitrochoid{"Epitrochoid with 12 loops", "5:12, 5 turns, 12-fold"};
    const QStringList deltoid{"Deltoid, 3 cusps", "1:3, 1 turn, 3-fold"};
    const QStringList astroid{"Astroid, 4 cusps", "1:4, 1 turn, 4-fold"};
    QCOMPARE(s.p.CurveInfo->Lines(), astroid);
    QCOMPARE(s.p.LayerName->text(), QString("Star"));
    s.ClickRow(0);
    QCOMPARE(s.p.CurveInfo->Lines(), epitrochoid);
    QCOMPARE(s.p.LayerName->text(), QString("Curve 1"));
    QCOMPARE(s.p.RollingRad->text(), QString("Rolling Radius : 60.42"));
    s.ClickRow(1);
    QCOMPARE(s.p.CurveInfo->Lines(), deltoid);
    QCOMPARE(s.p.LayerName->text(), QString("Curve 2"));
    QVERIFY2(s.p.CurveInfo->Details().startsWith("Deltoid, 3 cusps\n"), qPrintable(s.p.CurveInfo->Details()));
    // Undo shows the layer it brings back, its facts and its name.
    s.window.RenameLayer(1, "Tri");
    QCOMPARE(s.p.LayerName->text(), QString("Tri"));
    s.window.UndoStack().undo();
    QCOMPARE(s.p.LayerName->text(), QString("Curve 2"));
    s.ClickRow(2);
    QCOMPARE(s.p.CurveInfo->Lines(), astroid);
  }

  // The selection's tint leaves the swatch of the selected row the layer's
  // own colour.
  void SelectedSwatchKeepsItsColour() {
    Shown s;
    QVERIFY(s.Ready());
    s.l.btnAdd->click();
    s.p.LineColor->PickByUser(Color(255, 0, 0));
    s.l.lstLayers->setFocus();
    QTRY_VERIFY(s.l.lstLayers->hasFocus());
    QCOMPARE(s.l.lstLayers->currentRow(), 0);
    const QImage image = s.l.lstLayers->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect row = s.l.lstLayers->visualItemRect(s.l.lstLayers->item(0))
                          .translated(s.l.lstLayers->viewport()->pos());
    int red = 0;
    for (int y = row.top(); y <= row.bottom(); ++y)
      for (int x = row.left(); x <= row.right(); ++x) red += image.pixel(x, y) == qRgb(255, 0, 0);
    // The swatch's inside: 12 by 12 pixels within its frame.
    QVERIFY2(red >= 144, qPrintable(QString("%1 pixels of the line colour").arg(red)));
  }

  // The Layer menu's commands are enabled as their buttons are; Show or
  // Hide follows the selected layer; Rename opens its name.
  void LayerMenuFollowsTheButtons() {
    Shown s;
    QVERIFY(s.Ready());
    QAction* add = s.LayerAction("AddLayer");
    QAction* remove = s.LayerAction("RemoveLayer");
    QAction* up = s.LayerAction("MoveLayerUp");
    QAction* down = s.LayerAction("MoveLayerDown");
    QAction* show = s.LayerAction("ShowLayer");
    QAction* rename = s.LayerAction("RenameLayer");
    QVERIFY(add && remove && up && down && show && rename);
    QCOMPARE(rename->shortcut(), QKeySequence(Qt::Key_F2));
    QCOMPARE(remove->shortcut(), QKeySequence(QKeySequence::Delete));
    const auto same = [&](const char* state, bool canRemove, bool canUp, bool canDown) {
      QVERIFY2(remove->isEnabled() == canRemove && up->isEnabled() == canUp && down->isEnabled() == canDown, state);
      QVERIFY2(add->isEnabled() == s.l.btnAdd->isEnabled() && remove->isEnabled() == s.l.btnRemove->isEnabled() &&
                   up->isEnabled() == s.l.btnUp->isEnabled() && down->isEnabled() == s.l.btnDown->isEnabled(),
               state);
    };
    same("one layer", false, false, false);
    s.l.btnAdd->click();
    s.l.btnAdd->click();
    same("the top of three", true, false, true);
    s.ClickRow(1);
    same("the middle", true, true, true);
    s.ClickRow(0);
    same("the bottom", true, true, false);
    down->trigger();  // disabled: nothing
    QCOMPARE(s.Rows(), (QStringList{"Curve 3", "Curve 2", "Curve 1"}));
    up->trigger();
    same("moved up by the menu", true, true, true);
    s.window.UndoStack().undo();
    same("the move undone", true, true, false);

    QCOMPARE(show->text(), QString("&Hide Layer"));
    show->trigger();
    QVERIFY(!s.window.GetDesign().At(0).visible);
    QCOMPARE(s.l.lstLayers->item(s.l.RowOf(0))->checkState(), Qt::Unchecked);
    QCOMPARE(s.window.Plot().size(), size_t(2));
    QCOMPARE(show->text(), QString("&Show Layer"));
    s.ClickCheck(0);
    QVERIFY(s.window.GetDesign().At(0).visible);
    QCOMPARE(show->text(), QString("&Hide Layer"));

    rename->trigger();
    QVERIFY(s.TypeName("Ground"));
    QTRY_COMPARE(QString::fromStdString(s.window.GetDesign().At(0).name), QString("Ground"));
    while (s.window.GetDesign().Count() > 1) remove->trigger();
    same("one left", false, false, false);
  }

  // Delete removes the selected layer, never the last; in a number field it
  // is the field's.
  void DeleteRemovesTheSelectedLayer() {
    Shown s;
    QVERIFY(s.Ready());
    s.l.btnAdd->click();
    s.l.btnAdd->click();
    s.ClickRow(1);
    QTRY_VERIFY(s.l.lstLayers->hasFocus());
    QTest::keyClick(s.l.lstLayers, Qt::Key_Delete);
    QCOMPARE(s.Rows(), (QStringList{"Curve 3", "Curve 1"}));
    s.p.edValP->setFocus();
    QTRY_VERIFY(s.p.edValP->hasFocus());
    s.p.edValP->selectAll();
    QTest::keyClick(s.p.edValP, Qt::Key_Delete);
    QCOMPARE(s.p.edValP->text(), QString());
    QCOMPARE(s.window.GetDesign().Count(), 2);
    s.l.lstLayers->setFocus();
    QTRY_VERIFY(s.l.lstLayers->hasFocus());
    QTest::keyClick(s.l.lstLayers, Qt::Key_Delete);
    QTest::keyClick(s.l.lstLayers, Qt::Key_Delete);
    QCOMPARE(s.window.GetDesign().Count(), 1);
  }

  // Started with a design file: the session is restored first and the file
  // opened as File > Open opens it, so that Undo brings back the unsaved
  // design that quitting kept.
  void StartingWithAFileKeepsTheRestoredDesign() {
    QTemporaryDir dir;
    const std::string config = dir.filePath("orbiloq.cfg").toStdString();
    const QString file = dir.filePath("saved.orbiloq");
    Design unsaved;
    {
      Shown a;
      QVERIFY(a.Ready());
      a.window.SetRecentFile(RecentPathBeside(config));
      a.l.btnAdd->click();
      QVERIFY(a.window.SaveDesignAs(file));
      a.ClickCheck(0);  // hidden, unsaved
      QVERIFY(a.window.isWindowModified());
      unsaved = a.window.GetDesign();
      StoreSession(a.window, config);
    }
    Orbiloq b;
    QStringList said;
    StartOrbiloq(b, config, file, [&](const QString& t) { said << t; });
    QTRY_VERIFY(b.UndoStack().canUndo());
    QCOMPARE(said, QStringList());
    QCOMPARE(b.DesignFile(), file);
    QVERIFY(b.GetDesign().At(0).visible);
    QVERIFY(!b.isWindowModified());
    QCOMPARE(b.UndoStack().undoText(), QString("Open Design"));
    b.UndoStack().undo();
    QVERIFY(b.GetDesign() == unsaved);
    QCOMPARE(b.DesignFile(), file);
    QVERIFY(b.isWindowModified());
    QCOMPARE(b.Layers().lstLayers->item(b.Layers().RowOf(0))->checkState(), Qt::Unchecked);
  }
};

QTEST_MAIN(TestLayers)
#include "test_layers.moc"
