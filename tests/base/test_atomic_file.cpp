#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

#include "test_files.h"
#include "base/atomic_file.h"

namespace {

mode_t ModeOf(const QString& path) {
  struct stat st;
  return stat(path.toLocal8Bit().constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

QByteArray Local(const QString& path) { return path.toLocal8Bit(); }

// Writes "new" to path; 0 when committed, else the file's error.
int WriteNew(const QString& path, AtomicFile::Access access = AtomicFile::Access::Keep) {
  AtomicFile file(path.toStdString(), access);
  if (file.Write("new") && file.Commit()) return 0;
  return file.Error();
}

// Runs `attempt` as a user other than root: root passes every permission
// check, so as root it runs in a child that has become "nobody" (65534).
// Returns the attempt's result; -1000 when the child could not change users.
int AsPlainUser(const std::function<int()>& attempt) {
  if (geteuid() != 0) return attempt();
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(254);
    const int result = attempt();
    _exit(result == kNotRegularFile ? 253 : result);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1000;
  const int code = WEXITSTATUS(status);
  return code == 254 ? -1000 : code == 253 ? kNotRegularFile : code;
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
    const mode_t oldMask = umask(022);
    if (existing) {
      QVERIFY(WriteAll(path, QByteArray(5000, 'o')));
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
    if (fault == "missing") path = dir.filePath("missing/out.bin");
    const QStringList entries = Entries(dir.path());

    const QByteArray payload(300 * 1024, 'n');
    rlimit saved;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    bool committed = false;
    {
      auto file = std::make_unique<AtomicFile>(path.toStdString());
      QCOMPARE(file->IsOpen(), fault != "missing");
      if (fault == "disk full") {
        rlimit small = saved;
        small.rlim_cur = 100 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
      }
      file->Write(payload.constData(), std::size_t(payload.size()));
      if (fault == "discarded") file->Discard();
      if (fault != "destroyed") committed = file->Commit();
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
      const int sizes[] = {1, 7, 65535, 65536, 65537, 200000, 3, 131072};
      int next = 0;
      for (int round = 0; round < 3; ++round) {
        for (int size : sizes) {
          QByteArray piece(size, '\0');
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
    QCOMPARE(Entries(dir.path()), (QStringList{"link.bin", "real.bin"}));
  }

  // Only a regular file is replaced, and only one the user could write;
  // the refused target, and its folder, stay as they were.
  void RefusesTarget_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error");
    QTest::newRow("fifo") << "fifo" << kNotRegularFile;
    QTest::newRow("link to a fifo") << "link to fifo" << kNotRegularFile;
    QTest::newRow("link to a device") << "link to device" << kNotRegularFile;
    QTest::newRow("read-only file") << "read-only" << EACCES;
    QTest::newRow("another user's file in a shared folder") << "other user" << EACCES;
  }
  void RefusesTarget() {
    QFETCH(QString, kind);
    QFETCH(int, error);
    QTemporaryDir dir;
    // Shared, as /tmp is: anyone may create files, each removes only their own.
    QCOMPARE(chmod(Local(dir.path()).constData(), 01777), 0);
    const QString path = dir.filePath("out.svg");
    const QString fifo = dir.filePath("pipe");
    if (kind == "fifo") QCOMPARE(mkfifo(Local(path).constData(), 0666), 0);
    if (kind == "link to fifo") {
      QCOMPARE(mkfifo(Local(fifo).constData(), 0666), 0);
      QVERIFY(QFile::link(fifo, path));
    }
    if (kind == "link to device") QVERIFY(QFile::link("/dev/null", path));
    if (kind == "read-only" || kind == "other user") {
      QVERIFY(WriteAll(path, "old"));
      QCOMPARE(chmod(Local(path).constData(), kind == "read-only" ? 0444 : 0644), 0);
      // As a plain user the file is our own: no other user's file can be made.
      if (kind == "other user" && geteuid() != 0) QSKIP("making another user's file needs root");
    }
    const QStringList entries = Entries(dir.path());
    const int result = AsPlainUser([&] { return WriteNew(path); });
    QCOMPARE(result, error);
    QCOMPARE(Entries(dir.path()), entries);
    if (kind == "read-only" || kind == "other user") QCOMPARE(ReadAll(path), QByteArray("old"));
    struct stat st;
    if (kind.contains("fifo")) {
      QCOMPARE(lstat(Local(kind == "fifo" ? path : fifo).constData(), &st), 0);
      QVERIFY(S_ISFIFO(st.st_mode));
    }
  }

  // What may be written is written: through a link that points nowhere yet,
  // and under the longest names a folder takes.
  void WritesWhereAllowed_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("dangling link") << "dangling";
    QTest::newRow("name of 242 bytes") << "242";
    QTest::newRow("name of 255 bytes") << "255";
  }
  void WritesWhereAllowed() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString path = dir.filePath("out.png");
    QString written = path;
    if (kind == "dangling") {
      written = dir.filePath("sub/../target.png");
      QVERIFY(QDir(dir.path()).mkdir("sub"));
      QVERIFY(QFile::link("sub/../target.png", path));
    } else {
      const int length = kind.toInt();
      path = written = dir.filePath(QString(length - 4, QLatin1Char('n')) + ".png");
    }
    QCOMPARE(WriteNew(path), 0);
    QCOMPARE(ReadAll(written), QByteArray("new"));
    if (kind == "dangling") QVERIFY(QFileInfo(path).isSymLink());
  }

  // Ended by SIGINT or SIGTERM in the middle of a write, the process leaves
  // no temporary behind, the target as it was, and ends by the signal; so
  // too after many writes before it, each one ended as a write may end
  // (committed, discarded, dropped unfinished, or failed), and with other
  // writes under way beside it.
  void SignalRemovesTemporary_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("earlierWrites");
    QTest::addColumn<int>("writesBeside");
    QTest::newRow("SIGTERM") << SIGTERM << 0 << 0;
    QTest::newRow("SIGINT") << SIGINT << 0 << 0;
    QTest::newRow("SIGTERM after 40 writes") << SIGTERM << 40 << 0;
    QTest::newRow("SIGINT after 40 writes") << SIGINT << 40 << 0;
    QTest::newRow("SIGTERM with 15 writes beside") << SIGTERM << 0 << 15;
    QTest::newRow("SIGINT after 40 writes, with 15 beside") << SIGINT << 40 << 15;
  }
  void SignalRemovesTemporary() {
    QFETCH(int, signalNumber);
    QFETCH(int, earlierWrites);
    QFETCH(int, writesBeside);
    QTemporaryDir dir;
    const QString path = dir.filePath("out.bin");
    QVERIFY(WriteAll(path, "old"));
    const QString earlier = dir.filePath("earlier");
    QVERIFY(QDir(dir.path()).mkpath("earlier/folder"));
    int ready[2];
    QCOMPARE(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      // The signal's default action, as the program has it (Qt Test takes
      // it in this process).
      std::signal(signalNumber, SIG_DFL);
      close(ready[0]);
      for (int i = 0; i < earlierWrites; ++i) {
        AtomicFile earlierFile(i % 4 == 3 ? (earlier + "/folder").toStdString() : (earlier + "/e.bin").toStdString());
        if (!earlierFile.Write("earlier")) _exit(1);
        if (i % 4 == 0 && !earlierFile.Commit()) _exit(1);
        if (i % 4 == 1) earlierFile.Discard();
        if (i % 4 == 3 && earlierFile.Commit()) _exit(1);  // a folder is never replaced
      }
      std::vector<std::unique_ptr<AtomicFile>> beside;
      for (int i = 0; i < writesBeside; ++i) {
        beside.push_back(std::make_unique<AtomicFile>((earlier + QStringLiteral("/b%1.bin").arg(i)).toStdString()));
        if (!beside.back()->Write("beside")) _exit(1);
      }
      AtomicFile file(path.toStdString());
      const bool wrote = file.Write(std::string(1 << 20, 'x'));
      if (::write(ready[1], wrote ? "w" : "f", 1) != 1) _exit(1);
      for (;;) pause();
    }
    QVERIFY(pid > 0);
    close(ready[1]);
    char said = 0;
    const bool heard = ::read(ready[0], &said, 1) == 1;
    close(ready[0]);
    if (heard && said == 'w') QCOMPARE(Entries(dir.path()).size(), 3);  // the temporary, half written
    kill(pid, signalNumber);
    int status = 0;
    // A child the signal does not end is ended here, and the test fails.
    pid_t waited = 0;
    for (int i = 0; i < 1000 && waited == 0; ++i) {
      waited = waitpid(pid, &status, WNOHANG);
      if (waited == 0) usleep(10000);
    }
    if (waited == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      QFAIL("the signal did not end the process");
    }
    QCOMPARE(waited, pid);
    QCOMPARE(said, 'w');
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), signalNumber);
    QCOMPARE(Entries(dir.path()), QStringList({"earlier", "out.bin"}));
    QCOMPARE(ReadAll(path), QByteArray("old"));
    QCOMPARE(Entries(earlier), earlierWrites > 0 ? QStringList({"e.bin", "folder"}) : QStringList{"folder"});
  }

