/*
 * Checks the settings file byte for byte, and how loading and storing behave with damaged files,
 * failing disks and odd things at the path. Most inputs start from a file stored by an altered
 * FakeWindow, in which Patched() swaps one entry and corrects the frame length, so that the load
 * meets the damage itself and not a wrong length. Results are compared with a second FakeWindow
 * brought to the expected state. CheckLoad adds its general rules to the damaged files and to the
 * corpus. The offsets below hold only for the file's present layout.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include "test_files.h"
#include "allocation_tracker.h"
#include "fake_window.h"
#include "load_check.h"
#include "settings/settings_file.h"
#include "value_qtest.h"

namespace {

// Offsets of the entries in a file whose controls hold their usual kinds.
constexpr int kArmLengthAt = 4;
// The start marker takes 4 bytes, the two doubles 11 each (tag, 8 bytes, two children) and the pen
// width 7: 4 + 22 + 7 = 33.
constexpr int kValPAt = 33;
constexpr int kValQAt = 40;
constexpr int kLineColorAt = 47;
// From 47 come five colours and three childless ints of 5 bytes each, then 34 bytes of placement:
// 47 + 40 + 34 = 121. The marker and the frame length, 4 bytes each, bring the file to 129.
constexpr int kEndMarkerAt = 121;

// Overwrites the last four bytes, lowest byte first: 125 becomes 7d 00 00 00. The file must hold
// at least four bytes.
QByteArray WithFrameLength(QByteArray file, quint32 length) {
  for (int i = 0; i < 4; ++i) file[file.size() - 4 + i] = char(length >> (8 * i));
  return file;
}

// Replaces count bytes at offset and keeps the frame length right.
QByteArray Patched(QByteArray file, int offset, int count, const QByteArray& with) {
  // The frame length counts everything ahead of itself. With a 5-byte entry replaced by one byte,
  // a file of 129 bytes becomes 125 and its frame length 121.
  file.replace(offset, count, with);
  return WithFrameLength(file, quint32(file.size() - 4));
}

QByteArray AlteredFile() {
  FakeWindow window;
  window.Alter();
  return AsQt(window.Stored());
}

// What a field holds after loading an entry it cannot use: the Null of its own kind. Fields not
// named here are ints.
Value NullOf(int field) {
  switch (field) {
    case FakeWindow::kArmLength:
    case FakeWindow::kBaseCircleRad: return Value::FromDouble(kDoubleNull);
    case FakeWindow::kLineColor:
    case FakeWindow::kFillColorM1:
    case FakeWindow::kFillColorM2:
    case FakeWindow::kFillColorB1:
    case FakeWindow::kFillColorB2: return Value::FromColor(Color::Null());
    default: return Value::FromInt(kIntNull);
  }
}

}  // namespace

class TestSettingsFile : public QObject {
  Q_OBJECT

 private slots:
  void ConfigFilePathBesideExecutable_data() {
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain name") << "/x/build/orbiloq" << "/x/build/orbiloq.cfg";
    QTest::newRow("extension dropped") << "/x/app.exe" << "/x/app.cfg";
    QTest::newRow("only the last extension") << "/x/app.bin.exe" << "/x/app.bin.cfg";
    // Only a dot after the last slash starts an extension, so this one stays and .cfg is appended.
    QTest::newRow("dot in a folder name") << "/x.d/orbiloq" << "/x.d/orbiloq.cfg";
    QTest::newRow("trailing dot") << "/x/app." << "/x/app.cfg";
    QTest::newRow("root folder") << "/orbiloq" << "/orbiloq.cfg";
    QTest::newRow("no folder") << "orbiloq" << "orbiloq.cfg";
  }
  void ConfigFilePathBesideExecutable() {
    QFETCH(QString, executable);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(ConfigFilePath(executable.toStdString())), expected);
  }

  // The defaults, stored over a damaged longer file, give exactly these bytes.
  void StoresDefaultsByteForByte() {
    QTemporaryDir dir;
    const QString path = dir.filePath("orbiloq.cfg");
    // Longer than the 129 bytes to come, so any part of the old file left at the end would show.
    QVERIFY(WriteAll(path, QByteArray(1000, 'j')));
    FakeWindow window;
    window.placement = WindowPlacement{1, {240, 160, 1140, 780}, {240, 160, 1140, 780}, 0};
    QVERIFY(StoreSettings(path.toStdString(), window.Serializer()));
    // Numbers are stored lowest byte first: 240 is f0 00 00 00 and 1140 is 74 04 00 00. A colour
    // is the tag 28, then red, green, blue and a zero byte. The last four bytes are the frame
    // length, 0x7d = 125.
    const QByteArray expected = Hex(
        "64 61 74 61"
        " 03 00 00 00 00 00 00 5c 40 01 01"
        " 03 00 00 00 00 00 20 62 40 01 01"
        " 02 05 00 00 00 01 01"
        " 02 05 00 00 00 01 01"
        " 02 0c 00 00 00 01 01"
        " 28 00 00 80 00"
        " 28 00 ff 00 00"
        " 28 ff ff 00 00"
        " 28 00 00 80 00"
        " 28 00 ff ff 00"
        " 02 01 00 00 00"
        " 02 02 00 00 00"
        " 02 00 00 00 00"
        " 02 f0 00 00 00 a0 00 00 00 74 04 00 00 0c 03 00 00"
        " f0 00 00 00 a0 00 00 00 74 04 00 00 0c 03 00 00 00"
        " 65 6e 64 00"
        " 7d 00 00 00");
    QCOMPARE(expected.size(), 129);
    QCOMPARE(ReadAll(path), expected);
    QCOMPARE(Entries(dir.path()), QStringList{"orbiloq.cfg"});
  }

  // Loaded into a window at its defaults; failures must leave it there.
  void DamagedFiles_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<int>("nullField");  // the field a good load leaves empty, or -1
    // Stored from the altered window, so a good load moves every field off its default and cannot
    // be confused with a failed one.
    const QByteArray good = AlteredFile();
    const int n = int(good.size());
    QTest::newRow("intact") << good << true << -1;
    QTest::newRow("empty file") << QByteArray() << false << -1;
    QTest::newRow("not data") << Patched(good, 0, 4, "DATA") << false << -1;
    // Every shorter beginning of the file, down to a single byte, must be refused.
    for (int cut = 1; cut < n; ++cut) QTest::addRow("cut at %d", cut) << good.left(cut) << false << -1;
    // The right length is n - 4, so this is 126 for a file of 129 bytes, and the next row gives
    // 124.
    QTest::newRow("frame length one more") << WithFrameLength(good, quint32(n - 3)) << false << -1;
    QTest::newRow("frame length one less") << WithFrameLength(good, quint32(n - 5)) << false << -1;
    // The marker is the letters "end" and a zero byte; this changes the zero byte.
    QTest::newRow("end marker differs") << Patched(good, kEndMarkerAt + 3, 1, "!") << false << -1;
    QTest::newRow("tag 00") << Patched(good, kValPAt, 5, Hex("00")) << false << -1;
    QTest::newRow("unknown tag") << Patched(good, kValPAt, 5, Hex("05 00 00 00 00 00 00 00 00")) << false << -1;
    QTest::newRow("negative kind") << Patched(good, kValPAt, 5, Hex("ff ff ff ff ff")) << false << -1;
    // Tag 04 is a string and 7e its length, 126 bytes, more than the file has left after this
    // point.
    QTest::newRow("string past the end") << Patched(good, kValPAt, 5, Hex("04 7e 31")) << false << -1;
    // A length byte of ff says that the real length follows in four bytes.
    QTest::newRow("FF length 0x7FFFFFFF") << Patched(good, kValPAt, 5, Hex("04 ff ff ff ff 7f")) << false << -1;
    // The one-byte entry moves all later ones forward by four, and they must still load with their
    // altered values.
    QTest::newRow("01 in an int field") << Patched(good, kValPAt, 5, Hex("01")) << true << int(FakeWindow::kValP);
    QTest::newRow("07 in an int field") << Patched(good, kValQAt, 5, Hex("07")) << true << int(FakeWindow::kValQ);
    QTest::newRow("01 in a double field")
        << Patched(good, kArmLengthAt, 9, Hex("01")) << true << int(FakeWindow::kArmLength);
    QTest::newRow("07 in a double field")
        << Patched(good, kArmLengthAt, 9, Hex("07")) << true << int(FakeWindow::kArmLength);
    // The string reads "12", yet the field comes out empty and not as 12.
    QTest::newRow("String in an int field")
        << Patched(good, kValPAt, 5, Hex("04 02 31 32")) << true << int(FakeWindow::kValP);
    QTest::newRow("int in a colour") << Patched(good, kLineColorAt, 5, Hex("02 01 00 00 00")) << true
                                     << int(FakeWindow::kLineColor);
    // Offset 38 is the first of the two children's bytes. An int of 9 there is read past and
    // changes no field.
    QTest::newRow("value in a spin button") << Patched(good, kValPAt + 5, 1, Hex("02 09 00 00 00")) << true << -1;
    QTest::newRow("extra bytes after the frame") << good + "trailing bytes" << true << -1;
  }
  void DamagedFiles() {
    QFETCH(QByteArray, file);
    QFETCH(bool, loads);
    QFETCH(int, nullField);
    QTemporaryDir dir;
    const QString path = dir.filePath("orbiloq.cfg");
    QVERIFY(WriteAll(path, file));

    FakeWindow window;
    const FakeWindow defaults;
    QCOMPARE(LoadSettings(path.toStdString(), window.Serializer()), loads);
    if (loads) {
      FakeWindow expected;
      expected.Alter();
      // Hold() sets the Null directly, as this is the one field expected to differ from the
      // altered window.
      if (nullField >= 0) expected[nullField].Hold(NullOf(nullField));
      COMPARE_VALUES(window.Values(), expected.Values());
      QVERIFY(window.placement == expected.placement);
    } else {
      COMPARE_VALUES(window.Values(), defaults.Values());
      QVERIFY(window.placement == defaults.placement);
    }
    // CheckLoad uses file names of its own in the folder, so orbiloq.cfg does not get in its way.
    const std::string problem = CheckLoad(AsStd(file), dir.path().toStdString());
    QVERIFY2(problem.empty(), problem.c_str());
  }

  // An empty field stores its kind's Null; a field holding no number stores
  // the one byte of "error", which reloads as empty.
  void NullAndErrorRoundTrip_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<Value>("held");
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("entry");
    QTest::newRow("empty int field")
        << int(FakeWindow::kValP) << Value::FromInt(kIntNull) << 129 << kValPAt << Hex("02 00 00 00 80 01 01");
    QTest::newRow("empty double field") << int(FakeWindow::kArmLength) << Value::FromDouble(kDoubleNull) << 129
                                        << kArmLengthAt << Hex("03 a0 c8 eb 85 f3 cc e1 ff 01 01");
    QTest::newRow("Null colour") << int(FakeWindow::kLineColor) << Value::FromColor(Color::Null()) << 129
                                 << kLineColorAt << Hex("28 ff ff ff ff");
    // The error takes one byte where a double takes nine, so the file shrinks from 129 to 121. The
    // last byte compared, 03, is the tag of the next double and shows that nothing was left
    // between them.
    QTest::newRow("error in a double field")
        << int(FakeWindow::kArmLength) << Value::MakeError() << 121 << kArmLengthAt << Hex("07 01 01 03");
    // Four bytes fewer than an int, hence 125; 28 is the tag of the line colour that follows.
    QTest::newRow("error in an int field")
        << int(FakeWindow::kValQ) << Value::MakeError() << 125 << kValQAt << Hex("07 01 01 28");
  }
  void NullAndErrorRoundTrip() {
    QFETCH(int, field);
    QFETCH(Value, held);
    QFETCH(int, fileSize);
    QFETCH(int, offset);
    QFETCH(QByteArray, entry);
    QTemporaryDir dir;
    const std::string path = dir.filePath("orbiloq.cfg").toStdString();
    FakeWindow window;
    window[field].Hold(held);
    QVERIFY(StoreSettings(path, window.Serializer()));
    const QByteArray file = ReadAll(QString::fromStdString(path));
    QCOMPARE(file.size(), fileSize);
    QCOMPARE(file.mid(offset, entry.size()), entry);
    // Patching four zero bytes gives the bare length field: for a file of 121 bytes it is 117, or
    // 75 00 00 00.
    QCOMPARE(file.right(4), WithFrameLength(QByteArray(4, 0), quint32(fileSize - 4)));

    FakeWindow reloaded;
    QVERIFY(LoadSettings(path, reloaded.Serializer()));
    QCOMPARE(reloaded[field].GetData(), NullOf(field));
    // The error does not survive the reload, so the original is set to Null before all fields are
    // compared.
    window[field].Hold(NullOf(field));
    COMPARE_VALUES(reloaded.Values(), window.Values());
  }

  void FailedStoreLeavesOldFile_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("disk full") << "disk full";
    QTest::newRow("folder missing") << "folder missing";
    QTest::newRow("folder at the path") << "folder at the path";
  }
  void FailedStoreLeavesOldFile() {
    QFETCH(QString, fault);
    QTemporaryDir dir;
    QString path = dir.filePath("orbiloq.cfg");
    FakeWindow old;
    if (fault == "folder at the path")
      QVERIFY(QDir(dir.path()).mkdir("orbiloq.cfg"));
    else
      QVERIFY(StoreSettings(path.toStdString(), old.Serializer()));
    // The good file stays where it was and must not be touched by a store to a folder that does
    // not exist.
    if (fault == "folder missing") path = dir.filePath("missing/orbiloq.cfg");
    const QByteArray oldBytes = ReadAll(dir.filePath("orbiloq.cfg"));
    const QStringList oldEntries = Entries(dir.path());

    FakeWindow window;
    window.Alter();
    bool stored = true;
    if (fault == "disk full") {
      // The file size limit fails the write as a full disk does.
      rlimit saved;
      QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
      // Without this the signal sent at the size limit would end the test program before the store
      // could report its failure.
      const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
      rlimit small = saved;
      // Below the 129 bytes the settings need, so the store cannot finish.
      small.rlim_cur = 100;
      QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
      stored = StoreSettings(path.toStdString(), window.Serializer());
      // Limit and handler are put back before the checks, because a failing check returns at once
      // and would leave them to the tests that follow.
      setrlimit(RLIMIT_FSIZE, &saved);
      std::signal(SIGXFSZ, oldHandler);
    } else {
      stored = StoreSettings(path.toStdString(), window.Serializer());
    }
    QVERIFY(!stored);
    QCOMPARE(Entries(dir.path()), oldEntries);
    QCOMPARE(ReadAll(dir.filePath("orbiloq.cfg")), oldBytes);
  }

  // The file at exit replaces only a regular file, and comes out readable
  // by its owner whatever mode the old one had.
  void StoreTargets_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("link to a pipe") << "link to pipe";
    QTest::newRow("file of mode 000") << "mode 000";
  }
  void StoreTargets() {
    QFETCH(QString, what);
    QTemporaryDir dir;
    const QString path = dir.filePath("orbiloq.cfg");
    const QString pipe = dir.filePath("pipe");
    FakeWindow window;
    window.Alter();
    if (what == "link to pipe") {
      QCOMPARE(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
      QVERIFY(QFile::link(pipe, path));
      // Listed once the pipe and the link exist, so the comparison shows that the refused store
      // added and removed nothing.
      const QStringList entries = Entries(dir.path());
      QVERIFY(!StoreSettings(path.toStdString(), window.Serializer()));
      QCOMPARE(Entries(dir.path()), entries);
      struct stat st;
      // Asks the pipe itself, not the link: it must still be a pipe and not have become a regular
      // file.
      QCOMPARE(stat(pipe.toLocal8Bit().constData(), &st), 0);
      QVERIFY(S_ISFIFO(st.st_mode));
    } else {
      // The temporary window lives until the end of this statement, so the callback that points to
      // it stays valid during the store.
      QVERIFY(StoreSettings(path.toStdString(), FakeWindow().Serializer()));
      QCOMPARE(chmod(path.toLocal8Bit().constData(), 0), 0);
      QVERIFY(StoreSettings(path.toStdString(), window.Serializer()));
      struct stat st;
      QCOMPARE(stat(path.toLocal8Bit().constData(), &st), 0);
      // Only the owner's read and write bits are required; the others are left open.
      QCOMPARE(st.st_mode & 0600, mode_t(0600));
      FakeWindow reloaded;
      QVERIFY(LoadSettings(path.toStdString(), reloaded.Serializer()));
      COMPARE_VALUES(reloaded.Values(), window.Values());
    }
  }

  // Loading reads what the frame needs, never the whole file.
  void HugeFiles_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("loads");
    QTest::newRow("zeros after the start marker") << QByteArray("data") << false;
    QTest::newRow("good file followed by zeros") << AlteredFile() << true;
    // A string of 2 GiB whose bytes are all there, in Value P's place.
    QTest::newRow("string of 2 GiB in a spin field")
        << AlteredFile().left(kValPAt) + Hex("04 ff ff ff ff 7f") << false;
  }
  void HugeFiles() {
    QFETCH(QByteArray, head);
    QFETCH(bool, loads);
    QTemporaryDir dir;
    const QString path = dir.filePath("orbiloq.cfg");
    {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(head);
      // qint64 is needed, as 5 << 30 does not fit an int. The size of 5 GiB also lies beyond what
      // 32 bits can hold.
      QVERIFY(f.resize(qint64(5) << 30));  // sparse: takes no space
    }
    FakeWindow window;
    bool loaded = false;
    std::size_t largest = 0;
    {
      // The watch covers the load alone; the allocations of the checks below must not count.
      AllocationWatch watch;
      loaded = LoadSettings(path.toStdString(), window.Serializer());
      largest = watch.Largest();
    }
    QCOMPARE(loaded, loads);
    // 64 KiB is far below the 2 GiB the string claims and the 5 GiB of the file, so reserving
    // either would fail here.
    QVERIFY2(largest <= 64 * 1024, qPrintable(QString("allocated %1 bytes").arg(largest)));
  }

  void UnloadablePaths_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("missing") << "missing";
    QTest::newRow("folder") << "folder";
    QTest::newRow("pipe") << "pipe";
  }
  void UnloadablePaths() {
    QFETCH(QString, what);
    QTemporaryDir dir;
    const QString path = dir.filePath("orbiloq.cfg");
    if (what == "folder") QVERIFY(QDir(dir.path()).mkdir("orbiloq.cfg"));
    // Nobody writes to this pipe, so a load that opened it in the ordinary blocking way would hang
    // the test.
    if (what == "pipe") QCOMPARE(mkfifo(path.toLocal8Bit().constData(), 0600), 0);
    FakeWindow window;
    // Altered first, because a load that reset the window to its defaults before failing would
    // otherwise go unnoticed.
    window.Alter();
    FakeWindow altered;
    altered.Alter();
    QVERIFY(!LoadSettings(path.toStdString(), window.Serializer()));
    COMPARE_VALUES(window.Values(), altered.Values());
    QVERIFY(window.placement == altered.placement);
  }

  // Inputs kept from fuzzing and the fuzzer's seeds, through the fuzzer's checks.
  void ReplayCorpus_data() {
    QTest::addColumn<QString>("path");
    for (const QString& folder : {QStringLiteral(ORBILOQ_SETTINGS_CORPUS), QStringLiteral(ORBILOQ_FUZZ_SEEDS)}) {
      const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
      // A folder without inputs gets a row with no path, which ReplayCorpus fails, so a wrong or
      // empty folder cannot pass as a corpus without errors.
      if (names.isEmpty()) QTest::newRow(qPrintable(folder + " holds no inputs")) << QString();
      for (const QString& name : names)
        QTest::newRow(qPrintable(QDir(folder).dirName() + "/" + name)) << QDir(folder).filePath(name);
    }
  }
  void ReplayCorpus() {
    QFETCH(QString, path);
    QVERIFY(!path.isEmpty());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QTemporaryDir dir;
    // The name of the row tells which input broke a rule, and the text from CheckLoad tells which
    // rule.
    const std::string problem = CheckLoad(AsStd(f.readAll()), dir.path().toStdString());
    QVERIFY2(problem.empty(), problem.c_str());
  }
};

QTEST_APPLESS_MAIN(TestSettingsFile)
#include "test_settings_file.moc"
