// Designs kept as files: New, Open, Save, Save As, Open Recent, the title's
// modified mark, and opening by a drop.
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <sys/stat.h>

#include "app/design_messages.h"
#include "app/orbiloq.h"
#include "app/shown_window.h"
#include "plot/curve_presets.h"
#include "app/recent_designs.h"
#include "export/design_document.h"
#include "export/output_formats.h"
#include "plot/plot_model.h"
#include "test_files.h"
#include "toolkit/fake_command_ui.h"

namespace {

// Adds to the fake-files window what these tests share: a path in its folder, a three-layer
// design, and the design as document text. Two designs are compared by that text, so a check
// covers whatever the document format writes, the selection included.
struct Window : FakeFilesWindow {
  QString Path(const QString& name) const { return dir.filePath(name); }
  std::string Text() const { return DesignDocumentText(w.GetDesign()); }
  // Three layers, the middle one selected with P 7.
  void MakeThree() {
    // A new design already holds one layer, so two more make three.
    w.AddLayer();
    w.AddLayer();
    // Layers count from zero. The middle one has to be selected before the field is filled,
    // because InputChanged() takes the panel's values into the selected layer.
    w.SelectLayer(1);
    w.Panel().edValP->SetData(Value::FromInt(7));
    w.InputChanged();
    // Layer 2 is renamed without being selected, so the middle layer stays the one the panel
    // shows.
    w.RenameLayer(2, QStringLiteral("Top"));
  }
};

}  // namespace

class TestDesignFiles : public QObject {
  Q_OBJECT

 private slots:
  void Menus() {
    Window t;
    QVERIFY(t.Ready());
    QStringList menus;
    for (QAction* a : t.w.MenuBar().actions()) menus << a->text().remove('&');
    QCOMPARE(menus, QStringList({"File", "Edit", "Curves", "Layer", "Help"}));
    QStringList file;
    // An entry is its text, a bar and its shortcut; one without a shortcut ends at the bar, as
    // "Open Recent|" does. Separators are skipped, so moving one doesn't fail this test, but
    // changing the order of the commands does.
    for (QAction* a : t.w.MenuBar().findChild<QMenu*>("FileMenu")->actions())
      if (!a->isSeparator()) file << a->text().remove('&') + "|" + a->shortcut().toString();
    QCOMPARE(file, QStringList({"New Design|Ctrl+N", "Open Design...|Ctrl+O", "Open Recent|",
                                "Save Design|Ctrl+S", "Save Design As...|Ctrl+Shift+S", "Save as Image...|",
                                "Save as AutoCAD Script...|", "Export for Plotter or Laser...|", "Print...|Ctrl+P", "Quit|Ctrl+Q"}));
  }

