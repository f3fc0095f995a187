// The order of the system calls that make a write durable. This executable
// defines fsync, fdatasync and rename itself: the program's calls (linked in
// statically) reach these, which note them and pass them on to the C library.
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/atomic_file.h"

namespace {

bool recording = false;
std::vector<std::string> calls;  // "sync <path>" and "rename <from> <to>"

std::string PathOf(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  return n > 0 ? std::string(target, size_t(n)) : std::string("?");
}

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  if (recording) calls.push_back("sync " + PathOf(fd));
  static const auto next = Next<int (*)(int)>("fsync");
  return next(fd);
}

extern "C" int fdatasync(int fd) {
  if (recording) calls.push_back("sync " + PathOf(fd));
  static const auto next = Next<int (*)(int)>("fdatasync");
  return next(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
  if (recording) calls.push_back(std::string("rename ") + from + " " + to);
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  return next(from, to);
}

class TestFileSync : public QObject {
  Q_OBJECT

 private slots:
  // The new content reaches the disk before it takes the target's name,
  // and the folder after: a crash at any point leaves the old file or the
  // whole new one.
  void SyncedBeforeTheRename_data() {
    QTest::addColumn<bool>("existing");
    QTest::newRow("new file") << false;
    QTest::newRow("replacing a file") << true;
  }
  void SyncedBeforeTheRename() {
    QFETCH(bool, existing);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string target = dir.filePath("out.txt").toStdString();
    if (existing) QVERIFY(!WriteFileAtomically(target, "old", 3).IsError());
    calls.clear();
    recording = true;
    const bool failed = WriteFileAtomically(target, "new content", 11).IsError();
    recording = false;
    QVERIFY(!failed);

    // rename <temporary> <target>, once
    std::string temporary;
    qsizetype renamed = -1;
    for (qsizetype i = 0; i < qsizetype(calls.size()); ++i) {
      const std::string& c = calls[size_t(i)];
      const std::string suffix = " " + target;
      if (c.rfind("rename ", 0) == 0 && c.size() > suffix.size() &&
          c.compare(c.size() - suffix.size(), suffix.size(), suffix) == 0) {
        QCOMPARE(renamed, -1);
        renamed = i;
        temporary = c.substr(7, c.size() - 7 - suffix.size());
      }
    }
    const QString all = QString::fromStdString([&] {
      std::string s;
      for (const std::string& c : calls) s += c + "\n";
      return s;
    }());
    QVERIFY2(renamed >= 0, qPrintable(all));
    qsizetype fileSynced = -1, folderSynced = -1;
    for (qsizetype i = 0; i < qsizetype(calls.size()); ++i) {
      if (calls[size_t(i)] == "sync " + temporary) fileSynced = i;
      if (calls[size_t(i)] == "sync " + dir.path().toStdString()) folderSynced = i;
    }
    QVERIFY2(fileSynced >= 0 && fileSynced < renamed, qPrintable(all));
    QVERIFY2(folderSynced > renamed, qPrintable(all));
  }
};

QTEST_GUILESS_MAIN(TestFileSync)
#include "test_file_sync.moc"
