#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

#include "settings/recent_file.h"
#include "test_files.h"

// The small JSON file beside the settings: the recent designs and the
// folder of the last save, written by different parts of the program.
class TestRecentFile : public QObject {
  Q_OBJECT

 private slots:
  void PathBeside_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("recent");
    QTest::newRow("beside the settings") << "/opt/o/orbiloq.cfg" << "/opt/o/orbiloq.recent";
    QTest::newRow("a dot in a folder") << "/x.y/orbiloq" << "/x.y/orbiloq.recent";
    QTest::newRow("no settings file") << "" << "";
  }
  void PathBeside() {
    QFETCH(QString, settings);
    QFETCH(QString, recent);
    QCOMPARE(QString::fromStdString(RecentPathBeside(settings.toStdString())), recent);
  }

  // A later version's members, and one part's, survive another part's
  // write, exactly; texts with any characters come back as written.
  void KeepsEntries() {
    QTemporaryDir dir;
    const std::string path = dir.filePath("cfg/orbiloq.recent").toStdString();
    QVERIFY(QDir(dir.path()).mkpath("cfg"));
    const QByteArray later =
        R"({"later": {"n": 9007199254740993, "list": [1.5, null, "ä"]}, "recent": ["/a/b.orbiloq", 7]})";
    QVERIFY(WriteAll(QString::fromStdString(path), later));
    QCOMPARE(RecentFile::Load(path).Texts("recent"), std::vector<std::string>{"/a/b.orbiloq"});

    const std::string odd = "/x/with \"quotes\", \\ and\nnewline ä";
    QVERIFY(!WriteSaveFolder(path, odd).IsError());
    QVERIFY(!UpdateRecentFile(path, [](RecentFile& f) { f.SetText("openName", "star.orbiloq"); }).IsError());
    const RecentFile again = RecentFile::Load(path);
    QCOMPARE(ReadSaveFolder(path), odd);
    QCOMPARE(again.Text("openName"), std::string("star.orbiloq"));
    QCOMPARE(again.Texts("recent"), std::vector<std::string>{"/a/b.orbiloq"});
    // The unknown member byte for byte (a double would have rounded n).
    const QByteArray text = ReadAll(QString::fromStdString(path));
    QVERIFY2(text.contains(R"("n": 9007199254740993)"), text.constData());
    QCOMPARE(QJsonDocument::fromJson(text).object().value("later").toObject(),
             QJsonDocument::fromJson(later).object().value("later").toObject());
  }

  // The folder an older build kept in orbiloq-recent.ini is read while the
  // JSON file has none, and that file is never written.
  void SaveFolder_data() {
    QTest::addColumn<QByteArray>("json");  // "-": no file
    QTest::addColumn<QByteArray>("ini");   // "-": no file
    QTest::addColumn<QString>("folder");
    const QByteArray ini = "[save]\nfolder=/old/back\\\\slash\\nline\n\n[other]\nfolder=/no\n";
    QTest::newRow("only the old file") << QByteArray("-") << ini << "/old/back\\slash\nline";
    QTest::newRow("the JSON file wins") << QByteArray(R"({"saveFolder": "/new"})") << ini << "/new";
    QTest::newRow("JSON file without a folder") << QByteArray(R"({"recent": []})") << ini << "/old/back\\slash\nline";
    QTest::newRow("damaged JSON file") << QByteArray("{\"saveFolder\": ") << ini << "/old/back\\slash\nline";
    QTest::newRow("neither") << QByteArray("-") << QByteArray("-") << "";
    QTest::newRow("old file without the entry") << QByteArray("-") << QByteArray("[save]\nname=x\n") << "";
  }
  void SaveFolder() {
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, ini);
    QFETCH(QString, folder);
    QTemporaryDir dir;
    const QString path = dir.filePath("orbiloq.recent"), old = dir.filePath("orbiloq-recent.ini");
    if (json != "-") QVERIFY(WriteAll(path, json));
    if (ini != "-") QVERIFY(WriteAll(old, ini));
    QCOMPARE(QString::fromStdString(ReadSaveFolder(path.toStdString())), folder);
    QVERIFY(!WriteSaveFolder(path.toStdString(), "/saved").IsError());
    QCOMPARE(QString::fromStdString(ReadSaveFolder(path.toStdString())), QString("/saved"));
    if (ini == "-")
      QVERIFY(!QFileInfo::exists(old));
    else
      QCOMPARE(ReadAll(old), ini);
  }

  // Only a regular file is read: a pipe in its place neither stalls the
  // start nor counts, and the write makes the missing folder.
  void OddPlaces() {
    QTemporaryDir dir;
    const std::string pipe = dir.filePath("orbiloq.recent").toStdString();
    QCOMPARE(::mkfifo(pipe.c_str(), 0600), 0);
    QCOMPARE(ReadSaveFolder(pipe), std::string());
    QVERIFY(RecentFile::Load(pipe).Texts("recent").empty());
    const std::string deep = dir.filePath("a/b/orbiloq.recent").toStdString();
    QVERIFY(!WriteSaveFolder(deep, "/f").IsError());
    QCOMPARE(ReadSaveFolder(deep), std::string("/f"));
  }
};

QTEST_MAIN(TestRecentFile)
#include "test_recent_file.moc"