  // Save, New, Open: the design comes back exactly; the title names the file
  // and marks changes.
  void SaveNewOpen() {
    Window t;
    QVERIFY(t.Ready());
    QCOMPARE(t.w.windowTitle(), QString("Orbiloq[*]"));
    QVERIFY(!t.w.isWindowModified());
    // A design of no file is unsaved once changed: "Orbiloq*".
    t.MakeThree();
    QCOMPARE(t.w.windowTitle(), QString("Orbiloq[*]"));
    QVERIFY(t.w.isWindowModified());
    const std::string three = t.Text();
    t.ui.Type(t.dir.path(), "mine");
    QVERIFY(t.w.SaveDesign());
    QCOMPARE(t.ui.selectorRuns, 1);
    QCOMPARE(t.w.DesignFile(), t.Path("mine.orbiloq"));
    QCOMPARE(t.w.windowTitle(), QString("mine.orbiloq[*] - Orbiloq"));
    QVERIFY(!t.w.isWindowModified());
    QCOMPARE(ReadDesignFile(t.Path("mine.orbiloq").toStdString()).design.Count(), 3);

    // A change marks it; changing it back unmarks it.
    t.w.SetLayerVisible(0, false);
    QVERIFY(t.w.isWindowModified());
    t.w.SetLayerVisible(0, true);
    QVERIFY(!t.w.isWindowModified());

    t.w.NewDesign();
    QCOMPARE(t.w.GetDesign().Count(), 1);
    QCOMPARE(t.w.windowTitle(), QString("Orbiloq[*]"));
    QVERIFY(!t.w.isWindowModified());
    // New and a preset: changed from the new design, and in no file.
    t.w.SetCurveInputs(CurvePresets().front().params, "Preset");
    QVERIFY(t.w.isWindowModified());
    t.w.UndoStack().undo();
    QVERIFY(!t.w.isWindowModified());
    QVERIFY(t.w.OpenDesign(t.Path("mine.orbiloq")));
    QCOMPARE(t.Text(), three);
    QCOMPARE(t.w.Layers().lstLayers->count(), 3);
    QCOMPARE(t.w.Panel().edValP->GetData().ToInt(), 7);
    QCOMPARE(t.w.Plot().size(), size_t(3));
    QVERIFY(!t.w.isWindowModified());

    // Save writes to the file without asking.
    t.w.Panel().edValQ->SetData(Value::FromInt(9));
    t.w.InputChanged();
    QVERIFY(t.w.isWindowModified());
    QVERIFY(t.w.SaveDesign());
    QCOMPARE(t.ui.selectorRuns, 1);
    QVERIFY(!t.w.isWindowModified());
    QCOMPARE(ReadDesignFile(t.Path("mine.orbiloq").toStdString()).design.SelectedLayer().params.valueQ, 9);
    QCOMPARE(t.ui.messages, QStringList());
  }

  // The selectors suggest the plot's name in the folder of the last save
  // until the design has a file; then its name, in its folder.
  void SelectorsSuggestTheDesignsName() {
    Window t;
    QVERIFY(t.Ready());
    t.ui.answer.reset();  // every selector cancelled
    // An empty path makes the command ask through a selector; a path given goes straight to the
    // file. A cancelled selector makes the save return false.
    QVERIFY(!t.w.SaveDesignAs(QString()));
    // The suggestion reads as folder, bar, name. The folder is empty because nothing has been
    // saved yet.
    QCOMPARE(t.ui.suggested, QString("|epitrochoid-5-12"));
    t.w.SaveAsImage(QString());
    QCOMPARE(t.ui.suggested, QString("|epitrochoid-5-12"));

    QVERIFY(QDir(t.dir.path()).mkdir("sub"));
    QVERIFY(t.w.SaveDesignAs(t.Path("sub/rose.orbiloq")));
    const QString rose = t.Path("sub") + "|rose";
    for (int command = 0; command < 3; ++command) {
      // Cleared before each command, so one that suggests nothing fails here instead of passing on
      // the value the command before it left.
      t.ui.suggested.clear();
      if (command == 0) QVERIFY(!t.w.SaveDesignAs(QString()));
      if (command == 1) t.w.SaveAsImage(QString());
      if (command == 2) t.w.SaveAsScript(QString());
      QCOMPARE(t.ui.suggested, rose);
    }
    // An opened picture lends its name, not its folder: Save makes a document.
    t.w.SaveAsImage(t.Path("pic.svg"));
    QVERIFY(t.w.OpenDesign(t.Path("pic.svg")));
    // The opened picture is not a file Save may write to, so Save runs the selector, which is
    // still set to cancel.
    QVERIFY(!t.w.SaveDesign());
    // The folder is empty although files were saved above: those saves were given their paths, and
    // only a folder chosen in a selector is remembered.
    QCOMPARE(t.ui.suggested, QString("|pic"));
    t.w.NewDesign();
    t.w.SaveAsImage(QString());
    QCOMPARE(t.ui.suggested, QString("|epitrochoid-5-12"));
  }

