#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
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
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("xdg");   // "-" for unset
    QTest::addColumn<QString>("home");  // "-" for unset
    QTest::addColumn<QString>("path");
    QTest::newRow("portable copy") << false << "/x" << "/h" << "/opt/o/orbiloq.cfg";
    QTest::newRow("installed, XDG set") << true << "/x" << "/h" << "/x/orbiloq/orbiloq.cfg";
    QTest::newRow("installed, XDG trailing slash") << true << "/x/" << "/h" << "/x/orbiloq/orbiloq.cfg";
    QTest::newRow("installed, XDG unset") << true << "-" << "/h" << "/h/.config/orbiloq/orbiloq.cfg";
    QTest::newRow("installed, XDG empty") << true << "" << "/h" << "/h/.config/orbiloq/orbiloq.cfg";
    QTest::newRow("installed, XDG relative") << true << "cfg" << "/h" << "/h/.config/orbiloq/orbiloq.cfg";
    QTest::newRow("installed, nothing set") << true << "-" << "-" << "";
  }
  void Choice() {
    QFETCH(bool, installed);
    QFETCH(QString, xdg);
    QFETCH(QString, home);
    QFETCH(QString, path);
    const QByteArray x = xdg.toUtf8(), h = home.toUtf8();
    QCOMPARE(QString::fromStdString(ChooseConfigPath("/opt/o/orbiloq", installed, xdg == "-" ? nullptr : x.constData(),
                                                     home == "-" ? nullptr : h.constData())),
             path);
  }

  // The file is named after the executable wherever it lives.
  void RenamedExecutable() {
    QCOMPARE(ChooseConfigPath("/usr/bin/orbiloq-dev.bin", true, "/x", nullptr),
             std::string("/x/orbiloq/orbiloq-dev.cfg"));
  }

  // An installed copy is known by the file the install puts in its data
  // folder, not by whether it may write its own folder: a writable bin/ (a
  // user's ~/.local, root's prefix) still keeps the settings out of it, and
  // a portable folder keeps them beside it even where it is read-only.
  void InstalledCopyKeepsSettingsOutOfBin_data() {
    QTest::addColumn<bool>("marker");
    QTest::addColumn<bool>("folderWritable");
    QTest::newRow("installed, bin writable") << true << true;
    QTest::newRow("installed, bin read-only") << true << false;
    QTest::newRow("portable, folder writable") << false << true;
    QTest::newRow("portable, folder read-only") << false << false;
  }
  void InstalledCopyKeepsSettingsOutOfBin() {
    QFETCH(bool, marker);
    QFETCH(bool, folderWritable);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("prefix/bin"));
    const std::string executable = dir.filePath("prefix/bin/orbiloq").toStdString();
    QVERIFY(WriteAll(QString::fromStdString(executable), "#!"));
    const QString markerPath = QDir::cleanPath(QString::fromStdString(InstallMarkerPath(executable)));
    QVERIFY2(markerPath.startsWith(dir.filePath("prefix/")), qPrintable(markerPath));
    if (marker) {
      QVERIFY(QDir().mkpath(QFileInfo(markerPath).path()));
      QVERIFY(WriteAll(markerPath, ""));
    }
    const QByteArray bin = QFile::encodeName(dir.filePath("prefix/bin"));
    QCOMPARE(chmod(bin.constData(), folderWritable ? 0755 : 0555), 0);
    // Writable again however the test ends, so that the folder can go.
    const auto writable = qScopeGuard([&bin] { chmod(bin.constData(), 0755); });
    QCOMPARE(IsInstalledCopy(executable), marker);
    const QByteArray xdg = QFile::encodeName(dir.filePath("config"));
    qputenv("XDG_CONFIG_HOME", xdg);
    const QString expected = marker ? dir.filePath("config/orbiloq/orbiloq.cfg") : dir.filePath("prefix/bin/orbiloq.cfg");
    QCOMPARE(QString::fromStdString(SettingsPath(executable)), expected);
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
