// The design session without a window: steps and their undo, Open, New and
// Save As with the file, title and recent designs they leave, and the
// restore of the settings and the design beside them.
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/design_session.h"
#include "export/design_document.h"
#include "settings/recent_file.h"
#include "settings/settings_file.h"
#include "settings/settings_params.h"
#include "settings/settings_record.h"
#include "test_files.h"

namespace {

const QByteArray kTwoLayers =
    "{\"format\": \"orbiloq-design\", \"selected\": 1, \"layers\": [{\"p\": 2}, {\"name\": \"Top\", \"q\": 7}]}";
const QByteArray kThreeLayers =
    "{\"format\": \"orbiloq-design\", \"selected\": 0, \"layers\": [{\"p\": 3}, {\"p\": 4}, {\"p\": 6}]}";

// A session whose recent designs are kept in a folder of the test's own,
// recording from the start.
struct Session {
  QTemporaryDir dir;
  DesignSession s;
  QStringList messages;

  Session() {
    s.SetRecentFile(RecentFile());
    QObject::connect(&s, &DesignSession::Message, [this](const QString& text) { messages << text; });
    s.StartRecording();
  }
  std::string RecentFile() const { return dir.filePath("orbiloq.recent").toStdString(); }
  QString Path(const QString& name) const { return dir.filePath(name); }
  std::string Text() const { return DesignDocumentText(s.GetDesign()); }
  // A layer command as the window makes one: the change, then its step.
  void AddLayer() {
    QVERIFY(s.EditDesign().Add());
    s.Record(nullptr, "Add Layer");
  }
};

// What a restore leaves, as one line a row of the table can name.
QString Outcome(const RestoreReport& r, const QStringList& hooks, const Design& design, const SettingsRecord& record) {
  static const char* const kRefused[] = {"", "settings missing", "settings refused", "design refused"};
  QStringList parts;
  if (r.refused != RestoreReport::Refused::kNothing) parts << kRefused[int(r.refused)];
  if (r.settingsError.IsError()) parts << "settings error";
  if (!r.designError.isEmpty()) parts << "design error";
  if (!r.corrections.isEmpty()) parts << "corrections";
  parts << hooks;
  parts << QString("%1 layers").arg(design.Count());
  parts << QString("P %1").arg(record.inputs[SettingsRecord::kValueP].ToInt());
  return parts.join(", ");
}

}  // namespace

class TestDesignSession : public QObject {
  Q_OBJECT

 private slots:
  // A layer command is one step; undo and redo bring the design back and
  // tell whoever shows it.
  void LayerCommandUndoRedo() {
    Session t;
    QSignalSpy replaced(&t.s, &DesignSession::DesignReplaced);
    const std::string one = t.Text();
    t.AddLayer();
    const std::string two = t.Text();
    QCOMPARE(t.s.UndoStack().count(), 1);
    QCOMPARE(t.s.UndoStack().undoText(), QString("Add Layer"));
    t.s.UndoStack().undo();
    QCOMPARE(t.Text(), one);
    QCOMPARE(replaced.count(), 1);
    t.s.UndoStack().redo();
    QCOMPARE(t.Text(), two);
    QCOMPARE(replaced.count(), 2);
    // No change, no step.
    t.s.Record(nullptr, "Nothing");
    QCOMPARE(t.s.UndoStack().count(), 1);
  }