  // A commit removes the temporaries of ours that a writer left behind
  // beside the target, and nothing else: only our exact names, only
  // regular files of this user, only when untouched for an hour, or for a
  // minute once the process named in them is gone; never this process's.
  // A writer that lives but cannot be signalled (another user's process)
  // is not gone.
  void StaleTemporariesRemoved_data() {
    QTest::addColumn<QString>("name");   // %1: a process that has ended, %2: this process,
                                         // %3: a live process the cleaning user cannot signal
    QTest::addColumn<int>("age");        // seconds since it was last written
    QTest::addColumn<QString>("kind");   // file, folder, link, foreign (another user's file),
                                         // plain (cleaned by a user other than root)
    QTest::addColumn<bool>("removed");
    const auto row = [](const char* rowName, const char* name, int age, const char* kind, bool removed) {
      QTest::newRow(rowName) << QString(name) << age << QString(kind) << removed;
    };
    row("older build's, two hours old", ".orbiloq-0123abcd.tmp", 7200, "file", true);
    row("older build's, 59 minutes old", ".orbiloq-0123abcd.tmp", 3540, "file", false);
    row("older build's, just written", ".orbiloq-0123abcd.tmp", 0, "file", false);
    row("ended writer's, two minutes old", ".orbiloq-%1-0123abcd.tmp", 120, "file", true);
    row("ended writer's, just written", ".orbiloq-%1-0123abcd.tmp", 10, "file", false);
    row("live writer's, half an hour old", ".orbiloq-1-0123abcd.tmp", 1800, "file", false);
    row("live writer's, two hours old", ".orbiloq-1-0123abcd.tmp", 7200, "file", true);
    row("unsignalled live writer's, two minutes old", ".orbiloq-%3-0123abcd.tmp", 120, "plain", false);
    row("unsignalled live writer's, two hours old", ".orbiloq-%3-0123abcd.tmp", 7200, "plain", true);
    row("this process's, two hours old", ".orbiloq-%2-0123abcd.tmp", 7200, "file", false);
    row("upper-case digits", ".orbiloq-0123ABCD.tmp", 7200, "file", false);
    row("seven digits", ".orbiloq-0123abc.tmp", 7200, "file", false);
    row("nine digits", ".orbiloq-0123abcde.tmp", 7200, "file", false);
    row("not hidden", "orbiloq-0123abcd.tmp", 7200, "file", false);
    row("another ending", ".orbiloq-0123abcd.tmp~", 7200, "file", false);
    row("a backup of one", ".orbiloq-0123abcd.tmp.bak", 7200, "file", false);
    row("no process digits", ".orbiloq--0123abcd.tmp", 7200, "file", false);
    row("process with a leading zero", ".orbiloq-01-0123abcd.tmp", 7200, "file", false);
    row("a folder", ".orbiloq-0123abcd.tmp", 7200, "folder", false);
    row("a symbolic link", ".orbiloq-0123abcd.tmp", 7200, "link", false);
    row("another user's", ".orbiloq-0123abcd.tmp", 7200, "foreign", false);
  }
  void StaleTemporariesRemoved() {
    QFETCH(QString, name);
    QFETCH(int, age);
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    if (kind == "foreign" && geteuid() != 0) QSKIP("only root can give a file to another user");
    // A process that has ended: a child, waited for.
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    QVERIFY(ended > 0);
    QCOMPARE(waitpid(ended, nullptr, 0), ended);
    // Root may signal any process: a plain user, "nobody" when the suite
    // runs as root, cannot signal this process; otherwise init is another
    // user's.
    const pid_t unsignalled = geteuid() == 0 ? getpid() : 1;
    name.replace("%1", QString::number(ended)).replace("%2", QString::number(getpid()));
    name.replace("%3", QString::number(unsignalled));

    QTemporaryDir dir;
    const QString path = dir.filePath("out.bin");
    QVERIFY(WriteAll(path, "old"));
    const QString left = dir.filePath(name);
    const QByteArray leftPath = Local(left);
    if (kind == "folder") {
      QVERIFY(QDir(dir.path()).mkdir(name));
    } else if (kind == "link") {
      QVERIFY(WriteAll(dir.filePath("linked"), "linked"));
      QCOMPARE(symlink("linked", leftPath.constData()), 0);
    } else {
      QVERIFY(WriteAll(left, "left"));
      if (kind == "foreign") QCOMPARE(chown(leftPath.constData(), 65534, 65534), 0);
    }
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= age;
    times[1] = times[0];
    QCOMPARE(utimensat(AT_FDCWD, leftPath.constData(), times, AT_SYMLINK_NOFOLLOW), 0);

    if (kind == "plain") {
      if (geteuid() == 0) {
        // Nobody's own folder, target and temporary.
        QCOMPARE(chmod(Local(dir.path()).constData(), 0777), 0);
        QCOMPARE(chown(Local(path).constData(), 65534, 65534), 0);
        QCOMPARE(lchown(leftPath.constData(), 65534, 65534), 0);
      }
      const int kCanSignal = 200;
      const int result = AsPlainUser([&] {
        if (kill(unsignalled, 0) == 0 || errno != EPERM) return kCanSignal;
        return WriteNew(path);
      });
      if (result == kCanSignal && geteuid() != 0) QSKIP("this user may signal process 1");
      QCOMPARE(result, 0);
    } else {
      QCOMPARE(WriteNew(path), 0);
    }
    QCOMPARE(ReadAll(path), QByteArray("new"));
    struct stat st;
    QCOMPARE(lstat(leftPath.constData(), &st) != 0, removed);
    if (kind == "link") QCOMPARE(ReadAll(dir.filePath("linked")), QByteArray("linked"));
  }

