/*
 * Checks that AtomicFile changes its target only at a successful Commit(), and then completely.
 * Each test works in a temporary folder of its own, writes through an AtomicFile inside a block,
 * and looks at the folder after the block has ended, when the destructor has run as well.
 * Entries() lists everything in the folder, so a temporary file left behind fails the comparison.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

#include "test_files.h"
#include "base/atomic_file.h"

namespace {

// Hidden and system entries are included, or a leftover with a leading dot, or a pipe, would go
// unseen.
QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Gives the permission bits without the file type, and 0 when stat() fails. A link is followed to
// its target.
mode_t ModeOf(const QString& path) {
  struct stat st;
  return stat(path.toLocal8Bit().constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

class TestAtomicFile : public QObject {
  Q_OBJECT

 private slots:
  void CommitReplacesTarget_data() {
    QTest::addColumn<bool>("existing");
    QTest::newRow("new file") << false;
    QTest::newRow("existing file") << true;
  }
  void CommitReplacesTarget() {
    QFETCH(bool, existing);
    QTemporaryDir dir;
    const QString path = dir.filePath("out.bin");
    // Fixes the mode a new file gets, whatever the caller's umask: 0666 without 022 is 0644.
    const mode_t oldMask = umask(022);
    if (existing) {
      QVERIFY(WriteAll(path, QByteArray(5000, 'o')));
      // 0604 cannot come from the umask, so finding it after the commit shows that the old file's
      // mode was carried over.
      QCOMPARE(chmod(path.toLocal8Bit().constData(), 0604), 0);
    }
    {
      AtomicFile file(path.toStdString());
      QVERIFY(file.IsOpen());
      QVERIFY(file.Write("new "));
      QVERIFY(file.Write("content"));
      // Until the commit the target is what it was.
      QCOMPARE(ReadAll(path), existing ? QByteArray(5000, 'o') : QByteArray());
      QVERIFY(file.Commit());
      QVERIFY(!file.Write("more"));
    }
    umask(oldMask);
    QCOMPARE(ReadAll(path), QByteArray("new content"));
    QCOMPARE(Entries(dir.path()), QStringList{"out.bin"});
    QCOMPARE(ModeOf(path), existing ? mode_t(0604) : mode_t(0644));
  }

  // Whatever goes wrong, the old file stays and no temporary is left.
  void FailureKeepsTarget_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("destroyed without commit") << "destroyed";
    QTest::newRow("discarded") << "discarded";
    QTest::newRow("disk full") << "disk full";
    QTest::newRow("folder at the path") << "folder";
    QTest::newRow("folder missing") << "missing";
  }
  void FailureKeepsTarget() {
    QFETCH(QString, fault);
    QTemporaryDir dir;
    QString path = dir.filePath("out.bin");
    if (fault == "folder")
      QVERIFY(QDir(dir.path()).mkdir("out.bin"));
    else
      QVERIFY(WriteAll(path, "old"));
    // The old file stays in the folder while the writing goes to a subfolder that does not exist.
    if (fault == "missing") path = dir.filePath("missing/out.bin");
    const QStringList entries = Entries(dir.path());

    const QByteArray payload(300 * 1024, 'n');
    rlimit saved;
    // By default SIGXFSZ ends the process when a write passes the size limit; ignored, the write
    // fails with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    bool committed = false;
    {
      auto file = std::make_unique<AtomicFile>(path.toStdString());
      // A folder at the path does not show yet at opening; that case has to fail by the commit.
      QCOMPARE(file->IsOpen(), fault != "missing");
      if (fault == "disk full") {
        rlimit small = saved;
        // Only the soft limit is lowered, so it can be raised again below. The payload of 300 KiB
        // is well over these 100 KiB.
        small.rlim_cur = 100 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
      }
      // The result is not checked, as some of the faults make the write itself fail; what counts
      // is that the commit reports failure.
      file->Write(payload.constData(), std::size_t(payload.size()));
      if (fault == "discarded") file->Discard();
      if (fault != "destroyed") committed = file->Commit();
      // The limit holds for the whole process, so it goes back before a check can leave the
      // function.
      setrlimit(RLIMIT_FSIZE, &saved);
      if (fault == "disk full") QVERIFY(file->Failed());
    }
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!committed);
    QCOMPARE(Entries(dir.path()), entries);
    if (fault != "folder") QCOMPARE(ReadAll(dir.filePath("out.bin")), QByteArray("old"));
  }

  // Pieces of every size around the buffer's, in order.
  void PiecesArriveInOrder() {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.bin");
    QByteArray expected;
    {
      AtomicFile file(path.toStdString());
      // 65535, 65536 and 65537 lie just below, at and just above 64 KiB, and the small sizes make
      // the later pieces start at uneven positions.
      const int sizes[] = {1, 7, 65535, 65536, 65537, 200000, 3, 131072};
      int next = 0;
      for (int round = 0; round < 3; ++round) {
        for (int size : sizes) {
          QByteArray piece(size, '\0');
          // The counter runs on across the pieces, so a byte follows from its place in the whole
          // file: 0, 16, 32, 49 and so on. It ends at 1583073, and 131 times that still fits an
          // int.
          for (char& c : piece) c = char(next++ * 131 >> 3);
          QVERIFY(file.Write(piece.constData(), std::size_t(piece.size())));
          expected += piece;
        }
      }
      QVERIFY(file.Commit());
    }
    QCOMPARE(ReadAll(path), expected);
  }

  // A linked file is replaced where it lives, and the link stays.
  void WritesThroughLink() {
    QTemporaryDir dir;
    const QString target = dir.filePath("real.bin");
    const QString link = dir.filePath("link.bin");
    QVERIFY(WriteAll(target, "old"));
    QVERIFY(QFile::link(target, link));
    {
      AtomicFile file(link.toStdString());
      QVERIFY(file.Write("new"));
      QVERIFY(file.Commit());
    }
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(ReadAll(target), QByteArray("new"));
    // Both names and nothing else: the link was not turned into a file, and no temporary remains
    // beside the target.
    QCOMPARE(Entries(dir.path()), (QStringList{"link.bin", "real.bin"}));
  }
};

QTEST_APPLESS_MAIN(TestAtomicFile)
#include "test_atomic_file.moc"