  // The layer commands name their steps, and a command the design refuses
  // changes nothing and names none.
  void LayerCommandsNameTheirSteps() {
    using C = DesignSession::LayerCommand;
    Session t;
    const auto apply = [&](std::optional<QString> step) {
      if (step) t.s.Record(nullptr, *step);
      return step.value_or(QString());
    };
    QCOMPARE(apply(t.s.Apply(C::kRemove)), QString());  // never the last layer
    QCOMPARE(apply(t.s.Apply(C::kAdd)), QString("Add Layer"));
    QCOMPARE(t.s.GetDesign().Count(), 2);
    QCOMPARE(t.s.GetDesign().Selected(), 1);
    QCOMPARE(apply(t.s.Apply(C::kMoveUp)), QString());  // already the top
    QCOMPARE(apply(t.s.Apply(C::kMoveDown)), QString("Move Layer Down"));
    QCOMPARE(t.s.GetDesign().Selected(), 0);
    QCOMPARE(apply(t.s.Apply(C::kMoveDown)), QString());
    QCOMPARE(apply(t.s.Apply(C::kMoveUp)), QString("Move Layer Up"));
    QCOMPARE(apply(t.s.SetLayerVisible(5, false)), QString());  // no such layer
    QCOMPARE(apply(t.s.SetLayerVisible(0, false)), QString("Hide Layer"));
    QCOMPARE(apply(t.s.SetLayerVisible(0, true)), QString("Show Layer"));
    const std::string name = t.s.GetDesign().At(1).name;
    QCOMPARE(apply(t.s.RenameLayer(1, "  ")), QString("Rename Layer"));
    QCOMPARE(t.s.GetDesign().At(1).name, name);  // a blank name refused
    QCOMPARE(apply(t.s.RenameLayer(1, " Top ")), QString("Rename Layer"));
    QCOMPARE(t.s.GetDesign().At(1).name, std::string("Top"));
    QCOMPARE(apply(t.s.Apply(C::kRemove)), QString("Remove Layer"));
    QCOMPARE(t.s.GetDesign().Count(), 1);
    // Every change the commands named is one step, the refusals and the
    // blank name none.
    QCOMPARE(t.s.UndoStack().count(), 7);
    QCOMPARE(t.s.UndoStack().undoText(), QString("Remove Layer"));
  }

  // Changes typed into one field join one step until the typing ends;
  // before recording starts nothing is a step.
  void TypingJoinsOneStep() {
    Session t;
    QObject field, other;
    for (int p : {7, 8, 9}) {
      CurveParams params = t.s.GetDesign().SelectedLayer().params;
      params.valueP = p;
      t.s.EditDesign().SetParams(0, params);
      t.s.Record(&field, "Change");
    }
    QCOMPARE(t.s.UndoStack().count(), 1);
    t.s.EndTyping(&other);  // another field's end ends nothing here
    CurveParams params = t.s.GetDesign().SelectedLayer().params;
    params.valueQ = 5;
    t.s.EditDesign().SetParams(0, params);
    t.s.Record(&field, "Change");
    QCOMPARE(t.s.UndoStack().count(), 1);
    t.s.EndTyping(&field);
    params.valueQ = 6;
    t.s.EditDesign().SetParams(0, params);
    t.s.Record(&field, "Change");
    QCOMPARE(t.s.UndoStack().count(), 2);
    t.s.UndoStack().undo();
    t.s.UndoStack().undo();
    QCOMPARE(t.s.GetDesign().SelectedLayer().params.valueP, CurveParams().valueP);

    DesignSession idle;
    QVERIFY(!idle.Recording());
    QVERIFY(idle.EditDesign().Add());
    idle.Record(nullptr, "Add Layer");
    QCOMPARE(idle.UndoStack().count(), 0);
  }