  // Where the user saved in a selector is where the next one opens, in
  // this run and the next, whichever command asked.
  void SelectorsKeepTheSaveFolder() {
    Window t;
    QVERIFY(t.Ready());
    QVERIFY(QDir(t.dir.path()).mkdir("pictures"));
    QVERIFY(QDir(t.dir.path()).mkdir("designs"));
    t.ui.Type(t.Path("pictures"), "star.png");
    t.w.SaveAsImage(QString());
    QVERIFY(QFile::exists(t.Path("pictures/star.png")));
    // The next selector is cancelled, but it still records the folder it was opened in, which is
    // all the check needs.
    t.ui.answer.reset();
    t.w.SaveAsScript(QString());
    QCOMPARE(t.ui.lastFolder, t.Path("pictures"));
    t.ui.Type(t.Path("designs"), "rose");
    QVERIFY(t.w.SaveDesignAs(QString()));
    t.ui.answer.reset();
    t.w.SaveAsImage(QString());
    QCOMPARE(t.ui.lastFolder, t.Path("designs"));
    // A second session reading the same recent file stands in for the next run, so the folder must
    // have been written to that file by now.
    DesignSession next;
    next.SetRecentFile(t.Path("orbiloq.recent").toStdString());
    QCOMPARE(next.LastSaveFolder(), t.Path("designs"));
  }