  // The program's own file is stored whatever mode its owner left it in, and
  // can be read again; another file keeps its permissions, but never the
  // set-id and sticky bits, which would pass to a file its writer now owns.
  void OwnerAccess_data() {
    QTest::addColumn<int>("oldMode");
    QTest::addColumn<int>("access");
    QTest::addColumn<int>("newMode");
    const int own = int(AtomicFile::Access::Owner), keep = int(AtomicFile::Access::Keep);
    QTest::newRow("own file, mode 000") << 0000 << own << 0600;
    QTest::newRow("own file, mode 400") << 0400 << own << 0600;
    QTest::newRow("own file, mode 640") << 0640 << own << 0640;
    QTest::newRow("other file, mode 640") << 0640 << keep << 0640;
    QTest::newRow("other file, mode 6777") << 06777 << keep << 0777;
    QTest::newRow("other file, mode 4755") << 04755 << keep << 0755;
    QTest::newRow("other file, mode 2750") << 02750 << keep << 0750;
    QTest::newRow("other file, mode 1777") << 01777 << keep << 0777;
    QTest::newRow("own file, mode 7400") << 07400 << own << 0600;
  }
  void OwnerAccess() {
    QFETCH(int, oldMode);
    QFETCH(int, access);
    QFETCH(int, newMode);
    QTemporaryDir dir;
    const QString path = dir.filePath("orbiloq.cfg");
    QVERIFY(WriteAll(path, "old"));
    QCOMPARE(chmod(Local(path).constData(), mode_t(oldMode)), 0);
    QCOMPARE(ModeOf(path), mode_t(oldMode));
    QCOMPARE(WriteNew(path, AtomicFile::Access(access)), 0);
    QCOMPARE(ModeOf(path), mode_t(newMode));
    QCOMPARE(ReadAll(path), QByteArray("new"));
  }
};

QTEST_APPLESS_MAIN(TestAtomicFile)
#include "test_atomic_file.moc"
