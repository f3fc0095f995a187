#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

#include "fake_window.h"
#include "settings/settings_file.h"
#include "test_files.h"

// Where the settings live: beside a portable copy, or in the user's folder.
class TestSettingsPath : public QObject {
  Q_OBJECT

 private slots:
  void Choice_data() {
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("xdg");   // "-" for unset
    QTest::addColumn<QString>("home");  // "-" for unset
    QTest::addColumn<QString>("path");
    QTest::newRow("writable folder") << true << "/x" << "/h" << "/opt/o/orbiloq.cfg";
    QTest::newRow("read-only, XDG set") << false << "/x" << "/h" << "/x/orbiloq/orbiloq.cfg";
    QTest::newRow("read-only, XDG trailing slash") << false << "/x/" << "/h" << "/x/orbiloq/orbiloq.cfg";
    QTest::newRow("read-only, XDG unset") << false << "-" << "/h" << "/h/.config/orbiloq/orbiloq.cfg";
    QTest::newRow("read-only, XDG empty") << false << "" << "/h" << "/h/.config/orbiloq/orbiloq.cfg";
    QTest::newRow("read-only, XDG relative") << false << "cfg" << "/h" << "/h/.config/orbiloq/orbiloq.cfg";
    QTest::newRow("read-only, nothing set") << false << "-" << "-" << "/opt/o/orbiloq.cfg";
  }
  void Choice() {
    QFETCH(bool, writable);
    QFETCH(QString, xdg);
    QFETCH(QString, home);
    QFETCH(QString, path);
    const QByteArray x = xdg.toUtf8(), h = home.toUtf8();
    QCOMPARE(QString::fromStdString(ChooseConfigPath("/opt/o/orbiloq", writable, xdg == "-" ? nullptr : x.constData(),
                                                     home == "-" ? nullptr : h.constData())),
             path);
  }

  // The file is named after the executable wherever it lives.
  void RenamedExecutable() {
    QCOMPARE(ChooseConfigPath("/usr/bin/orbiloq-dev.bin", false, "/x", nullptr),
             std::string("/x/orbiloq/orbiloq-dev.cfg"));
  }

  // A first store creates the user's folder (private, as configuration
  // folders are) and writes the same bytes as beside the program.
  void FirstStoreCreatesFolder() {
    QTemporaryDir dir;
    const QString beside = dir.filePath("orbiloq.cfg");
    const QString xdg = dir.filePath("home/.config/orbiloq/orbiloq.cfg");
    FakeWindow window;
    QVERIFY(CreateSettingsFolder(xdg.toStdString()));
    struct stat st;
    QCOMPARE(stat(QFile::encodeName(QFileInfo(xdg).path()).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0700));
    QVERIFY(StoreSettings(xdg.toStdString(), window.Serializer()));
    QVERIFY(StoreSettings(beside.toStdString(), window.Serializer()));
    QCOMPARE(ReadAll(xdg), ReadAll(beside));
    QVERIFY(ReadAll(xdg).size() > 100);
    // Existing folders are fine; a file in the way is not a folder.
    QVERIFY(CreateSettingsFolder(xdg.toStdString()));
    QVERIFY(WriteAll(dir.filePath("file"), "x"));
    QVERIFY(!CreateSettingsFolder(dir.filePath("file/orbiloq/orbiloq.cfg").toStdString()));
  }
};

QTEST_APPLESS_MAIN(TestSettingsPath)
#include "test_settings_path.moc"