  // Open and New are steps that bring back the file too: the title, the
  // Save target and the recent file follow undo and redo.
  void OpenAndNewUndoRestoreTheFile() {
    Session t;
    QVERIFY(WriteAll(t.Path("two.orbiloq"), kTwoLayers));
    const QString two = QFileInfo(t.Path("two.orbiloq")).absoluteFilePath();
    QSignalSpy titles(&t.s, &DesignSession::TitleChanged);
    const std::string start = t.Text();
    QVERIFY(t.s.Open(t.Path("two.orbiloq")));
    QCOMPARE(t.s.GetDesign().Count(), 2);
    QCOMPARE(t.s.DesignFile(), two);
    QCOMPARE(t.s.Title(), QString("two.orbiloq[*] - Orbiloq"));
    QVERIFY(titles.count() > 0);
    const std::string opened = t.Text();
    t.s.New();
    QCOMPARE(t.s.GetDesign().Count(), 1);
    QCOMPARE(t.s.DesignFile(), QString());
    QCOMPARE(t.s.Title(), QString("Orbiloq[*]"));
    QCOMPARE(t.s.UndoStack().count(), 2);
    QCOMPARE(t.s.UndoStack().undoText(), QString("New Design"));

    t.s.UndoStack().undo();
    QCOMPARE(t.Text(), opened);
    QCOMPARE(t.s.DesignFile(), two);
    QCOMPARE(t.s.Title(), QString("two.orbiloq[*] - Orbiloq"));
    QCOMPARE(ReadRecentDesigns(t.RecentFile()).openFile, two);
    t.s.UndoStack().undo();
    QCOMPARE(t.Text(), start);
    QCOMPARE(t.s.DesignFile(), QString());
    QCOMPARE(t.s.Title(), QString("Orbiloq[*]"));
    QCOMPARE(ReadRecentDesigns(t.RecentFile()).openFile, QString());
    // The recent designs are no part of a step.
    QCOMPARE(t.s.Recent().paths, QStringList{two});
    t.s.UndoStack().redo();
    QCOMPARE(t.s.DesignFile(), two);
    QCOMPARE(t.s.SuggestedFolder(), QFileInfo(two).absolutePath());
    QCOMPARE(t.s.SuggestedName(), QString("two"));
    QCOMPARE(t.messages, QStringList());
  }

  // The mark: the design differs from what its file holds; a design of no
  // file, from the new design.
  void ModifiedMark() {
    Session t;
    QVERIFY(!t.s.Modified());
    t.AddLayer();
    QVERIFY(t.s.Modified());
    t.s.UndoStack().undo();
    QVERIFY(!t.s.Modified());
    t.s.UndoStack().redo();
    QVERIFY(t.s.Modified());
    QVERIFY(t.s.SaveAs(t.Path("mine.orbiloq")));
    QCOMPARE(t.s.DesignFile(), t.Path("mine.orbiloq"));
    QVERIFY(!t.s.Modified());
    QVERIFY(t.s.EditDesign().SetVisible(0, false));
    t.s.Record(nullptr, "Change");
    QVERIFY(t.s.Modified());
    QVERIFY(t.s.EditDesign().SetVisible(0, true));
    QVERIFY(!t.s.Modified());
    QVERIFY(t.s.EditDesign().SetVisible(0, false));
    // Undo to the design as saved clears the mark, redo sets it again.
    t.s.UndoStack().undo();
    QVERIFY(!t.s.Modified());
    t.s.UndoStack().redo();
    QVERIFY(t.s.Modified());
    QVERIFY(t.s.SaveAs(t.s.DesignFile()));
    QVERIFY(!t.s.Modified());
    QCOMPARE(ReadDesignFile(t.Path("mine.orbiloq").toStdString()).design.At(0).visible, false);
    t.s.New();
    QVERIFY(!t.s.Modified());
  }

  // A design that cannot be saved is said as a design's failure, naming the
  // file; the design keeps the file it had.
  void FailedSaveNamesTheFile() {
    Session t;
    const QString path = t.Path("gone/mine.orbiloq");
    QVERIFY(!t.s.SaveAs(path));
    QCOMPARE(t.messages, QStringList{"Design has not been saved\n\"" + path +
                                     "\" could not be written: No such file or directory."});
    QCOMPARE(t.s.DesignFile(), QString());
  }

  // The last eight, newest first, once each; read back by the next session.
  void RecentDesignsAndTheSaveFolder() {
    Session t;
    QSignalSpy changed(&t.s, &DesignSession::RecentChanged);
    for (int i = 0; i < 10; ++i) QVERIFY(t.s.SaveAs(t.Path(QString("d%1.orbiloq").arg(i))));
    QVERIFY(t.s.Open(t.Path("d5.orbiloq")));
    QStringList expected{t.Path("d5.orbiloq")};
    for (int i = 9; i >= 2; --i)
      if (i != 5) expected << t.Path(QString("d%1.orbiloq").arg(i));
    QCOMPARE(t.s.Recent().paths, expected);
    QCOMPARE(changed.count(), 11);
    t.s.RememberSaveFolder(t.Path("pic.png"));

    DesignSession again;
    again.SetRecentFile(t.RecentFile());
    QCOMPARE(again.Recent().paths, expected);
    QCOMPARE(again.DesignFile(), t.Path("d5.orbiloq"));
    QCOMPARE(again.Title(), QString("d5.orbiloq[*] - Orbiloq"));
    QCOMPARE(again.LastSaveFolder(), t.dir.path());
  }

