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
    QLineEdit* editor = nullptr;
    QTRY_VERIFY((editor = s.l.lstLayers->findChild<QLineEdit*>()) && editor->isVisible());
    editor->selectAll();
    QTest::keyClicks(editor, "Moon");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(QString::fromStdString(s.window.GetDesign().At(1).name), QString("Moon"));

    QTest::keyClick(s.l.lstLayers, Qt::Key_F2);
    QTRY_VERIFY((editor = s.l.lstLayers->findChild<QLineEdit*>()) && editor->isVisible());
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Space);
    QTest::keyClick(editor, Qt::Key_Return);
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
};

QTEST_MAIN(TestLayers)
#include "test_layers.moc"