  // A file that is no design is said once and changes nothing.
  void RefusedOpen_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("damaged") << QByteArray("{\"format\": \"orbiloq-design\", \"layers\": [");
    QTest::newRow("newer") << QByteArray("{\"format\": \"orbiloq-design\", \"version\": 2}");
    QTest::newRow("outside SVG") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
  }
  void RefusedOpen() {
    QFETCH(QByteArray, bytes);
    Window t;
    QVERIFY(t.Ready());
    t.MakeThree();
    // The design is saved first so that a failed open has a file name, a title and a recent entry
    // it could wrongly replace.
    t.ui.Type(t.dir.path(), "kept.orbiloq");
    QVERIFY(t.w.SaveDesignAs(QString()));
    const std::string before = t.Text();
    QVERIFY(WriteAll(t.Path("bad.orbiloq"), bytes));
    QVERIFY(!t.w.OpenDesign(t.Path("bad.orbiloq")));
    QCOMPARE(t.ui.messages.size(), 1);
    QVERIFY2(t.ui.messages[0].contains("bad.orbiloq"), qPrintable(t.ui.messages[0]));
    QCOMPARE(t.Text(), before);
    QCOMPARE(t.w.windowTitle(), QString("kept.orbiloq[*] - Orbiloq"));
    // The refused file must not enter the recent designs either.
    QCOMPARE(t.w.Recent().paths, QStringList({t.Path("kept.orbiloq")}));
  }

  // An SVG the window saved opens as its design.
  void OpenSvg() {
    Window t;
    QVERIFY(t.Ready());
    t.MakeThree();
    const std::string three = t.Text();
    t.w.SaveAsImage(t.Path("pic.svg"));
    t.w.NewDesign();
    QVERIFY(t.w.OpenDesign(t.Path("pic.svg")));
    QCOMPARE(t.Text(), three);
    QCOMPARE(t.w.windowTitle(), QString("pic.svg[*] - Orbiloq"));
    // Save asks for a document's name rather than writing over the picture.
    QCOMPARE(t.w.DesignFile(), QString());
    QVERIFY(!t.w.SaveDesign());
    // The one run is Save's own. Saving the picture and opening it were both given a path and
    // asked nothing.
    QCOMPARE(t.ui.selectorRuns, 1);
  }

  // The last eight, newest first, once each, in their own file.
  void Recent() {
    Window t;
    QVERIFY(t.Ready());
    // Ten saves leave d9 down to d2, as d1 and d0 fall off the end. Opening d5 then moves it to
    // the front instead of adding it twice: d5, d9, d8, d7, d6, d4, d3, d2.
    for (int i = 0; i < 10; ++i) QVERIFY(t.w.SaveDesignAs(t.Path(QString("d%1.orbiloq").arg(i))));
    QVERIFY(t.w.OpenDesign(t.Path("d5.orbiloq")));
    QStringList expected{t.Path("d5.orbiloq")};
    for (int i = 9; i >= 2; --i)
      if (i != 5) expected << t.Path(QString("d%1.orbiloq").arg(i));
    QCOMPARE(t.w.Recent().paths, expected);
    QMenu* menu = t.w.MenuBar().findChild<QMenu*>("RecentMenu");
    // The designs, then Clear Menu below a line.
    QCOMPARE(menu->actions().size(), 10);
    // The eight designs take places 0 to 7, so the line is at 8 and Clear Menu at 9.
    QVERIFY(menu->actions()[8]->isSeparator());
    QCOMPARE(menu->actions()[9]->text(), QString("&Clear Menu"));
    // Kept across a restart, with the open design's name.
    Orbiloq again;
    again.SetRecentFile(t.Path("orbiloq.recent").toStdString());
    QCOMPARE(again.Recent().paths, expected);
    QCOMPARE(again.DesignFile(), t.Path("d5.orbiloq"));
    // The menu opens them.
    menu->actions()[2]->trigger();
    // Entry 2 is d8. It is compared with the list built above, because opening it changes the
    // order of the recent designs.
    QCOMPARE(t.w.DesignFile(), expected[2]);
  }

  // Clear Menu empties Open Recent, in this run and the next; the open
  // design keeps its file.
  void ClearRecentMenu() {
    Window t;
    QVERIFY(t.Ready());
    QMenu* menu = t.w.MenuBar().findChild<QMenu*>("RecentMenu");
    QVERIFY(!menu->isEnabled());
    QVERIFY(t.w.SaveDesignAs(t.Path("a.orbiloq")));
    QVERIFY(t.w.SaveDesignAs(t.Path("b.orbiloq")));
    QVERIFY(menu->isEnabled());
    QAction* clear = menu->findChild<QAction*>("ClearRecent");
    QVERIFY(clear);
    // Counted before clearing, to show below that Clear Menu adds no undo step.
    const int steps = t.w.UndoStack().count();
    clear->trigger();
    QCOMPARE(t.w.Recent().paths, QStringList());
    QVERIFY(!menu->isEnabled());
    QCOMPARE(t.w.DesignFile(), t.Path("b.orbiloq"));
    QCOMPARE(t.w.windowTitle(), QString("b.orbiloq[*] - Orbiloq"));
    QCOMPARE(t.w.UndoStack().count(), steps);
    // Read straight from the file: the list and the open design's file are stored apart, so
    // emptying the first must leave the second.
    const RecentDesigns stored = ReadRecentDesigns(t.Path("orbiloq.recent").toStdString());
    QCOMPARE(stored.paths, QStringList());
    QCOMPARE(stored.openFile, t.Path("b.orbiloq"));
    // The next save starts it again.
    QVERIFY(t.w.SaveDesignAs(t.Path("c.orbiloq")));
    QCOMPARE(t.w.Recent().paths, QStringList{t.Path("c.orbiloq")});
  }

  // The events are sent to the window directly, with no real drag. The design is replaced by a new
  // one first, so only the drop can bring the three layers back.
  void OpenByDrop() {
    Window t;
    QVERIFY(t.Ready());
    t.MakeThree();
    const std::string three = t.Text();
    QVERIFY(t.w.SaveDesignAs(t.Path("drop.orbiloq")));
    t.w.NewDesign();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(t.Path("drop.orbiloq"))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&t.w, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&t.w, &drop);
    QCOMPARE(t.Text(), three);
    // Anything else is not taken.
    QMimeData other;
    other.setUrls({QUrl::fromLocalFile(t.Path("a.png"))});
    QDragEnterEvent enterOther(QPoint(50, 50), Qt::CopyAction, &other, Qt::LeftButton, {});
    // Cleared by hand, so that the flag read afterwards depends on what the window does with the
    // event.
    enterOther.setAccepted(false);
    QCoreApplication::sendEvent(&t.w, &enterOther);
    QVERIFY(!enterOther.isAccepted());
  }

  // Each reason a design file is refused, word for word, naming the file.
  void RefusalTexts_data() {
    // "what" says what to put at the path: a file with the given bytes, a folder, a pipe, or
    // nothing for "missing".
    QTest::addColumn<QString>("what");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QByteArray head = "{\"format\": \"orbiloq-design\", ";
    QTest::newRow("missing") << "missing" << QByteArray() << "It could not be read: No such file or directory.";
    QTest::newRow("folder") << "folder" << QByteArray() << "It could not be read: Is a directory.";
    QTest::newRow("pipe") << "pipe" << QByteArray() << "It is not a regular file (a pipe or a device, say).";
    // 16 << 20 is 16777216 bytes, so one more is the smallest size refused. The blanks are no JSON
    // either, so the size has to be judged before the content.
    QTest::newRow("too large") << "file" << QByteArray((16 << 20) + 1, ' ') << "It is larger than 16 MiB.";
    // The text has 9 characters, so the parser meets the end at column 10. The wording after
    // "document:" is the JSON library's own and can change with it.
    QTest::newRow("not JSON") << "file" << QByteArray("{\"format\"")
                              << "It is no JSON document: [json.exception.parse_error.101] parse error at line 1, "
                                 "column 10: syntax error while parsing object separator - unexpected end of input; "
                                 "expected ':'";
    QTest::newRow("another format") << "file" << QByteArray("{\"format\": \"svg\"}")
                                    << "It is no Orbiloq design: its \"format\" is not \"orbiloq-design\".";
    QTest::newRow("newer") << "file" << head + "\"version\": 2}"
                           << "It is of version 2, written by a newer Orbiloq; this one reads version 1.";
    QTest::newRow("wrong type") << "file" << head + "\"layers\": [{\"p\": \"5\"}]}"
                                << "\"layers[0].p\" must be a whole number.";
    QByteArray many = head + "\"layers\": [{}";
    // One layer stands in the list already, so kMaxLayers more make 1001. The expected text spells
    // out both numbers and has to follow if the limit changes.
    for (int i = 0; i < Design::kMaxLayers; ++i) many += ",{}";
    QTest::newRow("too many layers") << "file" << many + "]}"
                                     << "It has 1001 layers, more than the 1000 a design may have.";
    QTest::newRow("foreign SVG") << "file" << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>")
                                 << "It carries no Orbiloq design: only the pictures Orbiloq saves do.";
  }
  void RefusalTexts() {
    QFETCH(QString, what);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.orbiloq");
    if (what == "file") QVERIFY(WriteAll(path, bytes));
    if (what == "folder") QVERIFY(QDir(dir.path()).mkdir("a.orbiloq"));
    // Nothing writes to this pipe, so an ordinary blocking open for reading would wait forever.
    // The reader has to recognise the pipe without getting stuck on it.
    if (what == "pipe") QCOMPARE(mkfifo(path.toLocal8Bit().constData(), 0600), 0);
    const DesignReadResult read = ReadDesignFile(path.toStdString());
    QVERIFY(!read.Ok());
    // The name passed here differs from the file read, which shows that the message uses the name
    // it is given and not the path.
    QCOMPARE(DesignErrorText(QStringLiteral("shown.orbiloq"), read.error),
             "The design file \"shown.orbiloq\" was not read.\n" + reason);
  }
};

// The tests build real widgets, so they need the application object this main creates. The moc
// file is included below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestDesignFiles)
#include "test_design_files.moc"