  // A file that is no design is said once, naming it, and changes nothing:
  // not the design, its file, the title, the steps or the recent file.
  void FailedOpenLeavesEverythingUntouched_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("damaged") << QByteArray("{\"format\": \"orbiloq-design\", \"layers\": [");
    QTest::newRow("newer") << QByteArray("{\"format\": \"orbiloq-design\", \"version\": 2}");
    QTest::newRow("outside SVG") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    QTest::newRow("missing") << QByteArray();
  }
  void FailedOpenLeavesEverythingUntouched() {
    QFETCH(QByteArray, bytes);
    Session t;
    t.AddLayer();
    QVERIFY(t.s.SaveAs(t.Path("kept.orbiloq")));
    t.AddLayer();
    const std::string before = t.Text();
    const QByteArray recent = ReadAll(QString::fromStdString(t.RecentFile()));
    const int steps = t.s.UndoStack().count();
    const QString name = bytes.isEmpty() ? "gone.orbiloq" : "bad.orbiloq";
    if (!bytes.isEmpty()) QVERIFY(WriteAll(t.Path(name), bytes));
    QSignalSpy replaced(&t.s, &DesignSession::DesignReplaced);

    QVERIFY(!t.s.Open(t.Path(name)));
    QCOMPARE(t.messages.size(), 1);
    QVERIFY2(t.messages[0].contains(name), qPrintable(t.messages[0]));
    QCOMPARE(t.Text(), before);
    QCOMPARE(t.s.DesignFile(), t.Path("kept.orbiloq"));
    QCOMPARE(t.s.Title(), QString("kept.orbiloq[*] - Orbiloq"));
    QVERIFY(t.s.Modified());
    QCOMPARE(t.s.UndoStack().count(), steps);
    QCOMPARE(t.s.Recent().paths, QStringList{t.Path("kept.orbiloq")});
    QCOMPARE(ReadAll(QString::fromStdString(t.RecentFile())), recent);
    QCOMPARE(replaced.count(), 0);
  }

  // Which file has the last word: the settings file on the selected layer
  // of the design beside it, a design asked for by name over both; a file
  // asked for by name is used whole or refuses the restore; a stored file
  // that does not load gives way.
  void Restore_data() {
    QTest::addColumn<QString>("settings");  // "", "good", "damaged", "folder"
    QTest::addColumn<bool>("settingsNamed");
    QTest::addColumn<QString>("beside");  // the design beside: "", "good", "damaged"
    QTest::addColumn<QString>("named");   // a design asked for: "", "good", "damaged", "missing"
    QTest::addColumn<QString>("outcome");
    QTest::newRow("nothing stored") << "" << false << "" << "" << "1 layers, P 5";
    QTest::newRow("settings alone") << "good" << false << "" << "" << "1 layers, P 7";
    QTest::newRow("settings over the design beside")
        << "good" << false << "good" << "" << "design read keeping the inputs, 2 layers, P 7";
    QTest::newRow("design beside alone") << "" << false << "good" << "" << "design read, 2 layers, P 5";
    QTest::newRow("damaged settings give way")
        << "damaged" << false << "good" << "" << "settings error, design read, 2 layers, P 5";
    QTest::newRow("a folder as settings is passed over")
        << "folder" << false << "good" << "" << "design read, 2 layers, P 5";
    QTest::newRow("damaged design beside gives way")
        << "good" << false << "damaged" << "" << "design error, 1 layers, P 7";
    QTest::newRow("design asked for wins")
        << "good" << false << "good" << "good" << "design read, 3 layers, P 7";
    QTest::newRow("design asked for is refused")
        << "good" << false << "good" << "damaged" << "design refused, design error, 1 layers, P 7";
    QTest::newRow("design asked for is missing")
        << "" << false << "" << "missing" << "design refused, design error, 1 layers, P 5";
    QTest::newRow("settings asked for are missing")
        << "" << true << "good" << "" << "settings missing, 1 layers, P 5";
    QTest::newRow("settings asked for are a folder")
        << "folder" << true << "good" << "" << "settings missing, 1 layers, P 5";
    QTest::newRow("settings asked for are damaged")
        << "damaged" << true << "good" << "good" << "settings refused, settings error, 1 layers, P 5";
    QTest::newRow("settings asked for")
        << "good" << true << "good" << "" << "design read keeping the inputs, 2 layers, P 7";
  }
  void Restore() {
    QFETCH(QString, settings);
    QFETCH(bool, settingsNamed);
    QFETCH(QString, beside);
    QFETCH(QString, named);
    QFETCH(QString, outcome);
    QTemporaryDir dir;
    const std::string config = dir.filePath("orbiloq.cfg").toStdString();
    SettingsRecord record = DefaultSettings();
    const auto serialize = [&record](SettingsStream& s) { SerializeSettingsRecord(s, record); };
    if (settings == "good") {
      record.inputs[SettingsRecord::kValueP] = Value::FromInt(7);
      QVERIFY(StoreSettings(config, serialize));
      record = DefaultSettings();
    }
    if (settings == "damaged") QVERIFY(WriteAll(dir.filePath("orbiloq.cfg"), "damaged"));
    if (settings == "folder") QVERIFY(QDir(dir.path()).mkdir("orbiloq.cfg"));
    if (beside == "good") QVERIFY(WriteAll(dir.filePath("orbiloq.design"), kTwoLayers));
    if (beside == "damaged") QVERIFY(WriteAll(dir.filePath("orbiloq.design"), "{\"format\": \"orbiloq-design\", \"version\": 9}"));
    if (named == "good") QVERIFY(WriteAll(dir.filePath("asked.orbiloq"), kThreeLayers));
    if (named == "damaged") QVERIFY(WriteAll(dir.filePath("asked.orbiloq"), "{\"layers\": 5}"));

    DesignSession s;
    QStringList hooks;
    const SessionInputs inputs{serialize, [&record] { return record; }, [&hooks](bool keep) {
                                 hooks << (keep ? "design read keeping the inputs" : "design read");
                               }};
    const RestoreReport report =
        s.Restore({config, settingsNamed, named.isEmpty() ? QString() : dir.filePath("asked.orbiloq")}, inputs);
    QCOMPARE(Outcome(report, hooks, s.GetDesign(), record), outcome);
    if (!report.designError.isEmpty())
      QVERIFY2(report.designError.contains(named.isEmpty() ? dir.filePath("orbiloq.design") : dir.filePath("asked.orbiloq")),
               qPrintable(report.designError));
    // Restoring is no step.
    QCOMPARE(s.UndoStack().count(), 0);
  }

  // Settings and design are stored side by side, and come back.
  void StoreThenRestore() {
    QTemporaryDir dir;
    const std::string config = dir.filePath("sub/orbiloq.cfg").toStdString();
    SettingsRecord record = DefaultSettings();
    record.inputs[SettingsRecord::kValueQ] = Value::FromInt(9);
    const auto serialize = [&record](SettingsStream& s) { SerializeSettingsRecord(s, record); };
    DesignSession a;
    QVERIFY(a.EditDesign().Add());
    a.Store(config, serialize);
    QVERIFY(QFile::exists(dir.filePath("sub/orbiloq.design")));
    record = DefaultSettings();
    DesignSession b;
    const RestoreReport report = b.Restore({config, false, QString()}, {serialize, {}, [](bool) {}});
    QVERIFY(!report.settingsError.IsError());
    QVERIFY(b.GetDesign() == a.GetDesign());
    QCOMPARE(record.inputs[SettingsRecord::kValueQ].ToInt(), 9);
  }
};

QTEST_GUILESS_MAIN(TestDesignSession)
#include "test_design_session.moc"
